// What an answer's text can make of its parse, told before it is parsed: the count of values and the nesting, over
// the text as jsoncpp's classic reader reads it (strings, escapes, comments, the first value only).
#include "TestEnv.h"

#include "network/ServerJson.h"

#include <QRandomGenerator>
#include <QtTest>
#include <json/json.h>

namespace {
// The values jsoncpp made: the value itself and every member and element within it.
qint64 valuesIn(const Json::Value &v)
{
    qint64 n = 1;
    if (v.isArray() || v.isObject())
        for (const Json::Value &child : v)
            n += valuesIn(child);
    return n;
}
int depthOf(const Json::Value &v)
{
    if (!v.isArray() && !v.isObject())
        return 0;
    int deepest = 0;
    for (const Json::Value &child : v)
        deepest = qMax(deepest, depthOf(child));
    return deepest + 1;
}

// A random value: nested arrays and objects of numbers, literals and strings of characters that mean something
// outside a string.
Json::Value randomValue(QRandomGenerator &rng, int depth)
{
    const int kind = depth > 5 ? rng.bounded(3) : rng.bounded(5);
    switch (kind) {
    case 0:
        return Json::Value(rng.bounded(1000));
    case 1:
        return rng.bounded(2) ? Json::Value(true) : Json::Value();
    case 2: {
        std::string s;
        // (A slash and a star written apart: the build's scan for Q_OBJECT takes them for a comment.)
        static const std::string characters = std::string("\",[]{}/") + "*\\:\n x";
        for (int i = rng.bounded(8); i > 0; --i)
            s += characters[rng.bounded(int(characters.size()))];
        return Json::Value(s);
    }
    case 3: {
        Json::Value a(Json::arrayValue);
        for (int i = rng.bounded(5); i > 0; --i)
            a.append(randomValue(rng, depth + 1));
        return a;
    }
    default: {
        Json::Value o(Json::objectValue);
        for (int i = rng.bounded(5); i > 0; --i)
            o["k\",{" + std::to_string(i)] = randomValue(rng, depth + 1);
        return o;
    }
    }
}
} // namespace

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

class TestServerJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extent_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("values");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("json");   // jsoncpp's classic reader takes it

        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":[1,2,3]}") << qint64(6) << 2 << true;
        QTest::newRow("empty containers count once each") << QByteArray("[{},[]]") << qint64(5) << 2 << true;
        QTest::newRow("structure inside strings")
            << QByteArray("{\"a\":\",[{\",\"b\":\"]}\"}") << qint64(3) << 1 << true;
        QTest::newRow("escaped quote") << QByteArray("{\"a\":\"\\\",[,{\",\"b\":1}") << qint64(3) << 1 << true;
        QTest::newRow("escaped backslash, then the quote")
            << QByteArray("{\"a\":\"\\\\\",\"b\":[1,2]}") << qint64(5) << 2 << true;
        QTest::newRow("block comment") << QByteArray("{/* ,,,[ */\"a\":1}") << qint64(2) << 1 << true;
        // A quote in a comment opens no string: the array between two of them is counted.
        QTest::newRow("quotes in comments") << QByteArray("{\"a\": /*\"*/ [1,2,3] /*\"*/}") << qint64(5) << 2 << true;
        QTest::newRow("line comment") << QByteArray("{\"a\":1 // ,,,[ \"\n,\"b\":2}") << qint64(3) << 1 << true;
        QTest::newRow("line comment to a carriage return")
            << QByteArray("[1 // ,,,\r,2]") << qint64(3) << 1 << true;
        QTest::newRow("comment before the value") << QByteArray(" /* [,[ */\n[1,2]") << qint64(3) << 1 << true;
        QTest::newRow("what follows the value is not read") << QByteArray("[1,2] ,,,,[[[") << qint64(3) << 1 << true;
        QTest::newRow("a string alone") << QByteArray("\"a,[b,{c\"") << qint64(1) << 0 << true;
        QTest::newRow("a number alone") << QByteArray("42 ,,,[[") << qint64(1) << 0 << true;
        QTest::newRow("not JSON") << QByteArray("<html>,,,[[[</html>") << qint64(1) << 0 << false;
        QTest::newRow("open string") << QByteArray("{\"a\":\"x,,,,[[") << qint64(2) << 1 << false;
        QTest::newRow("open comment") << QByteArray("[1,/*,,,[[") << qint64(3) << 1 << false;
        QTest::newRow("deep") << QByteArray("[[[[]]]]") << qint64(5) << 4 << true;
        QTest::newRow("wrong closing bracket ends it") << QByteArray("[1}, 2, 3]") << qint64(2) << 1 << false;
        QTest::newRow("empty") << QByteArray() << qint64(1) << 0 << false;
    }
    void extent()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, values);
        QFETCH(int, depth);
        QFETCH(bool, json);
        const ServerJson::Extent e = ServerJson::extentOf(text);
        QCOMPARE(e.values, values);
        QCOMPARE(e.depth, depth);
        Json::Value parsed;
        QCOMPARE(ServerJson::parse(text, &parsed), json);
        if (json) {
            QVERIFY(valuesIn(parsed) <= e.values);
            QCOMPARE(depthOf(parsed), e.depth);
        }
    }

    // Random values as the writer puts them, with strings full of brackets, quotes and escapes: never fewer values
    // counted than the reader makes, and the depth it reaches.
    void extentOfWrittenValues()
    {
        QRandomGenerator rng(Fuzz::seed());
        for (int round = Fuzz::rounds(500); round > 0; --round) {
            Json::Value v(Json::arrayValue);
            for (int i = rng.bounded(1, 6); i > 0; --i)
                v.append(randomValue(rng, 1));
            const QByteArray text = ServerJson::compact(v);
            const ServerJson::Extent e = ServerJson::extentOf(text);
            Json::Value parsed;
            QVERIFY2(ServerJson::parse(text, &parsed), text.constData());
            QVERIFY2(valuesIn(parsed) <= e.values, text.constData());
            QVERIFY2(depthOf(parsed) == e.depth, text.constData());
        }
    }
};

VETPCR_TEST_MAIN(TestServerJson)
#include "tst_serverjson.moc"
