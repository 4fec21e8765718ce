#include "TestAccess.h"
#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogInfoModel.h"

#include <QSqlQuery>
#include <QtTest>

class TestLogInfo : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    static bool exec(const QString &statement)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        return QSqlQuery(DbConnection::forThisThread()).exec(statement);
    }
    static int rowsInTable()
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM LogInfoTable")) && q.next() ? q.value(0).toInt() : -1;
    }
    // Stores one entry as the operation log does and returns the key it got.
    static QString add(LogInfoAccess &access, const QDate &date, const QString &outline = QStringLiteral("o"),
                       int id = 7)
    {
        LogInfoModel model;
        model.m_id = id;
        model.m_outline = outline;
        model.m_daily = outline + QStringLiteral(" detail");
        model.m_date = date;
        model.m_time = QTime(9, 8, 7);
        if (!access.addModel(&model))
            return QStringLiteral("failed ") + model.m_key;
        return model.m_key;
    }
    // Every key of the table, in the order the rows were stored.
    static QStringList tableKeys()
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        QStringList out;
        if (q.exec(QStringLiteral("SELECT Key FROM LogInfoTable ORDER BY rowid")))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }
    static QStringList keys(const QList<LogInfoModel *> &list)
    {
        QStringList out;
        for (const LogInfoModel *m : list)
            out << m->m_key;
        return out;
    }
    void openAndCreate()
    {
        LogInfoAccess::resetRowCount();
        LogInfoAccess access;
        access.createTable();
    }

    const QDate march5{2024, 3, 5};
    const QDate march6{2024, 3, 6};
    const QDate march7{2024, 3, 7};

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QString());
        openAndCreate();
    }
    void cleanup()
    {
        env.reset();
    }

    void modelValues()
    {
        LogInfoModel a;
        QCOMPARE(a.m_id, -1);
        QVERIFY(a.m_key.isEmpty() && a.m_outline.isEmpty() && a.m_daily.isEmpty());
        QVERIFY(a.m_date.isNull() && a.m_time.isNull());

        a.m_key = QStringLiteral("202403050001");
        a.m_id = 3;
        a.m_outline = QStringLiteral("設定變更");
        a.m_date = march5;
        a.m_time = QTime(1, 2, 3);
        LogInfoModel b;
        b = a;
        QCOMPARE(b.m_id, 3);
        QVERIFY(b == a);
        b.m_id = 4;
        QVERIFY(b == a); // the id is not part of the comparison
        b.m_daily = QStringLiteral("x");
        QVERIFY(!(b == a));
    }

    void keysCountPerDay()
    {
        LogInfoAccess access;
        QCOMPARE(add(access, march5), QStringLiteral("202403050001"));
        QCOMPARE(add(access, march5), QStringLiteral("202403050002"));
        QCOMPARE(add(access, march5), QStringLiteral("202403050003"));
        QCOMPARE(add(access, march6), QStringLiteral("202403060001"));
        QCOMPARE(access.getMaxKey(QStringLiteral("20240305")), QStringLiteral("202403050003"));
        QCOMPARE(access.getMaxKey(QStringLiteral("20240307")), QString());
        QCOMPARE(LogInfoAccess::rowCount(), 4);
    }

    // Past the last counter a day takes the first counter it has free, never one a row holds.
    void counterWrapsAfter9999()
    {
        QVERIFY(exec("INSERT INTO LogInfoTable VALUES('202403059999', 1, 'a', 'b', '20240305', '090000')"));
        QVERIFY(exec("INSERT INTO LogInfoTable VALUES('202403050001', 1, 'a', 'b', '20240305', '090000')"));
        openAndCreate();
        LogInfoAccess access;
        QCOMPARE(access.getKeyValue(QStringLiteral("20240305")), QStringLiteral("202403050002"));
        QCOMPARE(add(access, march5), QStringLiteral("202403050002"));
        QCOMPARE(add(access, march5), QStringLiteral("202403050003"));
        QCOMPARE(LogInfoAccess::rowCount(), 4);
    }

    // A day whose every counter is held stores nothing, and the cap deletes nothing for it; the next day stores
    // as ever.
    void aFullDayStoresNothing()
    {
        QVERIFY(exec("INSERT INTO LogInfoTable VALUES('202403040001', 1, 'a', 'b', '20240304', '090000')"));
        QVERIFY(exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999) "
                     "INSERT INTO LogInfoTable SELECT '20240305' || printf('%04d', x), 1, 'a', 'b', '20240305', "
                     "'090000' FROM n"));
        openAndCreate();
        TestAccess::setLogRowCount(LogInfoAccess::MaxRows);
        LogInfoAccess access;
        QCOMPARE(access.getKeyValue(QStringLiteral("20240305")), QString());
        QCOMPARE(add(access, march5), QStringLiteral("failed "));
        QCOMPARE(rowsInTable(), 10000);
        QVERIFY(access.exist(QStringLiteral("202403040001")));
        QCOMPARE(LogInfoAccess::rowCount(), LogInfoAccess::MaxRows);

        QCOMPARE(add(access, march6), QStringLiteral("202403060001"));
        QVERIFY(!access.exist(QStringLiteral("202403040001")));
        QCOMPARE(rowsInTable(), 10000);
    }

    // Rows that the instrument never writes, as an import of a stick's file once took them, and rows of a later date
    // than the clock's, stored first with the table at its cap: every line of the day is stored under a key no row
    // holds (the day's largest counter is read from the keys, not from the Date column), and each line deletes
    // exactly one row, the one stored first, an empty key included; the lines themselves stay.
    void foreignRowsNeitherWipeNorSilence_data()
    {
        QTest::addColumn<QStringList>("rows");     // "key date" of each row
        QTest::addColumn<QStringList>("expected"); // the keys of three lines of 5 March
        const QStringList first3 = {"202403050001", "202403050002", "202403050003"};
        QTest::newRow("an empty key") << QStringList{" 20240305"} << first3;
        QTest::newRow("the day's first keys under another date")
            << QStringList{"202403050001 20240101", "202403050002 20240101"}
            << QStringList{"202403050003", "202403050004", "202403050005"};
        QTest::newRow("the day's last key and its first under another date")
            << QStringList{"202403059999 20240101", "202403050001 20240101"}
            << QStringList{"202403050002", "202403050003", "202403050004"};
        QTest::newRow("keys of other forms in the day's range under its date")
            << QStringList{"20240305999 20240305", "20240305123: 20240305", "2024030599 20240305",
                           "202403050:01 20240305", "2024030500001 20240305"}
            << first3;
        QTest::newRow("an empty key and the day's first under another date")
            << QStringList{" 20240101", "202403050001 20240101"}
            << QStringList{"202403050002", "202403050003", "202403050004"};
        QTest::newRow("rows of later days in the instrument's form")
            << QStringList{"209912310001 20991231", "209912310002 20991231", "203001010001 20300101"} << first3;
    }
    void foreignRowsNeitherWipeNorSilence()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        for (const QString &row : rows) {
            const QStringList keyAndDate = row.split(QLatin1Char(' '));
            QVERIFY(exec(QStringLiteral("INSERT INTO LogInfoTable VALUES('%1', 1, 'a', 'b', '%2', '090000')")
                             .arg(keyAndDate.at(0), keyAndDate.at(1))));
        }
        // Rows of earlier days in the instrument's own form fill the table up to its cap.
        const QString fill = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ")
                             + QString::number(LogInfoAccess::MaxRows - rows.size())
                             + QStringLiteral("), d(x, day) AS (SELECT x, strftime('%Y%m%d', '2023-01-01', '+' || "
                                              "((x - 1) / 9999) || ' days') FROM n) INSERT INTO LogInfoTable SELECT "
                                              "day || printf('%04d', (x - 1) % 9999 + 1), 4, 'on', '', day, '090000' "
                                              "FROM d");
        QVERIFY(exec(fill));
        openAndCreate();
        QCOMPARE(LogInfoAccess::rowCount(), LogInfoAccess::MaxRows);

        LogInfoAccess access;
        QStringList before = tableKeys();
        for (const QString &key : expected) {
            QVERIFY(!before.contains(key));
            QCOMPARE(add(access, march5), key);
            const QStringList after = tableKeys();
            QCOMPARE(after.size(), LogInfoAccess::MaxRows);
            QCOMPARE(LogInfoAccess::rowCount(), LogInfoAccess::MaxRows);
            // Exactly the row stored first went, and the new line came.
            before.removeFirst();
            before.append(key);
            QCOMPARE(after, before);
        }
        // The crafted rows went one a line, in the order they were stored; every line stayed.
        const QStringList kept = tableKeys();
        for (int i = 0; i < rows.size(); ++i) {
            const QString key = rows.at(i).section(QLatin1Char(' '), 0, 0);
            QVERIFY2(kept.contains(key) == (i >= expected.size()), qPrintable(key));
        }
        for (const QString &key : expected)
            QVERIFY(kept.contains(key));
    }

    // The cap deletes the row stored first, not the smallest key: after the clock was set back, a line of an earlier
    // day must not make the next line delete it.
    void capDeletesTheRowStoredFirst()
    {
        LogInfoAccess access;
        add(access, march6, QStringLiteral("later day"));
        add(access, march5, QStringLiteral("earlier day"));
        TestAccess::setLogRowCount(LogInfoAccess::MaxRows);
        QCOMPARE(add(access, march7), QStringLiteral("202403070001"));
        QCOMPARE(LogInfoAccess::rowCount(), LogInfoAccess::MaxRows);
        QVERIFY(!access.exist(QStringLiteral("202403060001")));
        QVERIFY(access.exist(QStringLiteral("202403050001")));
        QCOMPARE(rowsInTable(), 2);
        QCOMPARE(add(access, march5), QStringLiteral("202403050002"));
        QCOMPARE(tableKeys(), QStringList({"202403070001", "202403050002"}));

        // Below the cap nothing is deleted.
        TestAccess::setLogRowCount(LogInfoAccess::MaxRows - 1);
        add(access, march7);
        QCOMPARE(rowsInTable(), 3);
        QCOMPARE(LogInfoAccess::rowCount(), LogInfoAccess::MaxRows);
    }

    void getModelIsNewestFirst()
    {
        LogInfoAccess access;
        QCOMPARE(access.getModel(), 0);
        QVERIFY(access.m_logModelList.isEmpty());
        QVERIFY(access.isEmpty());

        add(access, march6, QStringLiteral("A"), 1);
        QVERIFY(!access.isEmpty());
        add(access, march5, QStringLiteral("B"), 2);
        add(access, march7, QStringLiteral("C"), 3);
        QCOMPARE(access.getModel(), 3);
        QCOMPARE(keys(access.m_logModelList),
                 QStringList({"202403070001", "202403050001", "202403060001"}));
        const LogInfoModel *b = access.m_logModelList.at(1);
        QCOMPARE(b->m_id, 2);
        QCOMPARE(b->m_outline, QStringLiteral("B"));
        QCOMPARE(b->m_daily, QStringLiteral("B detail"));
        QCOMPARE(b->m_date, march5);
        QCOMPARE(b->m_time, QTime(9, 8, 7));
    }

    void deletions()
    {
        LogInfoAccess access;
        QCOMPARE(access.delFirstModel(), -1);
        add(access, march6);
        add(access, march5);
        add(access, march5);
        QCOMPARE(access.delFirstModel(), 1);
        QVERIFY(!access.exist(QStringLiteral("202403060001")));
        QCOMPARE(LogInfoAccess::rowCount(), 2);

        // An absent key deletes nothing and must not lower the count.
        QVERIFY(access.delModel(QStringLiteral("209912310001")));
        QCOMPARE(LogInfoAccess::rowCount(), 2);
        QVERIFY(access.delModel(QStringLiteral("202403050002")));
        QCOMPARE(LogInfoAccess::rowCount(), 1);
        QVERIFY(access.exist(QStringLiteral("202403050001")));

        add(access, march7);
        QVERIFY(access.delModel(QString()));
        QCOMPARE(LogInfoAccess::rowCount(), 0);
        QVERIFY(access.isEmpty());
    }

    void findAndUpdate()
    {
        LogInfoAccess access;
        add(access, march5, QStringLiteral("first"));
        add(access, march5, QStringLiteral("second"));
        QCOMPARE(access.getModel(), 2);

        QCOMPARE(access.findKeyModel(QString()), 0);
        QCOMPARE(access.findKeyModel(QStringLiteral("202403059999")), 0);
        QCOMPARE(access.m_logModelList.size(), 2); // the earlier read is left as it was

        LogInfoModel changed;
        changed.m_key = QStringLiteral("202403050001");
        changed.m_id = 42;
        changed.m_outline = QStringLiteral("new outline");
        changed.m_daily = QStringLiteral("new detail");
        changed.m_date = march6;
        changed.m_time = QTime(23, 59, 58);
        QVERIFY(access.setModel(&changed));
        QCOMPARE(access.findKeyModel(QStringLiteral("202403050001")), 1);
        const LogInfoModel *found = access.m_logModelList.first();
        QVERIFY(*found == changed);
        QCOMPARE(found->m_id, 42);

        access.getModel();
        access.removeModelList(QStringLiteral("202403050002"));
        QCOMPARE(keys(access.m_logModelList), QStringList("202403050001"));
        access.removeModelList(QString());
        QVERIFY(access.m_logModelList.isEmpty());
    }

    void counterFollowsTheTableAndTheFile()
    {
        LogInfoAccess access;
        add(access, march5);
        add(access, march5);

        // A table of another layout is dropped with its rows and created anew: the count goes with it.
        QVERIFY(exec("DROP TABLE LogInfoTable"));
        QVERIFY(exec("CREATE TABLE LogInfoTable(Key TEXT PRIMARY KEY NOT NULL,ID INT)"));
        QVERIFY(exec("INSERT INTO LogInfoTable VALUES('202401010001', 1)"));
        openAndCreate();
        QCOMPARE(LogInfoAccess::rowCount(), 0);
        QCOMPARE(rowsInTable(), 0);

        // The file is replaced (a backup put back) and reopened: the rows are counted again.
        add(access, march5);
        const QString other = env->app(QStringLiteral("Restored.db"));
        {
            const QSqlDatabase db = DbConnection::open(QStringLiteral("restore"), other, QString());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE LogInfoTable(%1)").arg(LogInfoAccess::FieldList)));
            for (int i = 1; i <= 5; ++i)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO LogInfoTable VALUES('2024010100%1', 1, 'a', 'b', '20240101', '000000')")
                                   .arg(i, 2, 10, QLatin1Char('0'))));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("restore"));
        DbConnection::setDatabaseFile(other, QString());
        QCOMPARE(LogInfoAccess::rowCount(), 5);

        // Rows written behind the class's back show once the manager asks for a new count.
        QVERIFY(exec("DELETE FROM LogInfoTable WHERE Key = '202401010001'"));
        QCOMPARE(LogInfoAccess::rowCount(), 5);
        LogInfoAccess::resetRowCount();
        QCOMPARE(LogInfoAccess::rowCount(), 4);
    }
};

VETPCR_TEST_MAIN(TestLogInfo)
#include "tst_loginfo.moc"
