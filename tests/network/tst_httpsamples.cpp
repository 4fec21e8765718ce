/*
 * Drives the HTTP client's sample upload, count and download commands through its request slot and
 * checks three things: the requests the local peer received, the events the client emitted and the
 * rows left in the table. A test usually queues its answers on the peer, sends a command, waits
 * until the expected number of events is there and then compares the whole event list. One peer
 * serves the whole run and is reset before each test, while the database, the client and the event
 * spy are built anew for each data row and torn down in reverse order. Dates and stamps come from
 * the fixture's clock, so a test can move time and still compare exact strings.
 */
#include "HttpPeer.h"
#include "FakeNetworkInterfaces.h"
#include "core/Common.h"
#include "core/SystemConfig.h"
#include "network/HttpFun.h"
#include "platform/NetworkInterfaces.h"
#include "TestAccess.h"
#include "tests/datastore/SampleInfoFixture.h"
#include "core/CommandEventTypes.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
const QString Prefix = QStringLiteral("網絡錯誤：");
const QString Isn = QStringLiteral("2024000001");
const QString UploadPath = QStringLiteral("/sample/sample_upload");
const QString CountPath = QStringLiteral("/sample/download_num");
const QString PagePath = QStringLiteral("/sample/download_sample");
const QString Mac = QStringLiteral("02:1A:2B:3C:4D:5E");

// The "count" stays "16" whatever the page held. Pages of 8 and of 1 row are accepted with this
// same answer in pagedUpload(), so the client does not compare it with the number of rows it sent.
QByteArray goodUpload()
{
    return QStringLiteral(R"({"ack":"upload_data","data_type":"sample","result":"success","device_serial":"%1","count":"16"})")
        .arg(Isn)
        .toUtf8();
}

