// The sample table's layout and the form in which a record is written into it and read back: the file leaves
// the instrument, so these are what every other reader of it sees.
#include "SampleInfoFixture.h"

#include "datastore/IDBAccess.h"

// Runs the record access class against a real database and checks the outcome from two sides: raw
// SQL shows what is physically stored, and a read through SampleInfoAccess shows what a caller
// gets back. The expected column list is the common base, since the schema cases are made by
// altering it and the stored table is compared with it. Qt Test calls init and cleanup around each
// test function and each data row, so a test starts from a new fixture and may drop the table or
// count rows without affecting the next one.
class TestSampleInfoTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<SampleInfoFixture> f;

    // Order counts as well as content, because the stored columns are compared with this list
    // position by position. Definitions are separated by a bare comma with no space; a comma
    // inside a definition would break the split in the tests and the cut that removes the last
    // column.
    static const QString &expectedFields()
    {
        static const QString list = QStringLiteral(
            "Key TEXT PRIMARY KEY NOT NULL,PanelType INT,SampleId TEXT,SBTId TEXT,PIEId TEXT,PatientId TEXT,"
            "NoteInfo TEXT,isDone INT,Result INT,date TEXT,time TEXT,data1 INT,data2 INT,data3 INT,data4 INT,"
            "data5 INT,data6 INT,data7 INT,data8 INT,data9 INT,data10 INT,data11 INT,data12 INT,data13 INT,"
            "data14 INT,data15 INT,data16 INT,data17 INT,data18 INT,data19 INT,data20 INT,data21 INT,data22 INT,"
            "data23 INT,data24 INT,data25 INT,data26 INT,data27 INT,data28 INT,data29 INT,data30 INT,data31 INT,"
            "data32 INT,data33 INT,data34 INT,data35 INT,data36 INT,data37 INT,data38 INT,data39 INT,data40 INT,"
            "ctvalue INT,prodata1 INT,prodata2 INT,prodata3 INT,prodata4 INT,prodata5 INT,prodata6 INT,"
            "prodata7 INT,prodata8 INT,prodata9 INT,prodata10 INT,prodata11 INT,prodata12 INT,prodata13 INT,"
            "prodata14 INT,prodata15 INT,prodata16 INT,prodata17 INT,prodata18 INT,prodata19 INT,prodata20 INT,"
            "prodata21 INT,prodata22 INT,prodata23 INT,prodata24 INT,prodata25 INT,prodata26 INT,prodata27 INT,"
            "prodata28 INT,prodata29 INT,prodata30 INT,prodata31 INT,prodata32 INT,prodata33 INT,prodata34 INT,"
            "prodata35 INT,prodata36 INT,prodata37 INT,prodata38 INT,prodata39 INT,prodata40 INT");
        return list;
    }

    // The stored table as "name type" definitions.
    static QStringList storedColumns()
    {
        // Held until the function returns, so the query is stepped to its end and destroyed under
        // the lock.
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        q.exec(QStringLiteral("PRAGMA table_info(SampleInfoTable)"));
        QStringList out;
        // In a table_info row, value 1 is the column name and value 2 the declared type.
        // Constraints such as PRIMARY KEY or NOT NULL are reported in other fields and so never
        // appear in the result.
        while (q.next())
            out << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        return out;
    }
    static int rows() { return SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).toInt(); }

    // Returns null unless the lookup reports exactly one record, which lets tests also use it to
    // prove that a record is not visible. The record is copied so that the result does not depend
    // on the access object, which is gone on return.
    std::unique_ptr<SampleInfoModel> readBack(const QString &key)
    {
        SampleInfoAccess access;
        if (access.findKeyModel(key) != 1)
            return nullptr;
        auto copy = std::make_unique<SampleInfoModel>();
        *copy = *access.m_modelLIst.first();
        return copy;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<SampleInfoFixture>(); }
    void cleanup() { f.reset(); }

    void tableIsCreatedWithTheExactColumnsAndIndex()
    {
        QCOMPARE(SampleInfoAccess::fieldList(), expectedFields());
        QStringList expected = expectedFields().split(QLatin1Char(','));
        // table_info gives only the type, so "PRIMARY KEY NOT NULL" must be removed from the first
        // definition before the lists can match.
        expected[0] = QStringLiteral("Key TEXT");
        QCOMPARE(storedColumns(), expected);
        QCOMPARE(SampleInfoFixture::column(QStringLiteral("PRAGMA index_info(SampleInfoTable_index)")).size(), 3);
        QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT name FROM pragma_index_info('SampleInfoTable_index')")),
                 QVariantList({QStringLiteral("date"), QStringLiteral("SampleId"), QStringLiteral("PatientId")}));
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("CREATE SampleInfoTable_index OK!")));
        // The table lives in the encrypted file, not in a plain one beside it.
        QVERIFY(!TestEnv::readFile(f->dbPath()).startsWith("SQLite format 3"));
    }

    void schemaCheck_data()
    {
        QTest::addColumn<QString>("fields"); // empty: no table at all
        QTest::addColumn<bool>("recreated");
        QTest::addColumn<QString>("logText");

        const QString same = expectedFields();
        QString lowerType = same;
        lowerType.replace(QStringLiteral("ctvalue INT"), QStringLiteral("ctvalue int"));
        // INT and INTEGER have the same affinity in SQLite, yet the check compares the spelling
        // and so treats this table as different.
        QString otherType = same;
        otherType.replace(QStringLiteral("ctvalue INT"), QStringLiteral("ctvalue INTEGER"));
        // Only the letter case changes here. SQLite would resolve both names to the same column,
        // but the check distinguishes them.
        QString renamed = same;
        renamed.replace(QStringLiteral("PIEId TEXT"), QStringLiteral("PieId TEXT"));
        // Names and types stay equal and only constraints change, so this table is expected to be
        // accepted with its row kept.
        QString otherConstraints = same;
        otherConstraints.replace(QStringLiteral("Key TEXT PRIMARY KEY NOT NULL"), QStringLiteral("Key TEXT"));
        otherConstraints.replace(QStringLiteral("PanelType INT"), QStringLiteral("PanelType INT NOT NULL DEFAULT 705"));

        QTest::newRow("missing table") << QString() << true << "is not Exist";
        QTest::newRow("same columns") << same << false << "isExist";
        QTest::newRow("other constraints") << otherConstraints << false << "isExist";
        QTest::newRow("one column more") << same + QStringLiteral(",extra INT") << true << "Field Count BIG";
        // Cutting at the last comma removes "prodata40 INT" and leaves 91 of the 92 columns.
        QTest::newRow("one column fewer") << same.left(same.lastIndexOf(QLatin1Char(','))) << true
                                          << "Field Count SMALL";
        // SQLite reports its built-in type names in upper case whatever the declaration's letter case, so
        // such a table has exactly the expected columns.
        QTest::newRow("type in other letter case") << lowerType << false << "isExist";
        QTest::newRow("type spelled differently") << otherType << true << "not compare Field";
        QTest::newRow("column renamed") << renamed << true << "not compare Field";
    }
    void schemaCheck()
    {
        QFETCH(QString, fields);
        QFETCH(bool, recreated);
        QFETCH(QString, logText);

        // The fixture has already set up the table, so it must go before a variant can take its
        // place. SQLite drops the table's index along with it.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("DROP TABLE SampleInfoTable")));
        if (!fields.isEmpty()) {
            QVERIFY(SampleInfoFixture::exec(QStringLiteral("CREATE TABLE SampleInfoTable(%1)").arg(fields)));
            // This marker row tells the outcomes apart later: a count of 1 means the table was
            // kept, 0 that it was rebuilt. Key and PanelType are given values, so the variant with
            // extra constraints accepts it too.
            QVERIFY(SampleInfoFixture::exec(
                QStringLiteral("INSERT INTO SampleInfoTable(Key, PanelType, isDone) VALUES('k', 1, 1)")));
        }

        // True means the table has to be created, either because it was missing or because a
        // mismatch was found.
        QCOMPARE(IDBAccess().isCreate(QStringLiteral("SampleInfoTable"), SampleInfoAccess::fieldList()), recreated);
        QVERIFY2(SampleInfoFixture::logged(logText), qPrintable(SampleInfoFixture::log().join('\n')));
        if (recreated) // dropped already, rows and all
            QVERIFY(SampleInfoFixture::column(QStringLiteral(
                        "SELECT name FROM sqlite_master WHERE name = 'SampleInfoTable'")).isEmpty());

        SampleInfoAccess().createTable();
        // 11 descriptive columns, 40 data, 1 ctvalue and 40 prodata make 92.
        QCOMPARE(storedColumns().size(), 92);
        QCOMPARE(rows(), recreated ? 0 : 1);
        if (recreated)
            QCOMPARE(SampleInfoFixture::scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM sqlite_master WHERE name = 'SampleInfoTable_index'")).toInt(),
                     1);
    }

    void aFreshRecordRoundTrips()
    {
        SampleInfoModel fresh;
        fresh.m_key = QStringLiteral("20240305001");
        QVERIFY(SampleInfoAccess().insertModel(&fresh));

        // Empty texts go into the file as '' and never as NULL: other readers of the file rely on it.
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral(
                     "SELECT typeof(SampleId) || typeof(SBTId) || typeof(PIEId) || typeof(PatientId) || "
                     "typeof(NoteInfo) || typeof(date) || typeof(time) FROM SampleInfoTable")).toString(),
                 QStringLiteral("text").repeated(7));
        // Joining with a NULL yields NULL, which toInt also turns into 0, so this check means
        // something only after the typeof check above.
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT length(date || time || SampleId) FROM SampleInfoTable"))
                     .toInt(),
                 0);

        auto back = readBack(fresh.m_key);
        QVERIFY(!back); // isDone 0 is not a result: no read sees it
        // Raw SQL shows that the row exists although the read did not return it, and that an
        // untouched record is stored with panel type 705.
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT PanelType FROM SampleInfoTable")).toInt(), 705);

        fresh.m_isDone = 1;
        // Updates the stored row under the same key; the read that follows requires exactly one
        // match.
        QVERIFY(SampleInfoAccess().setModel(&fresh));
        back = readBack(fresh.m_key);
        QVERIFY(back);
        QCOMPARE(back->m_panelType, 705);
        QVERIFY(back->m_sampleId.isEmpty() && back->m_noteInfo.isEmpty() && back->m_patientId.isEmpty());
        QVERIFY(back->m_date.isNull());
        QVERIFY(!back->m_time.isValid());
        for (int i = 0; i < SampleInfoModel::CurvePoints; ++i)
            QVERIFY(back->m_data[i] == 0 && back->m_proData[i] == 0);
        QCOMPARE(back->m_ctValue, 0.0);
    }

    void aFullRecordRoundTrips()
    {
        SampleInfoModel m;
        m.m_key = QStringLiteral("20240305007");
        m.m_panelType = 120;
        m.m_sampleId = QStringLiteral("貓 01");
        m.m_sbtId = QStringLiteral("9");
        m.m_pieId = QStringLiteral("9");
        m.m_patientId = QStringLiteral("P-1");
        m.m_noteInfo = QStringLiteral("note");
        m.m_isDone = 2;
        m.m_result = 1;
        m.m_date = QDate(2024, 3, 5);
        m.m_time = QTime(14, 7, 9, 250);
        // The values need no more than six significant digits, for example 1009.75 and -58.5 at i
        // = 39, so they come back unchanged.
        for (int i = 0; i < SampleInfoModel::CurvePoints; ++i) {
            m.m_data[i] = 1000 + i * 0.25;
            m.m_proData[i] = -i * 1.5;
        }
        m.m_ctValue = 23.45;
        QVERIFY(SampleInfoAccess().insertModel(&m));

        // Dates are stored as yyyyMMdd and times as hhmmss, without separators, so 14:07:09.250
        // becomes 140709.
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT date || '/' || time FROM SampleInfoTable")).toString(),
                 QStringLiteral("20240305/140709"));

        auto back = readBack(m.m_key);
        QVERIFY(back);
        m.m_time = QTime(14, 7, 9); // no milliseconds in the file
        QVERIFY(*back == m);
        QCOMPARE(back->m_isDone, qint8(2));
        QCOMPARE(back->m_result, qint8(1));
        QCOMPARE(back->m_ctValue, 23.45);
        // The record comparison above ignores the curves, so they need a check of their own.
        for (int i = 0; i < SampleInfoModel::CurvePoints; ++i) {
            QCOMPARE(back->m_data[i], m.m_data[i]);
            QCOMPARE(back->m_proData[i], m.m_proData[i]);
        }
    }

    void numbersKeepSixSignificantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("storageType");
        QTest::newRow("fraction") << 2468.1357 << 2468.14 << "real";
        // Six digits of 1357913 give 1.35791e+06, hence 1357910. The columns have integer
        // affinity, so a value without a fraction is stored as an integer and one with a fraction
        // stays real.
        QTest::newRow("seven digits") << 1357913.0 << 1357910.0 << "integer";
        QTest::newRow("whole number") << 1500.0 << 1500.0 << "integer";
        QTest::newRow("ct") << 23.45 << 23.45 << "real";
        QTest::newRow("raw maximum") << 65535.0 << 65535.0 << "integer";
        // Rounding comes before storage: 654321.7 becomes 654322, which has no fraction left and
        // is therefore stored as an integer.
        QTest::newRow("rounds to whole") << 654321.7 << 654322.0 << "integer";
        QTest::newRow("small") << 0.0000123456789 << 0.0000123457 << "real";
        QTest::newRow("negative") << -3.5 << -3.5 << "real";
        QTest::newRow("zero") << 0.0 << 0.0 << "integer";
    }
    void numbersKeepSixSignificantDigits()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        QFETCH(QString, storageType);
        auto m = SampleInfoFixture::result();
        m->m_key = QStringLiteral("20240305001");
        m->m_data[0] = value;
        m->m_ctValue = value;
        // Array indexes start at 0 and column numbers at 1, so element 39 lands in prodata40, the
        // last column.
        m->m_proData[39] = value;
        QVERIFY(SampleInfoAccess().insertModel(m.get()));

        for (const char *col : {"data1", "ctvalue", "prodata40"}) {
            // Puts the storage type in the first row and the value in the second. UNION ALL keeps
            // both rows as they are, whereas a plain UNION could merge or reorder them.
            const QVariantList row = SampleInfoFixture::column(
                QStringLiteral("SELECT typeof(%1) FROM SampleInfoTable UNION ALL SELECT %1 FROM SampleInfoTable")
                    .arg(QLatin1String(col)));
            QCOMPARE(row.value(0).toString(), storageType);
            QCOMPARE(row.value(1).toDouble(), stored);
        }
        auto back = readBack(m->m_key);
        QVERIFY(back);
        QCOMPARE(back->m_data[0], stored);
        QCOMPARE(back->m_ctValue, stored);
        QCOMPARE(back->m_proData[39], stored);
    }

    void malformedValuesReadAsZeroOrNull()
    {
        // SQLite keeps text or a blob that it cannot convert even in an INT column, so these
        // values really reach the reader. isDone is 1 because otherwise the record would not be
        // found at all.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral(
            "INSERT INTO SampleInfoTable(Key, PanelType, isDone, Result, date, time, data1, ctvalue, prodata2) "
            "VALUES('20240305001', 'x', 1, 'y', '2024-03-05', '25:00:00', 'abc', NULL, X'01')")));
        auto back = readBack(QStringLiteral("20240305001"));
        QVERIFY(back);
        // An unreadable panel type gives 0, not the 705 of a new record.
        QCOMPARE(back->m_panelType, 0);
        QCOMPARE(back->m_result, qint8(0));
        QVERIFY(!back->m_date.isValid());
        QVERIFY(!back->m_time.isValid());
        QCOMPARE(back->m_data[0], 0.0);
        QCOMPARE(back->m_ctValue, 0.0);
        QCOMPARE(back->m_proData[1], 0.0);
    }

    void recordCopyAndCompare()
    {
        auto a = SampleInfoFixture::result();
        a->m_data[3] = 5;
        a->m_ctValue = 30;
        SampleInfoModel b;
        QVERIFY(!(b == *a));
        // The object name belongs to the object and not to the record, so assignment must leave it
        // alone.
        b.setObjectName(QStringLiteral("mine"));
        b = *a;
        QCOMPARE(b.objectName(), QStringLiteral("mine"));
        QCOMPARE(b.m_data[3], 5.0);
        QCOMPARE(b.m_ctValue, 30.0);
        b.m_data[3] = 6;
        b.m_ctValue = 0;
        QVERIFY(b == *a); // curves and Ct are not compared
        // One second is enough to make the records differ. This needs a valid time in the
        // fixture's record, since addSecs on an invalid time returns an invalid one.
        b.m_time = b.m_time.addSecs(1);
        QVERIFY(!(b == *a));

        // The curve point and Ct were set to 5 and 30 above, so the zeros below show that a used
        // record is cleared.
        a->initModel();
        QCOMPARE(a->m_panelType, 705);
        QVERIFY(a->m_sampleId.isEmpty() && a->m_date.isNull() && !a->m_time.isValid());
        QCOMPARE(a->m_data[3], 0.0);
        QCOMPARE(a->m_ctValue, 0.0);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included after its
// definition.
VETPCR_TEST_MAIN(TestSampleInfoTable)
#include "tst_sampleinfotable.moc"
