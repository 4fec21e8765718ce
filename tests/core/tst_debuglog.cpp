#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/FileOpt.h"
#include "datastore/DbKeyRing.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

// The category of every message since the last clear, each message then handed to the debug log.
QStringList &seenCategories()
{
    static QStringList c;
    return c;
}
void noteCategory(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    seenCategories() << QString::fromLatin1(context.category);
    debugMessageHandler(type, context, message);
}

class TestDebugLog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QString todaysFile() const { return DebugLog::logFilePath(env->clock().now().date()); }
    QStringList lines(const QString &path) const
    {
        return QString::fromUtf8(TestEnv::readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        QDir().mkpath(env->app(QStringLiteral("debugLog")));
        QDir().mkpath(env->app(QStringLiteral("Rawdata")));
        qInstallMessageHandler(debugMessageHandler);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
        env.reset();
    }

    // A line is the stamp, the level word and the message, whatever library wrote it: the file does not show the
    // library's category, which each line still carries to the handler.
    void lineFormat()
    {
        seenCategories().clear();
        qInstallMessageHandler(noteCategory);
        qWarning("value %s", "%1 stays");
        qDebug("plain");
        qInfo("info");
        env->writeFile(QStringLiteral("three.txt"), "abc");
        FileOpt::getTmpFileSize(qPrintable(env->app(QStringLiteral("three.txt"))));
        env->writeFile(QStringLiteral("config/DbKeyRing.json"), "not a key ring");
        DbKeyRing::read();
        const QStringList l = lines(env->app(QStringLiteral("debugLog/DebugLog_20240305.txt")));
        QCOMPARE(l, QStringList({QStringLiteral("[2024-03-05 14:07:09 Tue] Warning: value %1 stays"),
                                 QStringLiteral("[2024-03-05 14:07:09 Tue] Debug: plain"),
                                 QStringLiteral("[2024-03-05 14:07:09 Tue] Info: info"),
                                 QStringLiteral("[2024-03-05 14:07:09 Tue] Debug: %1: size[3]")
                                     .arg(env->app(QStringLiteral("three.txt"))),
                                 QStringLiteral("[2024-03-05 14:07:09 Tue] Warning: DbKeyRing: key ring unreadable, "
                                                "ignored")}));
        QVERIFY(!TestEnv::readFile(todaysFile()).contains('\r'));
        QCOMPARE(seenCategories(), QStringList({QStringLiteral("default"), QStringLiteral("default"),
                                                QStringLiteral("default"), QStringLiteral("vetpcr.core"),
                                                QStringLiteral("vetpcr.datastore")}));
    }

    // Rules meant to quiet Qt's categories (QT_LOGGING_RULES, a qtlogging.ini) leave the libraries' lines in the
    // log, at every level; other categories follow the rules.
    void rulesLeaveTheLibrariesOn()
    {
        DebugLog::keepOwnCategoriesOn();
        DebugLog::keepOwnCategoriesOn(); // twice changes nothing
        QLoggingCategory::setFilterRules(QStringLiteral("*=false\nvetpcr.*=false"));
        const QLoggingCategory other("other.library");
        QVERIFY(!other.isDebugEnabled() && !other.isWarningEnabled());
        env->writeFile(QStringLiteral("three.txt"), "abc");
        FileOpt::getTmpFileSize(qPrintable(env->app(QStringLiteral("three.txt"))));
        env->writeFile(QStringLiteral("config/DbKeyRing.json"), "not a key ring");
        DbKeyRing::read();
        qDebug("quieted");
        const QStringList l = lines(todaysFile());
        QCOMPARE(l.size(), 2);
        QVERIFY(l.at(0).endsWith(QStringLiteral("three.txt: size[3]")));
        QVERIFY(l.at(1).endsWith(QStringLiteral("Warning: DbKeyRing: key ring unreadable, ignored")));
    }

    void midnightStartsANewFile()
    {
        env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
        qDebug("late");
        env->clock().advance(1000);
        qDebug("early");
        QCOMPARE(lines(env->app(QStringLiteral("debugLog/DebugLog_20240305.txt"))).size(), 1);
        QCOMPARE(lines(env->app(QStringLiteral("debugLog/DebugLog_20240306.txt"))),
                 QStringList(QStringLiteral("[2024-03-06 00:00:00 Wed] Debug: early")));
    }

    void linesFromSeveralThreadsLandWhole()
    {
        constexpr int Threads = 4, PerThread = 200;
        QList<QThread *> threads;
        for (int t = 0; t < Threads; ++t) {
            threads << QThread::create([t] {
                for (int i = 0; i < PerThread; ++i)
                    qDebug("thread %d message %d %s", t, i, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
            });
        }
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        const QStringList l = lines(todaysFile());
        QCOMPARE(l.size(), Threads * PerThread);
        const QRegularExpression whole(
            QStringLiteral("^\\[2024-03-05 14:07:09 Tue\\] Debug: thread \\d message \\d+ x{53}$"));
        for (const QString &line : l)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    // A day's file stops at its cap with a last line saying so, also across a restart; one oversized message is
    // cut rather than allowed to fill the day; the next day writes again.
    void dayCapStopsTheFile()
    {
        // Nearly full already (sparse: no disk is used).
        QFile day(todaysFile());
        QVERIFY(day.open(QIODevice::WriteOnly));
        QVERIFY(day.resize(DebugLog::DayCapBytes - 4096));
        day.close();
        const QByteArray filler(100, 'n');
        for (int i = 0; i < 200; ++i)
            qDebug("noise %d %s", i, filler.constData());
        const qint64 full = QFileInfo(todaysFile()).size();
        QVERIFY(full <= DebugLog::DayCapBytes);
        QFile file(todaysFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.seek(full - 300);
        const QString tail = QString::fromUtf8(file.readAll());
        QVERIFY2(tail.endsWith(DebugLog::fullLineText() + QLatin1Char('\n')), qPrintable(tail));
        QCOMPARE(tail.count(DebugLog::fullLineText()), 1);

        // A restarted program finds the day full too.
        TestAccess::reset<DebugLog>();
        qDebug("after a restart");
        QCOMPARE(QFileInfo(todaysFile()).size(), full);

        env->clock().advance(24 * 3600 * 1000);
        qDebug("%s", QByteArray(1 << 20, 'h').constData());
        qDebug("tomorrow");
        const QStringList l = lines(todaysFile());
        QCOMPARE(l.size(), 2);
        QVERIFY(l.at(0).size() < 70 * 1024 && l.at(0).endsWith(QStringLiteral("bytes cut)")));
        QVERIFY(l.at(1).endsWith(QStringLiteral("Debug: tomorrow")));
    }

    // The folder keeps at most its cap: the oldest days go first, today's file never.
    void folderCapRemovesTheOldestDays()
    {
        const qint64 size = qint64(40) << 20;
        QStringList names;
        for (int d = 10; d >= 1; --d)
            names << DebugLog::logFilePath(QDate(2024, 3, 5).addDays(-d));
        for (const QString &name : std::as_const(names)) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse
        }
        qDebug("first");
        // Ten days of 40 MiB: the 4 oldest go, leaving 240 MiB and today's lines.
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(QFile::exists(names.at(i)) == (i >= 4), qPrintable(names.at(i)));
        qint64 total = 0;
        for (const QFileInfo &info : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files))
            total += info.size();
        QVERIFY(total <= DebugLog::FolderCapBytes);
        QCOMPARE(lines(todaysFile()).filter(QStringLiteral("remove file")).size(), 4);
        QVERIFY(lines(todaysFile()).last().endsWith(QStringLiteral("Debug: first")));
    }

    void missingFolderWritesNothing()
    {
        QDir(env->app(QStringLiteral("debugLog"))).removeRecursively();
        qDebug("lost");
        qWarning("lost too");
        QVERIFY(!QFile::exists(env->app(QStringLiteral("debugLog"))));
    }

    // The day's file stays open between lines: removed by hand, it is made again by the next line; gone with its
    // folder, the next lines are lost and nothing is made.
    void removedFileIsFollowed()
    {
        qDebug("first");
        QVERIFY(QFile::remove(todaysFile()));
        qDebug("second");
        QCOMPARE(lines(todaysFile()), QStringList(QStringLiteral("[2024-03-05 14:07:09 Tue] Debug: second")));
        QVERIFY(QDir(env->app(QStringLiteral("debugLog"))).removeRecursively());
        qDebug("lost");
        QVERIFY(!QFile::exists(env->app(QStringLiteral("debugLog"))));
    }

    // A fresh start removes every day's file, today's too, and the next line begins today's anew; files without
    // a date are not the log's and stay.
    void startAfresh()
    {
        qDebug("before");
        env->writeFile(QStringLiteral("debugLog/DebugLog_20240301.txt"), "sample S-7\n");
        env->writeFile(QStringLiteral("debugLog/notes.txt"), "x\n");
        DebugLog::startAfresh();
        QVERIFY(!QFile::exists(todaysFile()));
        qDebug("cleared");
        QCOMPARE(lines(todaysFile()), QStringList(QStringLiteral("[2024-03-05 14:07:09 Tue] Debug: cleared")));
        QCOMPARE(QDir(env->app(QStringLiteral("debugLog"))).entryList(QDir::Files),
                 (QStringList{QStringLiteral("DebugLog_20240305.txt"), QStringLiteral("notes.txt")}));
    }

    void cleanUpAtFirstMessage()
    {
        // today is 2024-03-05; 30 days before is 2024-02-04
        const QStringList keep = {
            QStringLiteral("debugLog/DebugLog_20240204.txt"), QStringLiteral("debugLog/DebugLog_20240305.txt"),
            QStringLiteral("debugLog/notes.txt"), QStringLiteral("debugLog/DebugLog_.txt"),
            QStringLiteral("Rawdata/RawData_20240204120000.csv"), QStringLiteral("Rawdata/calibration.csv")};
        const QStringList remove = {QStringLiteral("debugLog/DebugLog_20240203.txt"),
                                    QStringLiteral("debugLog/DebugLog_20230101.txt"),
                                    QStringLiteral("Rawdata/RawData_20240203235959.csv")};
        for (const QString &f : keep + remove)
            env->writeFile(f, "x\n");

        qDebug("first");
        for (const QString &f : keep)
            QVERIFY2(QFile::exists(env->app(f)), qPrintable(f));
        for (const QString &f : remove)
            QVERIFY2(!QFile::exists(env->app(f)), qPrintable(f));

        // One line per deleted file, in listing order, before the message that made the instance.
        const QStringList l = lines(todaysFile());
        QCOMPARE(l.size(), 5); // the "x" fixture line, three removals, "first"
        QVERIFY(l.at(1).endsWith(QStringLiteral("Debug: \"remove file %1\"")
                                     .arg(env->app(QStringLiteral("debugLog/DebugLog_20230101.txt")))));
        QVERIFY(l.at(2).contains(QStringLiteral("DebugLog_20240203.txt")));
        QVERIFY(l.at(3).contains(QStringLiteral("RawData_20240203235959.csv")));
        QVERIFY(l.at(4).endsWith(QStringLiteral("Debug: first")));

        // Once per process: a later message cleans nothing up.
        env->writeFile(QStringLiteral("debugLog/DebugLog_20220101.txt"), "x\n");
        qDebug("second");
        QVERIFY(QFile::exists(env->app(QStringLiteral("debugLog/DebugLog_20220101.txt"))));
    }
};

VETPCR_TEST_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