// The count is a QJsonValue so that a test can pass a string, as the client expects, or a JSON
// number, which it refuses: countAnswer(45) ends as 1004 in countAnswers().
QByteArray countAnswer(const QJsonValue &count)
{
    const QJsonObject o{{"ack", "download_data"}, {"device_serial", Isn}, {"data_type", "sample_info"},
                        {"result", "success"}, {"sample_info", QJsonObject{{"count", count}}}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A complete downloaded record; its members can be changed or removed afterwards.
QJsonObject element(const QString &key, const QString &testTime = QStringLiteral("2024-01-05 10:00:00"))
{
    // Each value is a JSON string, numbers included, because the client refuses an element with a
    // member of another type. The curves are computed from their index, so a stored row can be
    // checked by hand: "data1" is 100.5 and "data40" is 4020, "fitting_data40" is 10.
    QJsonObject e{{"data_key", key},     {"test_type", "12"},     {"sample_id", QStringLiteral("貓-7")},
                  {"hole_num", "9"},      {"channel", "1"},        {"result", "0"},
                  {"ct", "23.45"},        {"test_time", testTime}, {"upload_time", "2024-01-06 08:00:00"}};
    // The member names count from 1 while the model's arrays count from 0, so "data1" ends in
    // m_data[0] and "data40" in m_data[39].
    for (int i = 1; i <= 40; ++i) {
        e.insert(QStringLiteral("data%1").arg(i), QString::number(i * 100.5));
        e.insert(QStringLiteral("fitting_data%1").arg(i), QString::number(i * 0.25));
    }
    return e;
}

// The number is padded to three digits, 1 giving "20240105001", so that keys sorted as text are
// also in the order of their numbers. The date lies before the fixture's day, which is what lets a
// download take these rows.
QString downloadKey(int i) { return QStringLiteral("20240105%1").arg(i, 3, 10, QLatin1Char('0')); }

// The argument becomes the "sample" member as it is, so a test can also pass an array of numbers,
// a null or one huge string.
QByteArray page(const QJsonValue &samples)
{
    const QJsonObject o{{"ack", "download_data"}, {"data_type", "sample"}, {"device_serial", Isn},
                        {"result", "success"}, {"sample", samples}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A body that is no JSON object gives an empty object here, so a bad request shows up as a failed
// comparison of its members.
QJsonObject bodyOf(const HttpPeer::Request &r) { return QJsonDocument::fromJson(r.body).object(); }
QJsonArray samplesOf(const HttpPeer::Request &r) { return bodyOf(r).value(QStringLiteral("sample")).toArray(); }

// A row as stored after a run, with the fields the record form reads.
std::unique_ptr<SampleInfoModel> row(const QString &key, const QString &curve, qint8 isDone, double ct)
{
    // The caller owns the row until it gives it away with release() or moves it into a list. The
    // curve points follow their index, m_data[i] being i and m_proData[i] half of it, so "data2"
    // must arrive as "1" and "fitting_data4" as "1.5".
    auto m = std::make_unique<SampleInfoModel>();
    m->m_key = key;
    m->m_panelType = 3;
    m->m_sampleId = QStringLiteral("S-%1").arg(key);
    // One curve text fills both ids. On the wire it comes out as "hole_num", and a download writes
    // "hole_num" back to both.
    m->m_sbtId = m->m_pieId = curve;
    m->m_isDone = isDone;
    m->m_result = 1;
    m->m_date = QDate(2024, 3, 1);
    m->m_time = QTime(9, 8, 7);
    m->m_ctValue = ct;
    for (int i = 0; i < SampleInfoModel::CurvePoints; ++i) {
        m->m_data[i] = i;
        m->m_proData[i] = i / 2.0;
    }
    return m;
}
} // namespace

// Sample upload and download of the HTTP client against a real HTTP server on 127.0.0.1, with the rows in a
// temporary encrypted database. The client lives on the test's thread.
class TestHttpSamples : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleInfoFixture> db;
    // Started once in initTestCase() and reset by init(), so its port stays the same for the whole
    // run while the queued answers and the seen requests belong to one test.
    std::unique_ptr<HttpPeer> peer;
    std::unique_ptr<HttpFun> http;
    // Records the client's events in the order they were emitted. It watches the client held in
    // http, so it is made after it and destroyed before it.
    std::unique_ptr<QSignalSpy> events;
    FakeNetworkInterfaces interfaces;

    // Returns as soon as at least this many events are there, or false after 20 seconds. A surplus
    // event does not make it fail, which is why the tests compare the whole list afterwards and
    // not just the event they waited for.
    bool waitEvents(int count) { return QTest::qWaitFor([&] { return events->size() >= count; }, 20000); }
    // Every event as (number, value), oldest first.
    QList<QPair<int, QVariant>> eventList() const
    {
        // Copies the spy's raw argument lists into pairs, so that one QCOMPARE checks the number,
        // the order and the content of the events together.
        QList<QPair<int, QVariant>> out;
        for (const QList<QVariant> &e : std::as_const(*events))
            out << qMakePair(e.at(0).toInt(), e.at(1));
        return out;
    }
    // The event that ends a command: the code and its text in one list. The text is taken from the
    // client itself, so a test that cares about the wording compares it with a literal, as
    // pagedUpload() does for 1012.
    static QPair<int, QVariant> result(int cmd, int code)
    {
        return qMakePair(cmd, QVariant(QVariantList{code, HttpFun::getPrompString(code)}));
    }
    // A progress event carries the bare percentage and no list, unlike the events that end a
    // command.
    static QPair<int, QVariant> progressEvent(int event, int percent) { return qMakePair(event, QVariant(percent)); }
    // The end of a download that left rows it did not take, which no row held.
    static QPair<int, QVariant> notTaken(int rows, int stored)
    {
        // The text is written out here because it holds two numbers: first the rows that were not
        // taken, then those that were stored.
        return qMakePair(int(Cmd_sampleDownload),
                         QVariant(QVariantList{1018, QStringLiteral("下載完成：%1條數據未儲存，已儲存%2條。").arg(rows).arg(stored)}));
    }
    // The day of the fixture's clock, not of the machine, so a test behaves the same on whatever
    // date it is run.
    QDate today() const { return db->clock().now().date(); }
    // Read when called, so a test that moves the clock must keep an earlier stamp in a variable,
    // as resendsOverPages() does.
    QString nowStamp() const { return db->clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

    void useWlan0(bool present)
    {
        // The list is replaced before Common is reset, so that whatever Common reads afterwards
        // comes from the new interfaces. Without the reset, a value obtained under the previous
        // list could still be in use.
        interfaces.interfaces.clear();
        if (present)
            interfaces.interfaces << NetworkInterfaces::Interface{QStringLiteral("wlan0"), Mac, true, true, {}};
        TestAccess::reset<Common>();
    }
    // Inserts rows under their own keys.
    static void store(const QList<std::shared_ptr<SampleInfoModel>> &rows)
    {
        SampleInfoAccess access;
        for (const auto &m : rows)
            QVERIFY(access.insertModel(m.get()));
    }
    // Stores finished rows of one run and unfinished rows of a later run (keys 900 and up).
    void storeRows(int finished, int unfinished)
    {
        // The keys of unfinished rows are the day followed by 900 and up, far above the numbers
        // storeRun() hands out here. A test can therefore tell the two kinds apart by the first
        // digit after the date, as overlappingUploads() does.
        db->storeRun(finished);
        for (int i = 0; i < unfinished; ++i)
            QVERIFY(SampleInfoFixture::insert(today().toString(QStringLiteral("yyyyMMdd")) + QString::number(900 + i),
                                              today(), 0, QStringLiteral("U"), QTime(23, 0, 0)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The peer needs a listening port before any test runs, because init() writes that port
        // into the configuration the client connects by.
        peer = std::make_unique<HttpPeer>();
        QVERIFY(peer->port() > 0);
        TestAccess::setNetworkInterfaces(&interfaces);
    }
    void cleanupTestCase()
    {
        // The fake interfaces are a member of this object, so the global pointer to them is
        // cleared before the object goes away.
        peer.reset();
        TestAccess::setNetworkInterfaces(nullptr);
    }
    void init()
    {
        // Runs before each data row, so no case sees the rows of another. The database comes
        // first, the configuration next and the client after them, so that the client is built
        // with everything it may read in place.
        db = std::make_unique<SampleInfoFixture>();
        peer->reset();
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(peer->port()));
        // Must be the serial that the answer builders write: a reply carrying another serial is
        // treated as a failed one.
        SystemConfig::GetInstance()->setISN(Isn);
        useWlan0(true);
        http = std::make_unique<HttpFun>();
        // Attached before any command is sent, since some commands emit their event inside the
        // slot call itself.
        events = std::make_unique<QSignalSpy>(http.get(), &HttpFun::signal_sendHttpEvent);
    }
    void cleanup()
    {
        // Reverse order of init(): the spy leaves the client it watches, and the client goes
        // before the database it reads and stores rows in.
        events.reset();
        http.reset();
        db.reset();
    }

    // Paged uploads: pages of 16 with their "count", progress for 38 only, and 1012 at once when nothing is
    // selected.
    void pagedUpload_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("finished");
        QTest::addColumn<int>("unfinished");
        // The expected size of each request in order; an empty list means that the command must
        // end without sending anything.
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QList<int>>("progress");
        // The row names use the command numbers: 38 is the upload with progress that takes
        // finished rows, 53 the one that takes rows of either kind and reports its end only.
        const int all = Cmd_sampleUpload, part = Cmd_partSampleUpload;
        // Each answered page except the last reports the share of rows before that page. With 40
        // rows, page one gives 0 * 100 / 40 = 0, page two 16 * 100 / 40 = 40, and the answer to
        // page three gives the result instead.
        QTest::newRow("38 over 40") << all << 40 << 0 << QList<int>{16, 16, 8} << QList<int>{0, 40};
        // Exactly one full page: no empty second page follows, and with a single page there is no
        // progress event either.
        QTest::newRow("38 over 16") << all << 16 << 0 << QList<int>{16} << QList<int>{};
        QTest::newRow("38 over 17") << all << 17 << 0 << QList<int>{16, 1} << QList<int>{0};
        QTest::newRow("38 skips unfinished") << all << 3 << 2 << QList<int>{3} << QList<int>{};
        // Rows exist, but 38 selects none of them, so the outcome is the same as for an empty
        // table.
        QTest::newRow("38 only unfinished") << all << 0 << 3 << QList<int>{} << QList<int>{};
        QTest::newRow("53 over 40") << part << 40 << 0 << QList<int>{16, 16, 8} << QList<int>{};
        // Three finished and two unfinished rows travel together as one page of five.
        QTest::newRow("53 takes unfinished") << part << 3 << 2 << QList<int>{5} << QList<int>{};
        QTest::newRow("53 empty table") << part << 0 << 0 << QList<int>{} << QList<int>{};
    }
    void pagedUpload()
    {
        QFETCH(int, cmd);
        QFETCH(int, finished);
        QFETCH(int, unfinished);
        QFETCH(QList<int>, pages);
        QFETCH(QList<int>, progress);
        storeRows(finished, unfinished);
        // Three answers cover the longest case, 40 rows in pages of 16, 16 and 8.
        peer->answerJson(UploadPath, goodUpload(), 3);
        http->slot_sendHttpRequest(cmd, today());

        if (pages.isEmpty()) {
            // There is no wait before this comparison, so the 1012 event must be emitted before
            // the slot returns.
            QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(cmd, 1012)}));
            QCOMPARE(HttpFun::getPrompString(1012), QStringLiteral("數據庫沒有匹配到數據"));
            // No record is left, so nothing is or will be on the wire.
            QVERIFY(TestAccess::pending(*http).isEmpty());
            QCOMPARE(peer->requests().size(), 0);
            return;
        }
        // The progress events plus the one that ends the command.
        QVERIFY(waitEvents(progress.size() + 1));
        QList<QPair<int, QVariant>> expected;
        for (int p : progress)
            expected << progressEvent(Http_sampleUploadProgress, p);
        expected << result(cmd, 0);
        QCOMPARE(eventList(), expected);

        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), pages.size());
        // A set, so that a row sent on two pages counts once. Together with the page sizes checked
        // in the loop, its final size shows that no row was sent twice and none was left out.
        QSet<QString> keys;
        for (int i = 0; i < seen.size(); ++i) {
            QCOMPARE(seen[i].path, UploadPath);
            QCOMPARE(bodyOf(seen[i]).value(QStringLiteral("count")).toString(), QString::number(pages[i]));
            const QJsonArray samples = samplesOf(seen[i]);
            QCOMPARE(samples.size(), pages[i]);
            for (const QJsonValue &s : samples)
                keys << s.toObject().value(QStringLiteral("data_key")).toString();
        }
        QCOMPARE(keys.size(), cmd == Cmd_sampleUpload ? finished : finished + unfinished);
    }

    // Command 39 takes only a record handed over as a SampleInfoModel*, posts it alone without "count" and frees
    // it; anything else is logged and dropped.
    void singleUpload()
    {
        // The argument is a plain int, so there is no record to take; the command leaves an error
        // in the log, no pending work and no event.
        http->slot_sendHttpRequest(Cmd_singleSampleUpload, 7);
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("ERR:")));
        QVERIFY(TestAccess::pending(*http).isEmpty());

        peer->answerJson(UploadPath, goodUpload());
        // release() hands the record to the client, and the QPointer turns null when the object is
        // destroyed. That is how the test sees the client free it without touching the object
        // afterwards.
        QPointer<SampleInfoModel> copy = row(QStringLiteral("20240301001"), QStringLiteral("4"), 1, 30).release();
        http->slot_sendHttpRequest(Cmd_singleSampleUpload, QVariant::fromValue(copy.data()));
        QVERIFY(waitEvents(1));
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(Cmd_singleSampleUpload, 0)}));
        // The record may outlive the event by some turns of the event loop, so its end is waited
        // for and not checked at once.
        QVERIFY(QTest::qWaitFor([&] { return copy.isNull(); }, 5000));
        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), 1);
        QVERIFY(!bodyOf(seen[0]).contains(QStringLiteral("count")));
        QCOMPARE(samplesOf(seen[0]).size(), 1);
        QCOMPARE(samplesOf(seen[0])[0].toObject().value(QStringLiteral("data_key")).toString(),
                 QStringLiteral("20240301001"));
    }

    // The record form over the wire, after a round trip through the table.
    void recordForm_data()
    {
        QTest::addColumn<bool>("wlan0");
        QTest::newRow("with wlan0") << true;
        QTest::newRow("without wlan0") << false;
    }
    void recordForm()
    {
        QFETCH(bool, wlan0);
        // The client was already built by init() with wlan0 present. The address in the body must
        // therefore be the one found when the request is made, and an empty string when there is
        // no such interface.
        useWlan0(wlan0);
        auto a = row(QStringLiteral("20240301001"), QStringLiteral("3"), 1, 23.45);
        // Longer than six significant digits on purpose: the value must arrive as "2.34568e+06",
        // which pins down the number format of the curve points.
        a->m_data[0] = 2345678;
        a->m_sampleId = QStringLiteral("貓01\U0001F431");
        // A value of 2 in m_isDone must come out as "channel" "2", and the round 41 as "41" with
        // no decimals.
        auto b = row(QStringLiteral("20240301002"), QStringLiteral("11"), 2, 41);
        // An unfinished row: the upload still carries it, with "channel" "0".
        auto c = row(QStringLiteral("20240301003"), QStringLiteral("5"), 0, 0);
        store({std::move(a), std::move(b), std::move(c)});
        // Time moves on after the rows are stored, so "data_time" and "upload_time" match only
        // when they are taken at the upload, while "test_time" must keep the row's own date and
        // time.
        db->clock().advance(3723000);

        peer->answerJson(UploadPath, goodUpload());
        http->slot_sendHttpRequest(Cmd_partSampleUpload, QVariant());
        QVERIFY(waitEvents(1));
        const HttpPeer::Request r = peer->requests().value(0);
        // Read as unsigned, because a plain char may be signed and a byte of 0x80 or more would
        // then compare as a negative number.
        for (char ch : r.body)
            QVERIFY2(uchar(ch) < 0x80, "the body is plain ASCII");
        QVERIFY(r.body.endsWith("}\n"));
        // Raw strings: these look for the escape as written, a backslash, u and four lower-case
        // hex digits, and not for the character itself.
        QVERIFY(r.body.contains(R"(\u8c93)"));
        QVERIFY(r.body.contains(R"(\ud83d\udc31)"));

        const QJsonObject body = bodyOf(r);
        QCOMPARE(body.value(QStringLiteral("cmd")).toString(), QStringLiteral("upload_data"));
        QCOMPARE(body.value(QStringLiteral("data_type")).toString(), QStringLiteral("sample"));
        QCOMPARE(body.value(QStringLiteral("device_serial")).toString(), Isn);
        QCOMPARE(body.value(QStringLiteral("device_mac")).toString(), wlan0 ? Mac : QString());
        QCOMPARE(body.value(QStringLiteral("data_time")).toString(), nowStamp());
        QCOMPARE(body.value(QStringLiteral("count")).toString(), QStringLiteral("3"));

        // Rows are looked up by key, so the test does not depend on the order in which the upload
        // lists them.
        QMap<QString, QJsonObject> byKey;
        for (const QJsonValue &v : body.value(QStringLiteral("sample")).toArray()) {
            const QJsonObject o = v.toObject();
            // Nine named members plus 40 points of "data" and 40 of "fitting_data" make 89. A
            // member added to or dropped from the record form fails here even when nothing else
            // looks at it.
            QCOMPARE(o.size(), 89);
            // Each member must be a string, numbers included; this is also what the client demands
            // of a downloaded element.
            for (auto it = o.begin(); it != o.end(); ++it)
                QVERIFY2(it.value().isString(), qPrintable(it.key()));
            QCOMPARE(o.value(QStringLiteral("upload_time")).toString(), nowStamp());
            QCOMPARE(o.value(QStringLiteral("test_time")).toString(), QStringLiteral("2024-03-01 09:08:07"));
            byKey.insert(o.value(QStringLiteral("data_key")).toString(), o);
        }
        const QJsonObject fa = byKey.value(QStringLiteral("20240301001"));
        QCOMPARE(fa.value(QStringLiteral("sample_id")).toString(), QStringLiteral("貓01\U0001F431"));
        QCOMPARE(fa.value(QStringLiteral("data1")).toString(), QStringLiteral("2.34568e+06"));
        QCOMPARE(fa.value(QStringLiteral("data2")).toString(), QStringLiteral("1"));
        // "fitting_data4" is m_proData[3], which row() set to 3 / 2.0.
        QCOMPARE(fa.value(QStringLiteral("fitting_data4")).toString(), QStringLiteral("1.5"));
        QCOMPARE(fa.value(QStringLiteral("ct")).toString(), QStringLiteral("23.45"));
        QCOMPARE(fa.value(QStringLiteral("hole_num")).toString(), QStringLiteral("3"));
        QCOMPARE(fa.value(QStringLiteral("channel")).toString(), QStringLiteral("1"));
        QCOMPARE(fa.value(QStringLiteral("result")).toString(), QStringLiteral("1"));
        QCOMPARE(fa.value(QStringLiteral("test_type")).toString(), QStringLiteral("3"));
        const QJsonObject hex = byKey.value(QStringLiteral("20240301002"));
        QCOMPARE(hex.value(QStringLiteral("ct")).toString(), QStringLiteral("41"));
        QCOMPARE(hex.value(QStringLiteral("hole_num")).toString(), QStringLiteral("11"));
        QCOMPARE(hex.value(QStringLiteral("channel")).toString(), QStringLiteral("2"));
        QCOMPARE(byKey.value(QStringLiteral("20240301003")).value(QStringLiteral("channel")).toString(),
                 QStringLiteral("0"));
    }

    // Answer checks of an upload: three identical POSTs and then the code.
    void uploadAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("posts");
        // Puts the serial into the %1 of an answer, so that the serial check passes and the case
        // fails on the member it is about.
        const auto json = [](const char *t) { return QString::fromUtf8(t).arg(Isn).toUtf8(); };
        // Text that does not parse as JSON ends as 1003, after the first POST and two re-sends.
        QTest::newRow("HTML") << QByteArray("<html><body>502</body></html>") << 1003 << 3;
        // An "ack" that contains "cmd" has a code of its own, 1000.
        QTest::newRow("ack holds cmd") << QByteArray(R"({"ack":"bad cmd","result":"fail"})") << 1000 << 3;
        QTest::newRow("count missing") << json(R"({"ack":"upload_data","data_type":"sample","result":"success","device_serial":"%1"})") << 1004 << 3;
        // The right number in the wrong type: "count" must be a string, so 16 without quotes is
        // treated like a missing member.
        QTest::newRow("count a number") << json(R"({"ack":"upload_data","data_type":"sample","result":"success","device_serial":"%1","count":16})") << 1004 << 3;
        QTest::newRow("another serial") << QByteArray(R"({"ack":"upload_data","data_type":"sample","result":"success","device_serial":"99","count":"1"})") << 1001 << 3;
        QTest::newRow("no success") << json(R"({"ack":"upload_data","data_type":"sample","result":"failed","device_serial":"%1","count":"1"})") << 1001 << 3;
        // Valid JSON, but the top level is an array and has no members to check, hence 1004 and
        // not the 1003 of unreadable text.
        QTest::newRow("top-level array") << QByteArray(R"(["ack","upload_data"])") << 1004 << 3;
        // Accepted at the first POST: the expected texts need only be contained in the values, so
        // "SN2024000001-B" passes for the serial and "success!" for the result. A "count" of "0"
        // does no harm either.
        QTest::newRow("longer serial and ack") << json(R"({"ack":"x upload_data x","data_type":"samples","result":"success!","device_serial":"SN%1-B","count":"0"})") << 0 << 1;
    }
    void uploadAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(int, posts);
        peer->answerJson(UploadPath, answer, 3);
        // The client takes ownership of the released row, so the test keeps no pointer to it.
        http->slot_sendHttpRequest(Cmd_singleSampleUpload,
                                   QVariant::fromValue(row(QStringLiteral("20240301001"), QStringLiteral("0"), 1, 20).release()));
        QVERIFY(waitEvents(1));
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(Cmd_singleSampleUpload, code)}));
        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), posts);
        // A re-send must repeat the first request byte for byte, including the stamps inside it.
        for (const HttpPeer::Request &r : seen)
            QCOMPARE(r.body, seen.first().body);
    }

    // A re-sent page keeps its body and times, the next page is stamped anew, and the two re-sends serve the
    // whole upload.
    void resendsOverPages()
    {
        // Forty rows make three pages. The five answers queued below are bad, good, bad, good,
        // bad: page one and page two use one re-send each, and page three finds none left, so its
        // first bad answer ends the upload with 1001.
        storeRows(40, 0);
        const QByteArray bad = R"({"ack":"upload_data","data_type":"sample","result":"busy","device_serial":"x","count":"0"})";
        // The first answer is held back so that the clock can be moved while request one is still
        // open.
        peer->queue(UploadPath, {{"mode", "hold"}, {"body", QString::fromUtf8(bad)}});
        peer->answerJson(UploadPath, goodUpload());
        peer->answerJson(UploadPath, bad);
        peer->answerJson(UploadPath, goodUpload());
        peer->answerJson(UploadPath, bad);
        http->slot_sendHttpRequest(Cmd_sampleUpload, today());
        // The first request must have arrived before the stamp is read and the clock moved;
        // otherwise its body could carry the later time.
        QVERIFY(peer->waitForRequests(1));
        const QString firstStamp = nowStamp();
        db->clock().advance(5000);
        peer->release();
        QVERIFY(waitEvents(3));
        // The two pages that went through reported their progress before the third failed, and
        // those events stand.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{progressEvent(Http_sampleUploadProgress, 0),
                                                           progressEvent(Http_sampleUploadProgress, 40),
                                                           result(Cmd_sampleUpload, 1001)}));
        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[1].body, seen[0].body);
        QCOMPARE(seen[3].body, seen[2].body);
        QCOMPARE(bodyOf(seen[0]).value(QStringLiteral("data_time")).toString(), firstStamp);
        QCOMPARE(bodyOf(seen[2]).value(QStringLiteral("data_time")).toString(), nowStamp());
        // Without a real difference between the two stamps, the comparisons above could not tell a
        // kept time from a new one.
        QVERIFY(firstStamp != nowStamp());
        QCOMPARE(samplesOf(seen[2])[0].toObject().value(QStringLiteral("upload_time")).toString(), nowStamp());
        // The last request is the page of 8, sent once.
        QCOMPARE(bodyOf(seen[4]).value(QStringLiteral("count")).toString(), QStringLiteral("8"));
    }

    // A 53 while a 38 is paging: each sends its own rows and ends with its own event.
    void overlappingUploads()
    {
        // Twenty finished rows for 38, in pages of 16 and 4, and 23 rows in all for 53, in pages
        // of 16 and 7.
        storeRows(20, 3);
        peer->queue(UploadPath, {{"mode", "hold"}, {"body", QString::fromUtf8(goodUpload())}});
        peer->answerJson(UploadPath, goodUpload(), 3);
        http->slot_sendHttpRequest(Cmd_sampleUpload, today());
        // Makes sure that 38 has taken the held answer before 53 starts; otherwise 53 could be the
        // one left waiting.
        QVERIFY(peer->waitForRequests(1));
        http->slot_sendHttpRequest(Cmd_partSampleUpload, QVariant());
        // Command 53 runs to its end while 38 still waits for its first answer, so one open upload
        // does not block another.
        QVERIFY(waitEvents(1));
        QCOMPARE(eventList().value(0), result(Cmd_partSampleUpload, 0));
        peer->release();
        QVERIFY(waitEvents(3));
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(Cmd_partSampleUpload, 0),
                                                           progressEvent(Http_sampleUploadProgress, 0),
                                                           result(Cmd_sampleUpload, 0)}));
        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), 4);
        // Collects the distinct keys over the given requests, so that the pages of one command can
        // be checked as a whole.
        const auto keysOf = [&](QList<int> which) {
            QSet<QString> keys;
            for (int i : which)
                for (const QJsonValue &s : samplesOf(seen[i]))
                    keys << s.toObject().value(QStringLiteral("data_key")).toString();
            return keys;
        };
        // 38: requests 0 and 3 (16 + 4 finished rows); 53: requests 1 and 2 (16 + 7 rows of the three runs).
        QCOMPARE(samplesOf(seen[0]).size(), 16);
        QCOMPARE(samplesOf(seen[3]).size(), 4);
        QCOMPARE(samplesOf(seen[1]).size(), 16);
        QCOMPARE(samplesOf(seen[2]).size(), 7);
        const QSet<QString> finished = keysOf({0, 3});
        QCOMPARE(finished.size(), 20);
        // mid(8) drops the eight digits of the date. What is left starts with 9 for the unfinished
        // rows of storeRows(), and 38 must have sent none of those.
        for (const QString &k : finished)
            QVERIFY2(!k.mid(8).startsWith(QLatin1Char('9')), qPrintable(k));
        QCOMPARE(keysOf({1, 2}).size(), 23);
    }

    // The count request, its pages of 20 with progress, and the rows stored as mapped; empty pages store nothing.
    void download_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("rows") << false;
        QTest::newRow("empty pages") << true;
    }
    void download()
    {
        QFETCH(bool, empty);
        // A count of 45 asks for three pages, starting at 0, 20 and 40. The pages below hold one
        // row or none, which shows that the client steps by 20 whatever a page contained.
        peer->answerJson(CountPath, countAnswer(QStringLiteral("45")));
        peer->answerJson(PagePath, page(empty ? QJsonArray() : QJsonArray{element(QStringLiteral("20240105001"))}));
        peer->answerJson(PagePath, page(empty ? QJsonArray() : QJsonArray{element(QStringLiteral("20240105002"))}));
        peer->answerJson(PagePath, page(QJsonArray()));
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(3));
        // Progress follows the same rule as in an upload, rounded down: 0 * 100 / 45 = 0 after
        // page one and 20 * 100 / 45 = 44 after page two. The count answer itself brings no event,
        // and the end carries Cmd_sampleDownload although the command sent was
        // Cmd_sampleInfoDownload.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{progressEvent(Http_sampleDownloadProgress, 0),
                                                           progressEvent(Http_sampleDownloadProgress, 44),
                                                           result(Cmd_sampleDownload, 0)}));
        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].path, CountPath);
        // The whole body is compared as text. QJsonObject keeps its keys sorted, so the members
        // stand in alphabetical order, and a line feed closes the body.
        QCOMPARE(seen[0].body, QStringLiteral(R"({"cmd":"download_data","data_time":"2024-01-05","data_type":"sample_info","device_serial":"%1"})"
                                              "\n").arg(Isn).toUtf8());
        QCOMPARE(seen[1].body, QStringLiteral(R"({"cmd":"download_data","data_count":"20","data_time":"2024-01-05","data_type":"sample","device_serial":"%1","start_id":"0"})"
                                              "\n").arg(Isn).toUtf8());
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(seen[i].path, PagePath);
            QCOMPARE(bodyOf(seen[i]).value(QStringLiteral("start_id")).toString(), QString::number((i - 1) * 20));
        }
        QVERIFY(TestAccess::pending(*http).isEmpty());
        if (empty) {
            QVERIFY(SampleInfoFixture::storedKeys().isEmpty());
            return;
        }
        QCOMPARE(SampleInfoFixture::storedKeys(), (QStringList{"20240105001", "20240105002"}));
        SampleInfoAccess access;
        // The lookup returns the number of rows found and leaves them in the access object, which
        // must therefore stay alive while the row is read.
        QCOMPARE(access.findKeyModel(QStringLiteral("20240105001")), 1);
        const SampleInfoModel *m = access.m_modelLIst.value(0);
        QCOMPARE(m->m_panelType, 12);
        QCOMPARE(m->m_sampleId, QStringLiteral("貓-7"));
        // "hole_num" fills both curve ids.
        QCOMPARE(m->m_sbtId, QStringLiteral("9"));
        QCOMPARE(m->m_pieId, QStringLiteral("9"));
        QCOMPARE(int(m->m_isDone), 1);
        QCOMPARE(int(m->m_result), 0);
        QCOMPARE(m->m_date, QDate(2024, 1, 5));
        QCOMPARE(m->m_time, QTime(10, 0, 0, 0));
        QCOMPARE(m->m_ctValue, 23.45);
        QCOMPARE(m->m_data[0], 100.5);
        // 40 * 100.5, the last of the curve points, and below it 40 * 0.25 for the fitted ones.
        QCOMPARE(m->m_data[39], 4020.0);
        QCOMPARE(m->m_proData[39], 10.0);
        // The download has no member for these two fields, so they must stay empty.
        QVERIFY(m->m_patientId.isEmpty());
        QVERIFY(m->m_noteInfo.isEmpty());
    }

    // Elements of a one-page download: the existence test, the member checks before it, and "test_time".
    void downloadElements_data()
    {
        QTest::addColumn<QString>("storedKey");    // a finished row stored before, or empty
        QTest::addColumn<QJsonArray>("samples");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("keys");     // stored afterwards
        QTest::addColumn<QDate>("date");           // of the row "20240105001" when stored
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("notTaken");         // rows skipped that no row held: the end says how many
        const QString k1 = QStringLiteral("20240105001"), k2 = QStringLiteral("20240105002");
        // Each variant starts as a complete element with one member changed, so a refusal can be
        // due to that member alone.
        QJsonObject noUpload = element(k2);
        noUpload.remove(QStringLiteral("upload_time"));
        QJsonObject numberCt = element(k2);
        // The same value as in element(), but as a JSON number.
        numberCt.insert(QStringLiteral("ct"), 23.45);
        const QDate d(2024, 1, 5);
        const QTime t(10, 0, 0);
        // The held row is skipped, and because the table has it already, it does not count as not
        // taken: the download ends with plain success.
        QTest::newRow("stored key skipped") << k2 << QJsonArray{element(k1), element(k2)} << 0 << 1
                                            << QStringList{k1, k2} << d << t << 0;
        // The key is held, yet the missing member fails the page, so the members are checked
        // before the existence test. The first element was stored before the failure and stays;
        // the re-sent pages then find it held.
        QTest::newRow("missing member on a stored key") << k2 << QJsonArray{element(k1), noUpload} << 1003 << 3
                                                        << QStringList{k1, k2} << d << t << 0;
        QTest::newRow("member not a string") << QString() << QJsonArray{element(k1), numberCt} << 1003 << 3
                                             << QStringList{k1} << d << t << 0;
        // Date and time must be separated by exactly one space. A "T" or a second space fails the
        // whole page, which is asked for three times.
        QTest::newRow("T in test_time") << QString() << QJsonArray{element(k1, "2024-01-05T10:00:00")} << 1003 << 3
                                        << QStringList{} << QDate() << QTime() << 0;
        QTest::newRow("two spaces") << QString() << QJsonArray{element(k1, "2024-01-05  10:00:00")} << 1003 << 3
                                    << QStringList{} << QDate() << QTime() << 0;
        // The shape of the text is right, so the row is taken although the month does not exist.
        // The date is stored as invalid while the time keeps its value; the next case is the
        // reverse.
        QTest::newRow("month 13") << QString() << QJsonArray{element(k1, "2024-13-05 10:00:00")} << 0 << 1
                                  << QStringList{k1} << QDate() << t << 0;
        QTest::newRow("hour 25") << QString() << QJsonArray{element(k1, "2024-01-05 25:00:00")} << 0 << 1
                                 << QStringList{k1} << d << QTime() << 0;
        // Rows the instrument would never hold from a download are not taken, and the end says how many: under a
        // number of a day it numbers itself (the clock's day, 5 March 2024, or later), or of another shape than it
        // writes.
        QJsonObject wideId = element(k2), widestId = element(QStringLiteral("20240105003")),
                    wideCurve = element(QStringLiteral("20240105004")), noChannel = element(QStringLiteral("20240105005")),
                    noResult = element(QStringLiteral("20240105006"));
        // One byte more than an id may have, so this row is not taken.
        wideId.insert(QStringLiteral("sample_id"), QString(SampleInfoAccess::SampleIdBytes + 1, QLatin1Char('s')));
        // The limit counts bytes, not characters: this character takes three bytes in UTF-8, so a
        // third of the limit in characters still fits and the row is stored.
        widestId.insert(QStringLiteral("sample_id"), QString(SampleInfoAccess::SampleIdBytes / 3, QChar(0x8C93)));
        wideCurve.insert(QStringLiteral("hole_num"), QStringLiteral("100"));
        // Channels "1" and "2" mark finished rows and "0" a row without a result. "3" is none of
        // them, so the row is left out.
        noChannel.insert(QStringLiteral("channel"), QStringLiteral("3"));
        // A row of channel 0 is no result, but its shape is valid and it is stored.
        noResult.insert(QStringLiteral("channel"), QStringLiteral("0"));
        // The clock's day and the day after are refused, the day before is accepted even with
        // number 999: two rows not taken, two stored.
        QTest::newRow("keys of a day the instrument numbers")
            << QString()
            << QJsonArray{element(QStringLiteral("20240305001")), element(QStringLiteral("20240306999")), element(k1),
                          element(QStringLiteral("20240304999"))}
            << 1018 << 1 << QStringList{k1, QStringLiteral("20240304999")} << d << t << 2;
        // Four rows are left out: the key with a letter at its end, the id that is too long, curve
        // "100" and channel "3". The other three are stored, and a page with such rows is not
        // asked for again.
        QTest::newRow("rows of other shapes than the instrument writes")
            << QString()
            << QJsonArray{element(QStringLiteral("20240105001x")), wideId, wideCurve, noChannel, widestId, noResult,
                          element(k1)}
            << 1018 << 1 << QStringList{k1, QStringLiteral("20240105003"), QStringLiteral("20240105006")} << d << t << 4;
        // An entry of "sample" that is no object fails the page like a missing member does, so it
        // is re-sent twice and ends as 1003.
        QTest::newRow("numbers in sample") << QString() << QJsonArray{1, 2} << 1003 << 3 << QStringList{} << QDate() << QTime() << 0;
        QTest::newRow("null in sample") << QString() << QJsonArray{QJsonValue()} << 1003 << 3 << QStringList{} << QDate() << QTime() << 0;
    }
    void downloadElements()
    {
        QFETCH(QString, storedKey);
        QFETCH(QJsonArray, samples);
        QFETCH(int, code);
        QFETCH(int, pages);
        QFETCH(QStringList, keys);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, notTaken);
        // The stored row gets its own date and sample id, so that a replaced row could be told
        // from a skipped one.
        if (!storedKey.isEmpty())
            QVERIFY(SampleInfoFixture::insert(storedKey, QDate(2020, 2, 2), 1, QStringLiteral("before")));
        peer->answerJson(CountPath, countAnswer(QStringLiteral("1")));
        peer->answerJson(PagePath, page(samples), 3);
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(1));
        // The fetched variable notTaken hides the member function of the same name, hence this->.
        // In the cases that end with 1018 the table started empty, so the number of keys is also
        // the number of rows stored.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{
                                  code == 1018 ? this->notTaken(notTaken, int(keys.size()))
                                               : result(Cmd_sampleDownload, code)}));
        // One request for the count, the rest for the page and its re-sends.
        QCOMPARE(peer->requests().size(), 1 + pages);
        QCOMPARE(SampleInfoFixture::storedKeys(), keys);
        if (!storedKey.isEmpty())
            QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT SampleId FROM SampleInfoTable WHERE Key = ?"),
                                               {storedKey}).toString(),
                     QStringLiteral("before"));
        if (keys.contains(QStringLiteral("20240105001"))) {
            SampleInfoAccess access;
            QCOMPARE(access.findKeyModel(QStringLiteral("20240105001")), 1);
            QCOMPARE(access.m_modelLIst.value(0)->m_date, date);
            QCOMPARE(access.m_modelLIst.value(0)->m_time, time);
        }
    }

    // A server that sends back rows under the day's own numbers, finished ones, as many as the day has: the download
    // takes none of them, so the day keeps its numbers for the instrument, and says how many it did not take (the
    // morning's own rows, held already, are not among them); the run that follows stores all of its rows without
    // removing one of the morning's results.
    void downloadLeavesTheDaysNumbers()
    {
        // These rows take the numbers 001 to 016 of the clock's day, the first ones of the range
        // that the server sends back below.
        db->storeRun(16);
        const QStringList morning = SampleInfoFixture::storedKeys();
        QCOMPARE(morning.size(), 16);
        const QString day = today().toString(QStringLiteral("yyyyMMdd"));
        QJsonArray samples;
        for (int i = 1; i <= SampleInfoAccess::DayMax; ++i) {
            QJsonObject e = element(day + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                    today().toString(QStringLiteral("yyyy-MM-dd 08:00:00")));
            // Channels 1 and 2 alternate, so each downloaded row is a finished one and none could
            // be passed over as a row without a result.
            e.insert(QStringLiteral("channel"), i % 2 ? QStringLiteral("1") : QStringLiteral("2"));
            samples << e;
        }
        // The count asks for a single page, and the page then holds far more rows than announced.
        // The client goes through all of them.
        peer->answerJson(CountPath, countAnswer(QStringLiteral("20")));
        peer->answerJson(PagePath, page(samples));
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, today().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(waitEvents(1));
        // The 16 rows held already are not counted, so the number not taken is DayMax - 16 and the
        // number stored is 0.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{notTaken(SampleInfoAccess::DayMax - 16, 0)}));
        QCOMPARE(SampleInfoFixture::storedKeys(), morning);
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("sample download: %1 rows of the page skipped")
                                              .arg(SampleInfoAccess::DayMax - 16)));

        // The second run goes on at 017 and ends at 032. Had the download filled the day, there
        // would be no free number for it.
        db->storeRun(16);
        const QStringList after = SampleInfoFixture::storedKeys();
        QCOMPARE(after.size(), 32);
        for (const QString &key : morning)
            QVERIFY2(after.contains(key), qPrintable(key));
        QCOMPARE(after.last(), day + QStringLiteral("032"));
    }

    // "下載成功" only when every row was stored or held already: rows not taken (the instrument's own uploads of
    // today fetched back after its table was emptied, rows of another shape), on any page, are counted once each,
    // a page asked for again included, and the end says how many, and how many were stored.
    void downloadSaysWhatItDidNotTake_data()
    {
        QTest::addColumn<int>("ownOfToday");  // today's own rows the page holds (their keys the day's first numbers)
        QTest::addColumn<int>("held");        // of them, held by the table
        QTest::addColumn<bool>("otherShape"); // one more page: a row of another shape and a row of the day before
        QTest::addColumn<bool>("askedAgain"); // the first page answered first with an element cut short
        QTest::addColumn<int>("notTakenRows"); // 0: "下載成功"
        QTest::addColumn<int>("stored");
        // The table is empty, so the 16 keys of today are held by no row and each one counts as
        // not taken.
        QTest::newRow("today's own uploads, every row skipped") << 16 << 0 << false << false << 16 << 0;
        QTest::newRow("today's own uploads, all held") << 16 << 16 << false << false << 0 << 0;
        // Six of the 16 rows of today are not held, and the second page adds one with a curve that
        // is too wide, which makes 7. The January row of that page is the one stored.
        QTest::newRow("some held, over two pages") << 16 << 10 << true << false << 7 << 1;
        // The first answer carries the same 16 rows before its incomplete element, and they come
        // again in the next answer. The total must be 16, not 32.
        QTest::newRow("a page asked for again") << 16 << 0 << false << true << 16 << 0;
        // The first page is empty here; the second gives one row that is not taken and one that is
        // stored.
        QTest::newRow("rows stored and held only") << 0 << 0 << true << false << 1 << 1;
    }
    void downloadSaysWhatItDidNotTake()
    {
        QFETCH(int, ownOfToday);
        QFETCH(int, held);
        QFETCH(bool, otherShape);
        QFETCH(bool, askedAgain);
        QFETCH(int, notTakenRows);
        QFETCH(int, stored);
        const QString day = today().toString(QStringLiteral("yyyyMMdd"));
        // The return type is written out so that the lambda yields a real QString. Where + on
        // strings builds a lazy expression, a deduced type would refer to temporaries that are
        // gone after the return.
        const auto ownKey = [&](int i) -> QString { return day + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); };
        for (int i = 1; i <= held; ++i)
            QVERIFY(SampleInfoFixture::insert(ownKey(i), today(), 1, QStringLiteral("own")));
        QJsonArray first, second;
        for (int i = 1; i <= ownOfToday; ++i)
            first << element(ownKey(i), nowStamp());
        if (otherShape) {
            QJsonObject wide = element(downloadKey(2));
            wide.insert(QStringLiteral("hole_num"), QStringLiteral("100"));
            second << wide << element(downloadKey(1));
        }
        const int pages = otherShape ? 2 : 1;
        // At 20 rows a page, 40 makes two pages and 20 makes one.
        peer->answerJson(CountPath, countAnswer(QString::number(pages == 2 ? 40 : 20)));
        if (askedAgain) {
            // Appends a copy of the last element without "ct", so the failure comes after the 16
            // complete rows. This needs a first page that is not empty, which holds for the case
            // that sets askedAgain.
            QJsonArray cut = first;
            QJsonObject last = cut.last().toObject();
            last.remove(QStringLiteral("ct"));
            cut.append(last);
            peer->answerJson(PagePath, page(cut));
        }
        peer->answerJson(PagePath, page(first));
        if (pages == 2)
            peer->answerJson(PagePath, page(second));
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, today().toString(QStringLiteral("yyyy-MM-dd")));
        // With one page there is just the end; with two, the progress event of the first page
        // comes before it.
        QVERIFY(waitEvents(pages));
        const auto end = notTakenRows > 0 ? notTaken(notTakenRows, stored) : result(Cmd_sampleDownload, 0);
        QCOMPARE(eventList().last(), end);
        QCOMPARE(peer->requests().size(), 1 + pages + (askedAgain ? 1 : 0));
        // Downloaded rows carry another sample id, so this count drops if a held row was replaced.
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE SampleId = 'own'")).toInt(),
                 held);
        QCOMPARE(SampleInfoFixture::storedKeys().size(), held + stored);
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // A past day's rows downloaded (the instrument's own uploads of that day and more, as many as the day has
    // numbers), then the clock back to that day (the date screen, a time server's answer), and a run: no result
    // goes to make room for it. Rows that are no results make room; when none is left, the run's rows are not
    // stored (the run says so) and every result of the day stays, the instrument's own first.
    void aPastDayDownloadedThenTheClockBack_data()
    {
        QTest::addColumn<int>("noResults"); // downloaded rows of channel 0 among the day's
        QTest::newRow("every row a result") << 0;
        QTest::newRow("five rows that are no results") << 5;
    }
    void aPastDayDownloadedThenTheClockBack()
    {
        QFETCH(int, noResults);
        const QDateTime then = db->clock().now();
        const QString day = then.date().toString(QStringLiteral("yyyyMMdd"));
        db->storeRun(16, QStringLiteral("OWN"));
        // A snapshot of key, state and ct for each row of the run, compared again at the end to
        // show that none of them was changed, renumbered or removed.
        const QVariantList own = SampleInfoFixture::column(
            QStringLiteral("SELECT Key || ' ' || isDone || ' ' || ctvalue FROM SampleInfoTable ORDER BY Key"));
        QCOMPARE(own.size(), 16);

        // The next day, the server sends back the day's rows: the own ones are held, the rest stored.
        db->clock().setNow(then.addDays(1));
        QJsonArray samples;
        for (int i = 1; i <= SampleInfoAccess::DayMax; ++i) {
            QJsonObject e = element(day + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                    then.toString(QStringLiteral("yyyy-MM-dd 08:00:00")));
            // The last noResults rows of the day get channel 0, the others 1 and 2 in turn. With
            // noResults at 5, these are the numbers above DayMax - 5, well clear of the 16 own
            // rows.
            e.insert(QStringLiteral("channel"), i > SampleInfoAccess::DayMax - noResults ? QStringLiteral("0")
                                                : i % 2                                 ? QStringLiteral("1")
                                                                                        : QStringLiteral("2"));
            samples << e;
        }
        peer->answerJson(CountPath, countAnswer(QStringLiteral("20")));
        peer->answerJson(PagePath, page(samples));
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, then.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(waitEvents(1));
        // Each row was either held or stored, so the end is plain success and the day has no free
        // number left.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(Cmd_sampleDownload, 0)}));
        QCOMPARE(SampleInfoFixture::storedKeys().size(), SampleInfoAccess::DayMax);
        const int results = SampleInfoAccess::DayMax - noResults;
        // rowCount() leaves out the rows of channel 0, so it is smaller than the number of keys in
        // the table by noResults.
        QCOMPARE(SampleInfoAccess::rowCount(), results);

        // The clock back to that day, and a run of 16 stored as the run stores it.
        db->clock().setNow(then.addSecs(3600));
        SampleInfoAccess run;
        QStringList keys;
        for (int curve = 0; curve < 16; ++curve) {
            auto m = SampleInfoFixture::result(QStringLiteral("RUN"), curve, curve < 8 ? 1 : 2);
            // addModel() picks the key itself and returns false when it stores nothing, so just
            // the keys of stored rows are collected.
            if (run.addModel(m.get()))
                keys << m->m_key;
        }
        // Each row without a result makes room for one row of the run: with five of them, five
        // rows are stored and eleven refused; with none, all 16 are refused.
        QCOMPARE(keys.size(), noResults);
        if (noResults < 16)
            QVERIFY(SampleInfoFixture::logged(QStringLiteral("no number of the date %1 is free").arg(day)));
        // Every own result as it was, and every downloaded result.
        QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT Key || ' ' || isDone || ' ' || ctvalue FROM "
                                                          "SampleInfoTable WHERE SampleId = 'OWN' ORDER BY Key")),
                 own);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE isDone != 0 "
                                                          "AND SampleId != 'RUN'")).toInt(),
                 results);
        // The rows of the run are results and took the places of rows that were not. The count of
        // results grows by noResults, while the number of keys stays at DayMax.
        QCOMPARE(SampleInfoAccess::rowCount(), results + noResults);
        QCOMPARE(SampleInfoFixture::storedKeys().size(), SampleInfoAccess::DayMax);
    }

    // A key held by a row with channel 0 is found by the existence test like any other: the element is skipped and
    // the row stays as it was.
    void unfinishedKeyNotReplaced()
    {
        // The stored row is unfinished and the element sent under its key is a finished one, so
        // the case shows that even a result does not replace a row already held.
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240105001"), QDate(2020, 2, 2), 0, QStringLiteral("before")));
        peer->answerJson(CountPath, countAnswer(QStringLiteral("1")));
        peer->answerJson(PagePath, page(QJsonArray{element(QStringLiteral("20240105001"))}));
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(1));
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(Cmd_sampleDownload, 0)}));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT SampleId FROM SampleInfoTable")).toString(),
                 QStringLiteral("before"));
    }

    // A row the store refuses ends the download at once as failed, not asked for again: the notice says how many
    // rows were stored, the log why that row was not, and every row stored before it stays.
    void downloadStoreRefused()
    {
        // Rows of today are in the table beforehand, so the final comparison also shows that the
        // failed download removed none of them.
        db->storeRun(16);
        QStringList expected = SampleInfoFixture::storedKeys();
        // The trigger makes the database itself refuse one key, number 23, the third row of the
        // second page. The 20 rows of page one and two of page two are therefore stored, 22 in
        // all.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON SampleInfoTable WHEN NEW.Key = '20240105023' "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test store'); END")));
        QJsonArray first, second;
        for (int i = 1; i <= 25; ++i)
            (i <= 20 ? first : second) << element(downloadKey(i));
        for (int i = 1; i <= 22; ++i)
            expected << downloadKey(i);
        // The rows of today and the January keys were appended in another order than storedKeys()
        // returns them.
        expected.sort();
        peer->answerJson(CountPath, countAnswer(QStringLiteral("45")));
        peer->answerJson(PagePath, page(first));
        // Queued three times so that a re-send would be answered as well. It would then show in
        // the number of requests, which must be three: the count and two pages.
        peer->answerJson(PagePath, page(second), 3);
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(2));
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{
                                  progressEvent(Http_sampleDownloadProgress, 0),
                                  qMakePair(int(Cmd_sampleDownload),
                                            QVariant(QVariantList{1016, QStringLiteral("下載失敗：數據無法儲存，已儲存22條。")}))}));
        QCOMPARE(peer->requests().size(), 3);
        QCOMPARE(SampleInfoFixture::storedKeys(), expected);
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("refused by the test store")));
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // A server that announces two thousand million samples: the download stores no more than the instrument keeps,
    // counting every row the table holds, results or not, and then ends with its notice; no row of the instrument
    // goes to make room. At the cap a new row ends a download at once, while rows already held are skipped as ever.
    void downloadStopsAtTheCap()
    {
        // Leaves room for exactly 25 rows below the cap.
        const int held = SampleInfoAccess::ModelMax - 25;
        // 1,000 rows that are no result among the instrument's own, all in one statement.
        QVERIFY(SampleInfoFixture::exec(
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                           "INSERT INTO SampleInfoTable (Key, isDone, date) "
                           "SELECT printf('2023%07d', x), CASE WHEN x <= 1000 THEN 0 ELSE 1 END, '2023-06-01' FROM n")
                .arg(held)));
        // The rows came in through plain SQL and not through the access class, so its row count is
        // reset before the download relies on it.
        SampleInfoAccess::resetRowCount();
        QJsonArray first, second;
        for (int i = 1; i <= 40; ++i)
            (i <= 20 ? first : second) << element(downloadKey(i));
        // Still within the range of an int, unlike the count "4294967295" in countAnswers(), which
        // is taken as nothing to fetch.
        peer->answerJson(CountPath, countAnswer(QStringLiteral("2000000000")));
        peer->answerJson(PagePath, page(first));
        peer->answerJson(PagePath, page(second), 3);
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(2));
        const auto full = [](int stored) {
            return qMakePair(int(Cmd_sampleDownload),
                             QVariant(QVariantList{1017, QStringLiteral("下載失敗：儀器最多保存50000條數據，已儲存%1條。").arg(stored)}));
        };
        // Page one stores 20 rows and page two another 5. The 26th finds the table full and ends
        // the download without a re-send.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{progressEvent(Http_sampleDownloadProgress, 0), full(25)}));
        QCOMPARE(peer->requests().size(), 3);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).toInt(),
                 SampleInfoAccess::ModelMax);
        // No row present before the download was removed to make room, and that includes the 1,000
        // that are no results.
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE Key LIKE '2023%'"))
                     .toInt(),
                 held);
        QVERIFY(SampleInfoFixture::storedKeys().contains(downloadKey(25)));
        QVERIFY(!SampleInfoFixture::storedKeys().contains(downloadKey(26)));

        events->clear();
        // Forgets the seen requests and unused answers of the first download. The server address
        // is not set again, so the peer must go on listening on the same port.
        peer->reset();
        peer->answerJson(CountPath, countAnswer(QStringLiteral("2")));
        // The first key is held and skipped; the second is new, meets the cap and ends the
        // download with no row stored.
        peer->answerJson(PagePath, page(QJsonArray{element(downloadKey(1)), element(downloadKey(26))}), 3);
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(1));
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{full(0)}));
        QCOMPARE(peer->requests().size(), 2);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).toInt(),
                 SampleInfoAccess::ModelMax);
    }

    // Count answers: nothing to fetch ends at once with 1011; a bad answer is re-sent and ends as event 40.
    void countAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("requests");
        QTest::newRow("0") << countAnswer(QStringLiteral("0")) << 1011 << 1;
        // Text that is no number counts as zero, and so ends at once like "0", without a re-send.
        QTest::newRow("x") << countAnswer(QStringLiteral("x")) << 1011 << 1;
        QTest::newRow("-1") << countAnswer(QStringLiteral("-1")) << 1011 << 1;
        // Beyond the range of an int the conversion fails, so this too is nothing to fetch and not
        // a huge number of pages.
        QTest::newRow("beyond int") << countAnswer(QStringLiteral("4294967295")) << 1011 << 1;
        // The type is checked before the value: a count without quotes is a bad answer and is
        // asked for again.
        QTest::newRow("JSON number") << countAnswer(45) << 1004 << 3;
        QTest::newRow("not JSON") << QByteArray("<html>gateway</html>") << 1003 << 3;
        QTest::newRow("ack holds cmd") << QByteArray(R"({"ack":"cmd?","result":"","sample_info":{"count":"3"}})") << 1000 << 3;
        QTest::newRow("another serial") << QByteArray(R"({"ack":"download_data","device_serial":"1","data_type":"sample_info","sample_info":{"count":"3"}})") << 1001 << 3;
        QTest::newRow("sample_info an array")
            << QStringLiteral(R"({"ack":"download_data","device_serial":"%1","data_type":"sample_info","sample_info":[{"count":"3"}]})").arg(Isn).toUtf8()
            << 1004 << 3;
    }
    void countAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(int, requests);
        peer->answerJson(CountPath, answer, 3);
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        QVERIFY(waitEvents(1));
        // A download that fails at the count ends under the command number that was sent. Once
        // pages are fetched, the end is reported as Cmd_sampleDownload.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{result(Cmd_sampleInfoDownload, code)}));
        QCOMPARE(peer->requests().size(), requests);
        // A failed or empty count must not lead to any page request.
        for (const HttpPeer::Request &r : peer->requests())
            QCOMPARE(r.path, CountPath);
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // Page answers that fail: re-sent as the same page, with two re-sends for the whole download.
    void pageFailures_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("starts");
        // An empty page is a good answer and moves the download on, so the cases need no rows.
        const QByteArray ok = page(QJsonArray());
        const QByteArray html = "<html>portal</html>";
        // This answer ends a page with 1004, while a count answer with another serial ends with
        // 1001.
        const QByteArray other = R"({"ack":"download_data","data_type":"sample","device_serial":"9","sample":[]})";
        // Page one uses up both re-sends, so the single bad answer on page three ends the download
        // with that answer's code. The starts show that a re-send repeats its page and does not go
        // back to the beginning.
        QTest::newRow("two on page 1, one on page 3") << QList<QByteArray>{html, other, ok, ok, other} << 1004
                                                      << QStringList{"0", "0", "0", "20", "40"};
        QTest::newRow("not JSON three times") << QList<QByteArray>{html, html, html} << 1003 << QStringList{"0", "0", "0"};
        QTest::newRow("ack holds cmd") << QList<QByteArray>{R"({"ack":"cmd","result":"x"})", ok, ok, ok} << 0
                                       << QStringList{"0", "0", "20", "40"};
        // 3 << 20 is 3,145,728 characters, below the limit, so the answer is read in full. It
        // fails because its entry is a string and not an object; that costs one re-send, and the
        // download then completes.
        QTest::newRow("3 MB page") << QList<QByteArray>{page(QJsonArray{QString(3 << 20, QLatin1Char('x'))}), ok, ok, ok}
                                   << 0 << QStringList{"0", "0", "20", "40"};
        // Past the 4 MiB an answer may hold: ended at once, not asked for again.
        QTest::newRow("5 MB page") << QList<QByteArray>{page(QJsonArray{QString(5 << 20, QLatin1Char('x'))}), ok, ok, ok}
                                   << 1005 << QStringList{"0"};
    }
    void pageFailures()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(int, code);
        QFETCH(QStringList, starts);
        peer->answerJson(CountPath, countAnswer(QStringLiteral("45")));
        for (const QByteArray &a : answers)
            peer->answerJson(PagePath, a);
        http->slot_sendHttpRequest(Cmd_sampleInfoDownload, QStringLiteral("2024-01-05"));
        // The number of progress events differs from case to case, so the wait is for the end
        // event itself and not for a count of events.
        QVERIFY(QTest::qWaitFor([&] {
            for (const auto &e : eventList())
                if (e.first == Cmd_sampleDownload)
                    return true;
            return false;
        }, 30000));
        QCOMPARE(eventList().last(), result(Cmd_sampleDownload, code));
        QStringList seen;
        // Skips the count request, so the list holds the start of each page request in order.
        for (const HttpPeer::Request &r : peer->requests().mid(1))
            seen << bodyOf(r).value(QStringLiteral("start_id")).toString();
        QCOMPARE(seen, starts);
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }
};

// The class uses Q_OBJECT inside a source file, so its generated moc code is included below, where
// the class is already defined.
VETPCR_TEST_MAIN(TestHttpSamples)
#include "tst_httpsamples.moc"
