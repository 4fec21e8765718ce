/*
 * Checks the integer list and the two curve corrections that work on it in place. The list tests
 * call its operations on a stack-allocated List and compare the contents, read back position by
 * position, with the expected values. Failures are judged by the return value and by the message
 * printed to standard output, which is captured for the length of the call. The correction tests
 * feed readings in cycle order, because the drop filter runs once per new reading, while the
 * minimum subtraction runs once over a filled list.
 */
#include "TestEnv.h"

#include "measure/CurveCorrection.h"
#include "measure/Pcrlist.h"

#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {
// Matched as part of the captured output, so it must agree with the printed text character for
// character. Get, set and tag lookups share this message; deletes and pops print the next one.
const QString kAccessFailed = QStringLiteral("获取的坐标不合法或节点不存在，则获取失败");
const QString kDeleteFailed = QStringLiteral("删除的坐标不合法或节点不存在，则删除失败");

// Everything the code under test writes to standard output while `run` runs.
template <class Run>
QString capturedStdout(Run run)
{
    // Text still buffered from before must go to the real output, or it would end up in the
    // captured text.
    std::fflush(stdout);
    QTemporaryFile file;
    file.open();
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    run();
    // Flushed while descriptor 1 still points at the file; later, the buffered text would reach
    // the real output and be lost to the check.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its offset with the file, so the writes have left it at the
    // end.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

QVector<int> values(Pcrlist &p, List *list)
{
    QVector<int> v;
    for (int i = 0; i < p.list_size(list); ++i)
        v << p.list_get_pos(list, i);
    return v;
}

// Appends each value with the list's size before the push as its tag, so on an empty list the tags
// run 0, 1, 2 and match the positions.
void fill(Pcrlist &p, List *list, const QVector<int> &v)
{
    for (int x : v)
        p.list_push_tail(list, char(p.list_size(list)), x);
}
} // namespace

class TestPcrlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void operations()
    {
        Pcrlist p;
        List list;
        QCOMPARE(p.list_empty(&list), 1);
        QCOMPARE(p.list_get_head(&list), -1);
        QCOMPARE(p.list_get_tail(&list), -1);
        p.list_push_tail(&list, 0, 10);
        p.list_push_tail(&list, 1, 30);
        p.list_insert(&list, 1, 7, 20);      // takes position 1
        p.list_push_head(&list, 9, 5);
        p.list_insert(&list, -3, 4, 40);     // below 0: appended
        p.list_insert(&list, 99, 5, 50);     // above the size: appended
        QCOMPARE(values(p, &list), (QVector<int>{5, 10, 20, 30, 40, 50}));
        QCOMPARE(p.list_empty(&list), 0);
        // The tag given with 20 moved with it from position 1 to 2 when 5 was pushed at the head.
        QCOMPARE(p.list_get_pollnum(&list, 2), char(7));
        // Success is 1 for a set but 0 for a delete or a pop.
        QCOMPARE(p.list_set_pos(&list, 2, 21), 1);
        QCOMPARE(p.list_get_head(&list), 5);
        QCOMPARE(p.list_get_tail(&list), 50);
        // Removes 30; the two pops then take 5 and 50, leaving 10, the overwritten 21, and 40.
        QCOMPARE(p.list_del(&list, 3), 0);
        QCOMPARE(p.list_pop_head(&list), 0);
        QCOMPARE(p.list_pop_tail(&list), 0);
        QCOMPARE(values(p, &list), (QVector<int>{10, 21, 40}));
        p.list_clear(&list);
        QCOMPARE(p.list_size(&list), 0);
        QVERIFY(!list.first);
    }

    void invalidPositions_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("position");
        // For a list of three: just below the start, the first position past the end, and one
        // further.
        for (int position : {-1, 3, 4}) {
            const QByteArray at = QByteArray::number(position);
            QTest::newRow(QByteArray("get " + at).constData()) << "get" << position;
            QTest::newRow(QByteArray("set " + at).constData()) << "set" << position;
            QTest::newRow(QByteArray("tag " + at).constData()) << "tag" << position;
            QTest::newRow(QByteArray("del " + at).constData()) << "del" << position;
        }
    }
    void invalidPositions()
    {
        QFETCH(QString, operation);
        QFETCH(int, position);
        Pcrlist p;
        List list;
        fill(p, &list, {1, 2, 3});
        // Not a value that get, set or tag may return here, so a result of 0 must come from the
        // call itself.
        int result = -99;
        const QString out = capturedStdout([&] {
            if (operation == "get")
                result = p.list_get_pos(&list, position);
            else if (operation == "set")
                result = p.list_set_pos(&list, position, 77);
            else if (operation == "tag")
                result = p.list_get_pollnum(&list, position);
            else
                result = p.list_del(&list, position);
        });
        if (operation == "del") {
            QVERIFY(result != 0);
            QVERIFY2(out.contains(kDeleteFailed), qPrintable(out));
        } else {
            QCOMPARE(result, 0);
            QVERIFY2(out.contains(kAccessFailed), qPrintable(out));
        }
        QCOMPARE(values(p, &list), (QVector<int>{1, 2, 3}));
    }

    void emptyListPops()
    {
        Pcrlist p;
        List list;
        const QString out = capturedStdout([&] {
            // A failing check returns from the lambda only, so standard output is still restored.
            QVERIFY(p.list_pop_head(&list) != 0);
            QVERIFY(p.list_pop_tail(&list) != 0);
        });
        QCOMPARE(out.count(kDeleteFailed), 2);
    }

    // The per-cycle collection: each reading goes into the three lists, then the drop filter runs from the third.
    void dropFilter_data()
    {
        // Entry c of the second column is the whole work list after reading c, so both columns
        // need the same length.
        QTest::addColumn<QVector<int>>("raw");
        QTest::addColumn<QVector<QVector<int>>>("workAfterEachReading");
        // The fall from 20 to 15 is added back to what follows: 25 becomes 30 and 35 becomes 40.
        QTest::newRow("a fall of 5 is removed")
            << QVector<int>{0, 10, 20, 15, 25, 35}
            << QVector<QVector<int>>{{0},
                                     {0, 10},
                                     {0, 10, 20},
                                     {0, 10, 20, 20},
                                     {0, 10, 20, 20, 20},   // held until the next reading
                                     {0, 10, 20, 20, 30, 40}};
        // The fall from 50 to 40 stays, as the filter is first called at index 2; there 30 is held
        // at 40.
        QTest::newRow("the third reading is the first that can be held")
            << QVector<int>{50, 40, 30}
            << QVector<QVector<int>>{{50}, {50, 40}, {50, 40, 40}};
    }
    void dropFilter()
    {
        QFETCH(QVector<int>, raw);
        QFETCH(QVector<QVector<int>>, workAfterEachReading);
        Pcrlist p;
        List work, copy, rawList;
        for (int c = 0; c < raw.size(); ++c) {
            // c equals the size of each list, so every insert appends. The filter is never given
            // the copy, which must keep the raw readings.
            for (List *l : {&work, &copy, &rawList})
                p.list_insert(l, c, char(c), raw[c]);
            if (c >= 2)
                CurveCorrection::dealDropData(p, &work, &rawList, c);
            QCOMPARE(values(p, &work), workAfterEachReading[c]);
        }
        QCOMPARE(values(p, &rawList), raw);
        QCOMPARE(values(p, &copy), raw);
    }

    // 100 + c * c rises at every step, so the filter has no fall to remove and must leave values
    // and tags alone, also past the fortieth reading.
    void risingCurveLeavesListsEqual()
    {
        Pcrlist p;
        List work, copy, raw;
        for (int c = 0; c < 45; ++c) {
            for (List *l : {&work, &copy, &raw})
                p.list_insert(l, c, char(c), 100 + c * c);
            if (c >= 2)
                CurveCorrection::dealDropData(p, &work, &raw, c);
        }
        QCOMPARE(values(p, &work), values(p, &raw));
        QCOMPARE(values(p, &copy), values(p, &raw));
        QCOMPARE(p.list_get_pollnum(&work, 44), char(44));
    }

    void dropFilterOutsideTheListChangesNothing()
    {
        Pcrlist p;
        List work, raw;
        fill(p, &work, {1, 2, 3});
        fill(p, &raw, {1, 2});
        CurveCorrection::dealDropData(p, &work, &raw, 2);   // raw has no position 2
        CurveCorrection::dealDropData(p, &work, &raw, 1);
        QCOMPARE(values(p, &work), (QVector<int>{1, 2, 3}));
    }

    // The minimum found is 100, subtracted from all 40 positions: 5 becomes -95 and 129 becomes
    // 29. Had the 5s counted, the first value would end at 95 instead of 0.
    void minimumIgnoresCycles2To10()
    {
        Pcrlist p;
        List work;
        QVector<int> v(40, 0);
        v[0] = 100;
        for (int l = 1; l < 10; ++l)
            v[l] = 5;                   // below v[0]: ignored
        for (int l = 10; l < 40; ++l)
            v[l] = 90 + l;
        fill(p, &work, v);
        // 7 is also below 100, so searching this position would shift every result.
        p.list_push_tail(&work, 40, 7);  // beyond the 40 analysed positions: untouched
        CurveCorrection::findmin(p, &work);
        const QVector<int> after = values(p, &work);
        QCOMPARE(after[0], 0);
        QCOMPARE(after[1], -95);
        QCOMPARE(after[10], 0);
        QCOMPARE(after[39], 29);
        QCOMPARE(after[40], 7);
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it.
VETPCR_TEST_MAIN(TestPcrlist)
#include "tst_pcrlist.moc"
