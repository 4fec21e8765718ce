/*
 * Exercises the operation log from LogOpt's calls down to the rows of LogInfoTable, the CSV file,
 * the export to a stick and the notices shown to the user. The environment is built anew before a
 * test, with its own files and a clock that stands at 2024-03-05 09:08:07 until the test advances
 * it, so keys, CSV times and the export name can be compared literally. Tests store lines through
 * addLog() and read them back through LogInfoAccess in entries() or through plain SQL in column().
 * The row count and the installed handlers do not belong to the environment, so init() and
 * cleanup() set and clear them separately.
 */
#include "EveryDebugLine.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "core/UserNotice.h"
#include "datastore/DbConnection.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogInfoModel.h"
#include "datastore/LogOpt.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>

class TestLogOpt : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Filled by the handler that init() installs. The export test clears it before each further
    // attempt, so a comparison sees the notices of one attempt only.
    QStringList notices;

    struct Entry
    {
        int id;
        QString outline, daily;
    };
    // getModel() lists the newest row first, so the loop runs from the last index down. The values
    // are copied into Entry because the model list is a member of the local access object.
    static QList<Entry> entries() // oldest first
    {
        LogInfoAccess access;
        const int n = access.getModel();
        QList<Entry> out;
        for (int i = n - 1; i >= 0; --i) {
            const LogInfoModel *m = access.m_logModelList.at(i);
            out << Entry{m->m_id, m->m_outline, m->m_daily};
        }
        return out;
    }
    // The lock is held until the statement has run. The result is false when SQLite refuses the
    // statement, so callers wrap it in QVERIFY.
    static bool exec(const QString &statement)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        return QSqlQuery(DbConnection::forThisThread()).exec(statement);
    }
    // Returns the first column only, which is why a query that needs several fields joins them
    // with ||. A failed query gives an empty list, the same as one without rows, and
    // value(0).toInt() then reads 0.
    static QStringList column(const QString &statement)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        QStringList out;
        if (q.exec(statement))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }
    // Copies the real templates from the source tree. QFile::copy does not replace an existing
    // file, so a test that wants its own template writes it after init().
    void installTemplates()
    {
        QDir().mkpath(env->app(QStringLiteral("config")));
        for (const char *name : {"LogInfo_Ch.ini", "LogInfo_En.ini"}) {
            QFile::copy(QStringLiteral(VETPCR_SOURCE_DIR "/resources/config/") + QLatin1String(name),
                        env->app(QStringLiteral("config/") + QLatin1String(name)));
        }
    }
    // Simulates a mounted stick with a mount directory, an empty file as device node and a stubbed
    // size query. With blocks of 1024 bytes the block count equals the KiB given, and the total is
    // twice the free space. A second call only replaces the sizes, as directories and node already
    // exist. The lambda copies freeKiB because it runs after this function has returned.
    void plugStick(qint64 freeKiB)
    {
        QDir().mkpath(Paths::sys(QStringLiteral("/run/media/udisk11110")));
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        QFile node(Paths::sys(QStringLiteral("/dev/udisk11110")));
        node.open(QIODevice::WriteOnly);
        TestAccess::setFileSystemQuery([freeKiB](const QString &, FileSystemStats &out) {
            out.blockSize = 1024;
            out.blocks = quint64(freeKiB) * 2;
            out.blocksAvailable = quint64(freeKiB);
            return true;
        });
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)));
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "[ISNConfig]\nISN=SN42\n");
        installTemplates();
        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QString());
        // The count is static and would carry over from the previous test's table.
        LogInfoAccess::resetRowCount();
        LogInfoAccess().createTable();
        notices.clear();
        UserNotice::setHandler([this](const QString &t) { notices << t; });
    }
    // The notice handler captures this, so it is removed before the test object can go away.
    void cleanup()
    {
        UserNotice::setHandler({});
        TestAccess::setFileSystemQuery({});
        env.reset();
    }

    // Language 0 alone is expected to give the Chinese text; 1, 3 and 5 all read the English file.
    void templateByLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("outline");
        QTest::newRow("traditional chinese") << 0 << QStringLiteral("開機");
        QTest::newRow("english") << 1 << QStringLiteral("Power on");
        QTest::newRow("simplified chinese uses the english file") << 3 << QStringLiteral("Power on");
        QTest::newRow("japanese") << 5 << QStringLiteral("Power on");
    }
    void templateByLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, outline);
        SystemConfig::GetInstance()->setSystemLanguage(language);
        QVERIFY(LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn));
        const QList<Entry> e = entries();
        QCOMPARE(e.size(), 1);
        QCOMPARE(e.first().id, 4);
        QCOMPARE(e.first().outline, outline);
    }

    // Probes the limits of the ids and of the argument list: 1003 is the largest id taken, the
    // form without a list refuses -1, and ids 8 and 9 are refused with fewer than two values. A
    // refused call must leave no row, hence the count of 0 before the accepted calls.
    void idsAndArguments()
    {
        SystemConfig::GetInstance()->setSystemLanguage(1);
        env->writeFile(QStringLiteral("config/LogInfo_En.ini"),
                       "[LogID9]\nOutlineInfo=Mode\nDailyInfo=from %1 to %2 (%1)\n"
                       "[LogID2]\nOutlineInfo=Lang\nDailyInfo=lang %1 %2\n");
        LogOpt *log = LogOpt::GetInstance();
        QVERIFY(!log->addLog(1004, {QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!log->addLog(1004));
        QVERIFY(!log->addLog(-1));
        QVERIFY(!log->addLog(8, {QStringLiteral("only one")}));
        QVERIFY(!log->addLog(9, {}));
        QCOMPARE(entries().size(), 0);

        QVERIFY(log->addLog(1003));
        QVERIFY(log->addLog(-5, {})); // the list form refuses no negative id
        // One substitution: a value holding "%2" is not filled again; a third argument is ignored.
        QVERIFY(log->addLog(9, {QStringLiteral("A%2"), QStringLiteral("B"), QStringLiteral("C")}));
        // Ids 0 to 3 keep their template as it stands.
        QVERIFY(log->addLog(2, {QStringLiteral("English"), QStringLiteral("Español")}));
        const QList<Entry> e = entries();
        QCOMPARE(e.size(), 4);
        QCOMPARE(e.at(0).id, 1003);
        // The template has no section for 1003, yet the entry is stored with empty texts.
        QVERIFY(e.at(0).outline.isEmpty() && e.at(0).daily.isEmpty());
        QCOMPARE(e.at(1).id, -5);
        QCOMPARE(e.at(2).outline, QStringLiteral("Mode"));
        // Filling one placeholder after the other would first give "from A%2 to %2 (A%2)" and then
        // "from AB to B (AB)".
        QCOMPARE(e.at(2).daily, QStringLiteral("from A%2 to B (A%2)"));
        QCOMPARE(e.at(3).daily, QStringLiteral("lang %1 %2"));
    }

    void csv()
    {
        SystemConfig::GetInstance()->setSystemLanguage(1);
        SystemConfig::GetInstance()->setDateFormat(5); // dd/MM/yyyy
        LogOpt *log = LogOpt::GetInstance();
        // With an empty table the file holds the heading alone, without a line break at its end.
        QVERIFY(log->savetoFile());
        QCOMPARE(TestEnv::readFile(LogOpt::tmpFilePath()), log->saveHead().toUtf8());
        QCOMPARE(log->saveHead(), QStringLiteral("序号,日期时间,概要信息,详细信息"));

        log->addLog(LogOpt::Log_PowerOnAfterPowerLoss);
        env->clock().advance(1000);
        log->addLog(LogOpt::Log_PowerOn);
        env->clock().advance(1000);
        log->addLog(LogOpt::Log_PrintModeChanged, {QStringLiteral("a,b"), QStringLiteral("c")});
        QVERIFY(log->savetoFile());
        // The newest entry comes first and carries the highest number, so three entries count down
        // 3, 2, 1. Line breaks stand between the lines and none follows the last. The times differ
        // by the 1000 ms the clock was advanced.
        const QByteArray expected =
            "序号,日期时间,概要信息,详细信息\n"
            "3,05/03/2024 09:08:09,Print mode changed,Print mode changed from a,b to c\n"
            "2,05/03/2024 09:08:08,Power on,The instrument was switched on\n"
            "1,05/03/2024 09:08:07,Power on after power loss,The previous run ended without an orderly shutdown";
        QCOMPARE(TestEnv::readFile(LogOpt::tmpFilePath()), expected);

        LogInfoModel m;
        m.m_date = QDate(2024, 1, 2);
        m.m_time = QTime(3, 4, 5);
        m.m_outline = QStringLiteral("o");
        m.m_daily = QStringLiteral("d");
        // A negative number leaves the first field empty, but its comma stays.
        QCOMPARE(log->saveData(-1, &m), QStringLiteral(",02/01/2024 03:04:05,o,d"));

        QVERIFY(!log->isEmpty());
        QVERIFY(log->cleanLog());
        QVERIFY(log->isEmpty());
    }

    // The steps build on each other: no stick, a full stick, one with room, the name already
    // taken, and last a blocked temporary file. The clock is never advanced, so each attempt aims
    // at the same target name.
    void exportOutcomes()
    {
        LogOpt *log = LogOpt::GetInstance();
        log->addLog(LogOpt::Log_PowerOn);
        const QString target = Common::getExportDir() + QStringLiteral("/Log20240305090807.csv");

        QVERIFY(!log->exportLog());
        QCOMPARE(notices, QStringList(QStringLiteral("未检测到U盘!")));

        // Not enough room: the file stays for another try.
        plugStick(0);
        notices.clear();
        QVERIFY(!log->exportLog());
        QCOMPARE(notices, QStringList(QStringLiteral("U盘剩余空间不足!")));
        QVERIFY(QFile::exists(LogOpt::tmpFilePath()));

        // More than 2 GiB free must not read as full.
        plugStick(3LL * 1024 * 1024);
        // 3 * 1024 * 1024 blocks of 1024 bytes are 3221225472 bytes, above the 2147483647 a signed
        // 32-bit number can hold.
        notices.clear();
        QVERIFY(log->exportLog());
        QCOMPARE(notices, QStringList(QStringLiteral("导出成功!")));
        QVERIFY(TestEnv::readFile(target).startsWith("序号,"));
        QVERIFY(!QFile::exists(LogOpt::tmpFilePath()));

        // Same second again: the existing file is not overwritten.
        notices.clear();
        QVERIFY(!log->exportLog());
        QCOMPARE(notices, QStringList(QStringLiteral("导出失败!")));
        // Unlike the attempt without room, this failure removes the temporary file. The next step
        // relies on it, as mkpath() could not make a directory where a file stands.
        QVERIFY(!QFile::exists(LogOpt::tmpFilePath()));

        // The temporary file cannot be written.
        QDir().mkpath(LogOpt::tmpFilePath() + QStringLiteral("/blocker"));
        notices.clear();
        QVERIFY(!log->exportLog());
        QCOMPARE(notices, QStringList(QStringLiteral("保存数据失败!")));
    }

    // A log that an import of a stick's file once filled up to its cap, with a row under the empty key and rows
    // under the first keys of this day and the next two with another Date: three starts on three days, each with
    // its two lines, store every line under a new key, each line deleting one row, the one stored first; the empty
    // key wipes nothing.
    // A day whose every number is held then stores nothing, and the debug log says so.
    void foreignRowsOverThreeStarts()
    {
        // Seven rows: one with the empty key, and numbers 0001 and 0002 of three days, dated 1
        // January.
        QStringList crafted = {QStringLiteral("'', 4, 'on', '', '20240305', '090000'")};
        for (const char *day : {"20240305", "20240306", "20240307"})
            for (const char *number : {"0001", "0002"})
                crafted << QStringLiteral("'%1%2', 4, 'on', '', '20240101', '090000'").arg(QLatin1String(day),
                                                                                          QLatin1String(number));
        // Fills the table to seven rows below the cap, 9999 keys a day: x = 9999 gives
        // 202301019999 and x = 10000 gives 202301020001. These rows go in before the crafted ones,
        // so they are the ones stored first and the first to be deleted.
        QVERIFY(exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ")
                     + QString::number(LogInfoAccess::MaxRows - crafted.size())
                     + QStringLiteral("), d(x, day) AS (SELECT x, strftime('%Y%m%d', '2023-01-01', '+' || "
                                      "((x - 1) / 9999) || ' days') FROM n) INSERT INTO LogInfoTable SELECT "
                                      "day || printf('%04d', (x - 1) % 9999 + 1), 4, 'on', '', day, '090000' FROM d")));
        for (const QString &row : std::as_const(crafted))
            QVERIFY(exec(QStringLiteral("INSERT INTO LogInfoTable VALUES(") + row + QLatin1Char(')')));
        // Six rows will be deleted, so the seventh, at index 6, must be the oldest afterwards.
        const QString oldest = QStringLiteral("SELECT Key FROM LogInfoTable ORDER BY rowid LIMIT 7");
        const QStringList goFirst = column(oldest);

        // Declared ahead of the first addLog(), since the check after the loop covers the debug
        // lines of all three starts.
        EveryDebugLine lines;
        LogOpt *log = LogOpt::GetInstance();
        for (int start = 0; start < 3; ++start) {
            LogInfoAccess::resetRowCount(); // a start counts the table anew
            QVERIFY(log->addLog(LogOpt::Log_PowerOnAfterPowerLoss));
            QVERIFY(log->addLog(LogOpt::Log_PowerOn));
            QCOMPARE(column(QStringLiteral("SELECT count(*) FROM LogInfoTable")).value(0).toInt(), LogInfoAccess::MaxRows);
            // One day in milliseconds. After the third pass the clock stands at 8 March, the day
            // the last part fills.
            env->clock().advance(24LL * 3600 * 1000);
        }
        // Each day's 0001 and 0002 are held by crafted rows, so its two lines get 0003 and 0004.
        // The id is 6 for the start after power loss and 4 for the plain one.
        QCOMPARE(column(QStringLiteral("SELECT Key || ' ' || ID || ' ' || Date FROM LogInfoTable ORDER BY rowid DESC "
                                       "LIMIT 6")),
                 (QStringList{"202403070004 4 20240307", "202403070003 6 20240307", "202403060004 4 20240306",
                              "202403060003 6 20240306", "202403050004 4 20240305", "202403050003 6 20240305"}));
        // Six lines, six rows gone: those stored first; the crafted rows, the empty key among them, stay.
        const QStringList after = column(oldest);
        QCOMPARE(after.first(), goFirst.at(6));
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM LogInfoTable WHERE Key = ''")).value(0).toInt(), 1);
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM LogInfoTable WHERE Date = '20240101'")).value(0).toInt(), 6);
        // Nothing was reported so far, so the single report expected further down belongs to the
        // full day.
        QCOMPARE(lines.all().filter(QStringLiteral("not stored")), QStringList());

        // Today, 8 March, with every number held.
        QVERIFY(exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999) "
                                    "INSERT INTO LogInfoTable SELECT '20240308' || printf('%04d', x), 4, 'on', '', "
                                    "'20240308', '090000' FROM n")));
        LogInfoAccess::resetRowCount();
        // addLog() returns true even though no row is stored; the row count and the debug line
        // below show the outcome.
        QVERIFY(log->addLog(LogOpt::Log_PowerOn));
        // The 9999 rows were inserted directly, past the cap. The unchanged total shows that the
        // refused line deleted nothing either.
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM LogInfoTable")).value(0).toInt(),
                 LogInfoAccess::MaxRows + 9999);
        const QStringList said = lines.all().filter(QStringLiteral("not stored"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("id 4 of 2024-03-08")), qPrintable(said.first()));
    }

    // Uses the templates copied by init(). Every id gets two values, because 7 to 9 need them and
    // the lower ids accept and ignore them.
    void shippedTemplatesCoverEveryId()
    {
        for (int language : {0, 1}) {
            SystemConfig::GetInstance()->setSystemLanguage(language);
            for (int id = 0; id <= 9; ++id) {
                const QStringList args{QStringLiteral("OLD"), QStringLiteral("NEW")};
                QVERIFY(LogOpt::GetInstance()->addLog(id, args));
            }
        }
        const QList<Entry> e = entries();
        // Two languages with ten ids each.
        QCOMPARE(e.size(), 20);
        for (const Entry &entry : e) {
            QVERIFY2(!entry.outline.isEmpty() && !entry.daily.isEmpty(), qPrintable(QString::number(entry.id)));
            // Ids 7 to 9 must show both values, the others must not, and no placeholder may be
            // left in any text.
            const bool takesValues = entry.id >= 7;
            QCOMPARE(entry.daily.contains(QStringLiteral("OLD")) && entry.daily.contains(QStringLiteral("NEW")),
                     takesValues);
            QVERIFY(!entry.daily.contains(QLatin1Char('%')));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
VETPCR_TEST_MAIN(TestLogOpt)
#include "tst_logopt.moc"
