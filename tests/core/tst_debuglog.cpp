#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/RepeatedFailure.h"
#include "core/FileOpt.h"
#include "datastore/DbKeyRing.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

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

    // Past its cap a day's file becomes a numbered, compressed part beside it and the day goes on in a new file, so
    // the newest lines are always kept: read in name order, the parts and the day's file give every line in the
    // order written. Also when the day was full before a restart; one oversized message is cut rather than allowed
    // to fill the day; the next day writes again.
    void dayPastItsCap_data()
    {
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("restartBetween");
        QTest::newRow("once") << 1 << false;
        QTest::newRow("three times") << 3 << false;
        QTest::newRow("full before a restart") << 2 << true;
    }
    void dayPastItsCap()
    {
        QFETCH(int, times);
        QFETCH(bool, restartBetween);
        const QDate today = env->clock().now().date();
        QStringList written;
        const QByteArray filler(150, 'n');
        for (int t = 0; t < times; ++t) {
            const QString first = QStringLiteral("first of %1").arg(t);
            qDebug("%s", qPrintable(first));
            written << first;
            if (restartBetween)
                TestAccess::reset<DebugLog>();
            // A day's worth of lines (sparse: no disk is used) after the one above.
            QFile day(todaysFile());
            QVERIFY(day.resize(DebugLog::DayCapBytes - 1000));
            for (int i = 0; i < 10; ++i) {
                const QString line = QStringLiteral("line %1 of %2 %3").arg(i).arg(t).arg(QLatin1String(filler));
                qDebug("%s", qPrintable(line));
                written << line;
            }
        }
        qDebug("newest");
        written << QStringLiteral("newest");
        // The worker's parts are done once the log has ended.
        TestAccess::reset<DebugLog>();

        const QStringList names = QDir(DebugLog::logFolder()).entryList(QDir::Files, QDir::Name);
        QStringList expectedNames;
        for (int t = 1; t <= times; ++t)
            expectedNames << QFileInfo(DebugLog::compressedPartFilePath(today, t)).fileName();
        expectedNames << QFileInfo(todaysFile()).fileName();
        QCOMPARE(names, expectedNames);

        QByteArray day;
        for (const QString &name : names) {
            const QByteArray path = QFile::encodeName(DebugLog::logFolder() + QLatin1Char('/') + name);
            if (name.endsWith(QLatin1String(".gz"))) {
                gzFile gz = gzopen(path.constData(), "rb");
                QVERIFY(gz);
                char buffer[1 << 16];
                int n = 0;
                while ((n = gzread(gz, buffer, sizeof buffer)) > 0)
                    day.append(buffer, n);
                QCOMPARE(gzclose(gz), Z_OK);
                QVERIFY(QFileInfo(QString::fromLocal8Bit(path)).size() < (1 << 20));
            } else {
                day += TestEnv::readFile(QString::fromLocal8Bit(path));
                QVERIFY(QFileInfo(QString::fromLocal8Bit(path)).size() <= DebugLog::DayCapBytes);
            }
        }
        day.replace('\0', QByteArray());
        QStringList got;
        for (const QString &line : QString::fromUtf8(day).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            got << line.section(QStringLiteral("] Debug: "), 1);
        QCOMPARE(got, written);
        // The newest lines are in the day's file.
        QVERIFY(lines(todaysFile()).last().endsWith(QStringLiteral("Debug: newest")));

        env->clock().advance(24 * 3600 * 1000);
        qDebug("%s", QByteArray(1 << 20, 'h').constData());
        qDebug("tomorrow");
        const QStringList l = lines(todaysFile());
        QCOMPARE(l.size(), 2);
        QVERIFY(l.at(0).size() < 70 * 1024 && l.at(0).endsWith(QStringLiteral("bytes cut)")));
        QVERIFY(l.at(1).endsWith(QStringLiteral("Debug: tomorrow")));
    }

    // The folder keeps within its cap, counting its files as stored: the oldest days and then the oldest parts go
    // first, never the current day's file; at the first line, and after a part is compressed.
    void folderCapRemovesTheOldestPartsFirst_data()
    {
        using Files = QList<QPair<QString, int>>; // name, MiB
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("afterStart"); // made while the log runs; a new part then trims the folder
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("earlier days' parts, oldest first")
            << Files{{"DebugLog_20240303.0001.txt.gz", 70}, {"DebugLog_20240303.0002.txt.gz", 70},
                     {"DebugLog_20240303.txt", 70}, {"DebugLog_20240304.0001.txt.gz", 70},
                     {"DebugLog_20240304.txt", 70}}
            << false << QStringList{"DebugLog_20240303.0001.txt.gz", "DebugLog_20240303.0002.txt.gz"};
        QTest::newRow("today's parts go, today's file stays")
            << Files{{"DebugLog_20240305.0002.txt.gz", 120}, {"DebugLog_20240305.0010.txt.gz", 120},
                     {"DebugLog_20240305.0001.txt.gz", 120}, {"DebugLog_20240305.txt", 20}}
            << false << QStringList{"DebugLog_20240305.0001.txt.gz", "DebugLog_20240305.0002.txt.gz"};
        QTest::newRow("after a part is compressed")
            << Files{{"DebugLog_20240301.txt", 100}, {"DebugLog_20240302.0001.txt.gz", 100},
                     {"DebugLog_20240302.0002.txt.gz", 60}}
            << true << QStringList{"DebugLog_20240301.txt"};
        QTest::newRow("within the cap") << Files{{"DebugLog_20240304.txt", 200}, {"notes.txt", 20}} << true
                                        << QStringList{};
    }
    void folderCapRemovesTheOldestPartsFirst()
    {
        using Files = QList<QPair<QString, int>>;
        QFETCH(Files, files);
        QFETCH(bool, afterStart);
        QFETCH(QStringList, removed);
        const auto make = [&] {
            for (const auto &f : std::as_const(files)) {
                QFile file(DebugLog::logFolder() + QLatin1Char('/') + f.first);
                QVERIFY(file.open(QIODevice::WriteOnly));
                QVERIFY(file.resize(qint64(f.second) << 20)); // sparse
            }
        };
        if (afterStart) {
            qDebug("first");
            make();
            // Today's file reaches its cap: the part that follows trims the folder once compressed.
            QFile day(todaysFile());
            QVERIFY(day.resize(DebugLog::DayCapBytes - 10));
            qDebug("past the cap");
            TestAccess::reset<DebugLog>();
        } else {
            make();
            qDebug("first");
        }
        QStringList gone;
        for (const QString &line : lines(todaysFile()).filter(QStringLiteral("remove file")))
            gone << QFileInfo(line.section(QLatin1Char(' '), -1).chopped(1)).fileName();
        QCOMPARE(gone, removed);
        qint64 total = 0;
        for (const QFileInfo &info : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files)) {
            total += info.size();
            QVERIFY2(!removed.contains(info.fileName()), qPrintable(info.fileName()));
        }
        QVERIFY(total <= DebugLog::FolderCapBytes);
        QVERIFY(QFile::exists(todaysFile()));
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

    // The cap counts the day's file and holds at every moment: a day's file near its own cap in a folder near its
    // cap takes its room line by line from the oldest days, and the part it becomes takes room for its compressed
    // copy before the copy is written.
    void folderCapHoldsWhileTheDayGrows()
    {
        const auto sparse = [](const QString &path, qint64 size) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));
        };
        const auto folderSize = [] {
            qint64 total = 0;
            for (const QFileInfo &info : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files))
                total += info.size();
            return total;
        };
        const qint64 day = DebugLog::DayCapBytes - 2000;
        const qint64 oldest = qint64(100) << 20;
        sparse(DebugLog::logFilePath(QDate(2024, 3, 1)), oldest);
        sparse(DebugLog::compressedPartFilePath(QDate(2024, 3, 2), 1), oldest);
        sparse(todaysFile(), day);
        sparse(DebugLog::logFilePath(QDate(2024, 3, 4)), DebugLog::FolderCapBytes - 2 * oldest - day - 600);

        qDebug("first");
        QVERIFY(folderSize() <= DebugLog::FolderCapBytes);
        QVERIFY(QFile::exists(DebugLog::logFilePath(QDate(2024, 3, 1))));
        const QByteArray filler(150, 'n');
        for (int i = 0; i < 40; ++i) {
            qDebug("line %d %s", i, filler.constData());
            const qint64 size = folderSize();
            QVERIFY2(size <= DebugLog::FolderCapBytes,
                     qPrintable(QStringLiteral("line %1: %2 bytes over").arg(i).arg(size - DebugLog::FolderCapBytes)));
        }
        TestAccess::reset<DebugLog>();
        QVERIFY(folderSize() <= DebugLog::FolderCapBytes);
        // The oldest day went, and only it; the day's part is compressed and its newest lines are in its file.
        QVERIFY(!QFile::exists(DebugLog::logFilePath(QDate(2024, 3, 1))));
        QVERIFY(QFile::exists(DebugLog::compressedPartFilePath(QDate(2024, 3, 2), 1)));
        QVERIFY(QFile::exists(DebugLog::compressedPartFilePath(QDate(2024, 3, 5), 1)));
        QVERIFY(lines(todaysFile()).last().contains(QStringLiteral("Debug: line 39 ")));
    }

    // A name the log would open is taken only when it holds the log's own plain file: a link, a second name of a
    // file elsewhere, a FIFO or a folder at today's name, at the name the next part would take or at an old part's
    // name is never written through, read or waited on, and the log goes on.
    void namesThatHoldNoPlainFile_data()
    {
        QTest::addColumn<QString>("kind");  // "fifo", "link", "hard link", "folder"
        QTest::addColumn<QString>("place"); // "today", "next part", "old part"
        for (const char *kind : {"fifo", "link", "hard link", "folder"})
            for (const char *place : {"today", "next part", "old part"})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2's name").arg(QLatin1String(kind), QLatin1String(place))))
                    << QString::fromLatin1(kind) << QString::fromLatin1(place);
    }
    void namesThatHoldNoPlainFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, place);
        const QDate today = env->clock().now().date();
        const QString name = place == QLatin1String("today")       ? todaysFile()
                             : place == QLatin1String("next part") ? DebugLog::partFilePath(today, 1)
                                                                   : DebugLog::partFilePath(today.addDays(-1), 1);
        const QString victim = env->app(QStringLiteral("outside.txt"));
        env->writeFile(QStringLiteral("outside.txt"), "outside\n");
        int fifo = -1;
        const auto obstruct = [&] {
            const QByteArray n = QFile::encodeName(name);
            if (kind == QLatin1String("fifo")) {
                QCOMPARE(::mkfifo(n.constData(), 0600), 0);
                // Held open both ways: an open of it would not wait, but whatever went into it would show.
                fifo = ::open(n.constData(), O_RDWR | O_NONBLOCK);
                QVERIFY(fifo >= 0);
            } else if (kind == QLatin1String("link")) {
                QVERIFY(QFile::link(victim, name));
            } else if (kind == QLatin1String("hard link")) {
                QCOMPARE(::link(QFile::encodeName(victim).constData(), n.constData()), 0);
            } else {
                QVERIFY(QDir().mkpath(name));
            }
        };
        // The next part's number is chosen when the day begins: its name is taken after that.
        if (place != QLatin1String("next part"))
            obstruct();
        qDebug("first");
        if (place == QLatin1String("next part")) {
            obstruct();
            QFile day(todaysFile());
            QVERIFY(day.resize(DebugLog::DayCapBytes - 100)); // sparse
        }
        qDebug("past the day's cap %s", QByteArray(150, 'n').constData());
        qDebug("last");
        // Its worker done.
        TestAccess::reset<DebugLog>();

        QCOMPARE(TestEnv::readFile(victim), QByteArray("outside\n"));
        if (fifo >= 0) {
            char byte;
            QVERIFY(::read(fifo, &byte, 1) <= 0); // nothing in it
            ::close(fifo);
        }
        const QFileInfo left(name);
        QCOMPARE(left.isSymLink(), kind == QLatin1String("link"));
        QCOMPARE(left.isDir(), kind == QLatin1String("folder"));
        QVERIFY(!QFileInfo::exists(name + QStringLiteral(".gz")));
        if (place == QLatin1String("today")) {
            // The lines are lost while it stands there; once it is gone they go on in the day's own file.
            if (kind == QLatin1String("folder"))
                QVERIFY(QDir().rmdir(name));
            else
                QVERIFY(QFile::remove(name));
            qDebug("after");
            QCOMPARE(lines(todaysFile()).size(), 1);
            QVERIFY(lines(todaysFile()).last().endsWith(QStringLiteral("Debug: after")));
        } else {
            // (A second name of a file at an old part's name has the worker's line that it was left alone.)
            QCOMPARE(lines(todaysFile()).filter(QRegularExpression(QStringLiteral("Debug: last$"))).size(), 1);
            if (place == QLatin1String("next part"))
                QVERIFY(QFile::exists(DebugLog::compressedPartFilePath(today, 2)));
        }
    }

    // Lines written per datagram, frame, request or connection from outside: the first of each second as they
    // come, past that one a minute per kind with the count of those left out; normal traffic loses none.
    void trafficLines_data()
    {
        QTest::addColumn<int>("perSecond");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("written");
        QTest::addColumn<QList<qint64>>("notes"); // the counts the lines past the share carry
        QTest::newRow("normal traffic") << RepeatedFailure::TrafficPerSecond << 5
                                        << 5 * RepeatedFailure::TrafficPerSecond << QList<qint64>{};
        QTest::newRow("a burst") << 1000 << 1 << RepeatedFailure::TrafficPerSecond + 1 << QList<qint64>{};
        // Each second 10 written and 90 left out; the first left out is written at once, then one a minute.
        QTest::newRow("two minutes of flood") << 100 << 121 << 121 * 10 + 3 << QList<qint64>{5399, 5399};
    }
    void trafficLines()
    {
        QFETCH(int, perSecond);
        QFETCH(int, seconds);
        QFETCH(int, written);
        QFETCH(QList<qint64>, notes);
        QCOMPARE(RepeatedFailure::TrafficPerSecond, 10);
        int n = 0;
        QList<qint64> got;
        for (int s = 0; s < seconds; ++s) {
            for (int i = 0; i < perSecond; ++i) {
                qint64 leftOut = -1;
                if (RepeatedFailure::trafficDue("read netPort1", &leftOut)) {
                    ++n;
                    if (leftOut > 0)
                        got << leftOut;
                }
                QVERIFY(leftOut >= 0);
            }
            // Another kind counts on its own.
            QVERIFY(RepeatedFailure::trafficDue("curData:", nullptr));
            env->clock().advance(1000);
        }
        QCOMPARE(n, written);
        QCOMPARE(got, notes);

        // The count goes after the line's own text, which stays as it was.
        qDebug() << "cmdCtl cmd: " << "50" << LeftOut{0};
        qDebug() << "cmdCtl cmd: " << "50" << LeftOut{7};
        qDebug().nospace() << "TCP Client erro. " << '"' << "refused" << '"' << LeftOut{2};
        qDebug("read netPort1 %s%s", "fa01", RepeatedFailure::leftOutSuffix(3).constData());
        QStringList l;
        for (const QString &line : lines(todaysFile()))
            l << line.section(QStringLiteral("] Debug: "), 1);
        QCOMPARE(l.mid(l.size() - 4),
                 (QStringList{QStringLiteral("cmdCtl cmd:  50"),
                              QStringLiteral("cmdCtl cmd:  50 (7 more lines like this left out since its last one)"),
                              QStringLiteral("TCP Client erro. \"refused\" (2 more lines like this left out since its "
                                             "last one)"),
                              QStringLiteral("read netPort1 fa01 (3 more lines like this left out since its last one)")}));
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
