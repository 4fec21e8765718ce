/*
 * Checks the HTTP client's commands from request to final event: what goes out, which answers
 * count as success, when a failed attempt is sent again, and which code and text end the request.
 * A case queues answers on the peer, calls the client's slot and waits for the signal the spy
 * records; then it compares the event, the requests the peer saw and the captured debug lines.
 * Answers must be queued before the command is sent. Two kinds of time are in play: waits for
 * sockets use real time, while the client's time-outs move when a case advances the test clock.
 */
#include "TestAccess.h"
#include "TestEnv.h"

#include "HttpPeer.h"
#include "core/SystemConfig.h"
#include "network/HttpFun.h"
#include "core/CommandEventTypes.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {
// The message handler is a plain function and can hold no state, so the lines live in this one
// list, which init() empties before each case and each data row.
QStringList &captured()
{
    static QStringList lines;
    return lines;
}
// Keeps the text alone, whatever the message's level, so debug lines and warnings are counted
// alike.
void capture(QtMsgType, const QMessageLogContext &, const QString &msg) { captured() << msg; }
// Counts captured lines by how they begin, so a case can count attempts or drops without fixing
// the rest of the line.
int linesStartingWith(const QString &start)
{
    int n = 0;
    for (const QString &line : std::as_const(captured()))
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

// The text of code 0 in full, and the start of most failure texts; a prompt equal to it therefore
// names no particular failure.
const QString Prefix = QStringLiteral("網絡錯誤：");
const QString Isn = QStringLiteral("2024000001");
const QString PingPath = QStringLiteral("/operation/ping");
const QString ClearPath = QStringLiteral("/sample/sample_delete");

// Knows two commands: whatever is not a ping goes to the clear path, so a table using it must keep
// to commands 42 and 49.
QString pathOf(int cmd) { return cmd == Cmd_pingServer ? PingPath : ClearPath; }

// The serial has to be the one init() sets as the instrument's own, or the client's check fails
// with 1001.
QByteArray goodPing() { return QStringLiteral(R"({"ack":"ping","device_serial":"%1"})").arg(Isn).toUtf8(); }
} // namespace

// The HTTP client against a real HTTP server on 127.0.0.1 (Python's, no Qt code on the other side). The client
// lives on the test's thread here; its 60 s per attempt runs on the test clock and is stepped, never waited.
class TestHttpFun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Lives from initTestCase() to cleanupTestCase(), while the other three members are made anew
    // for each case.
    std::unique_ptr<HttpPeer> peer;
    std::unique_ptr<HttpFun> http;
    // Watches the client below it in lifetime: made after the client and released before it.
    std::unique_ptr<QSignalSpy> events;

    void useServer(const QString &ip, const QString &port) { SystemConfig::GetInstance()->setServerAddress(ip, port); }
    // Returns as soon as at least count events are there, so a surplus event passes here; cases
    // that need an exact number compare events->size() as well. The 20 s are real time, not the
    // test clock's.
    bool waitEvents(int count) { return QTest::qWaitFor([&] { return events->size() >= count; }, 20000); }
    // An event carries the command as its first argument and a list of code and text as its
    // second. The index must be below events->size(), so wait for the event first.
    QVariantList eventAt(int i, int *cmd = nullptr) const
    {
        if (cmd)
            *cmd = events->at(i).at(0).toInt();
        return events->at(i).at(1).toList();
    }
    // Lists the commands still in flight, in the order the client holds them; a command sent twice
    // appears twice.
    QList<int> pendingCommands() const
    {
        QList<int> cmds;
        for (const HttpFun::Request &r : TestAccess::pending(*http))
            cmds << r.cmd;
        return cmds;
    }

private Q_SLOTS:
    // One server for all cases (starting Python takes a while on a busy machine); each case resets it.
    void initTestCase()
    {
        peer = std::make_unique<HttpPeer>();
        // Without a port there is no server to talk to, and a failure here makes Qt Test skip the
        // cases instead of letting each run into its time-out.
        QVERIFY(peer->port() > 0);
    }
    void cleanupTestCase() { peer.reset(); }
    // The order matters: the environment comes first because the client is built inside it, and
    // address and serial are set before any command can be sent. Capturing starts last, so lines
    // written during the set-up are not counted.
    void init()
    {
        env = std::make_unique<TestEnv>();
        peer->reset();
        useServer(QStringLiteral("127.0.0.1"), QString::number(peer->port()));
        SystemConfig::GetInstance()->setISN(Isn);
        http = std::make_unique<HttpFun>();
        events = std::make_unique<QSignalSpy>(http.get(), &HttpFun::signal_sendHttpEvent);
        captured().clear();
        qInstallMessageHandler(capture);
    }
    // Undoes init() backwards: the handler goes first, so tear-down messages are not captured,
    // then the spy, the client it watches, and last the environment with the clock the client's
    // time-outs run on.
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        events.reset();
        http.reset();
        env.reset();
    }

    // One POST with the compact body and the headers the server expects; success carries the prefix alone.
    void pingAnswered()
    {
        peer->answerJson(PingPath, goodPing());
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(waitEvents(1));
        int cmd = 0;
        QCOMPARE(eventAt(0, &cmd), (QVariantList{0, Prefix}));
        QCOMPARE(cmd, int(Cmd_pingServer));

        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), 1);
        const HttpPeer::Request &r = seen.first();
        // The closing newline is part of the body and counts towards Content-Length: with the
        // serial 2024000001 the body has 44 bytes, 43 for the object and 1 for the newline.
        const QByteArray body = QStringLiteral("{\"cmd\":\"ping\",\"device_serial\":\"%1\"}\n").arg(Isn).toUtf8();
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.path, PingPath);
        QCOMPARE(r.body, body);
        QCOMPARE(r.header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
        QCOMPARE(r.header(QStringLiteral("Accept")), QStringLiteral("*/*"));
        QCOMPARE(r.header(QStringLiteral("Connection")), QStringLiteral("keep-alive"));
        QCOMPARE(r.header(QStringLiteral("Content-Length")), QString::number(body.size()));
        // With a value of its own in this header, Qt does not ask for compression and unpack the
        // answer itself, so the bytes read can be compared with the announced length.
        QCOMPARE(r.header(QStringLiteral("Accept-Encoding")), QStringLiteral("identity"));
        QVERIFY(TestAccess::pending(*http).isEmpty());

        // The program keeps no record of the commands it takes: one would grow for as long as it runs.
        TestAccess::recordHttpRequests(false);
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(waitEvents(2));
        TestAccess::recordHttpRequests(true);
        // Two commands were sent but one is on record: the first, taken while recording was on.
        // Recording is switched back on before this check, since a failing comparison leaves the
        // function at once and later cases read the record.
        QCOMPARE(TestAccess::received(*http).size(), 1);
    }

    // In the program the client lives in "m_httpThread": the command is taken there and the event leaves from
    // there.
    void runsInItsThread()
    {
        peer->answerJson(PingPath, goodPing());
        QThread thread;
        thread.setObjectName(QStringLiteral("m_httpThread"));
        // Made without a parent, because Qt refuses to move an object that has one to another
        // thread.
        HttpFun *client = new HttpFun;
        client->moveToThread(&thread);
        // Both values are written in the client's thread and read in the test's, hence the
        // atomics. The start values, null and -1, cannot be taken for a result.
        std::atomic<QThread *> emittedOn{nullptr};
        std::atomic<int> code{-1};
        // A direct connection runs the lambda in whichever thread emits, which is what is being
        // measured; a queued one would report the receiver's thread instead. The code is stored
        // before the thread, because the wait below ends on the thread and the code must be there
        // by then.
        connect(client, &HttpFun::signal_sendHttpEvent, client, [&](int, QVariant value) {
            code = value.toList().value(0).toInt();
            emittedOn = QThread::currentThread();
        }, Qt::DirectConnection);
        thread.start();
        // Queued, so the slot runs in the event loop of the client's new thread and not here.
        QMetaObject::invokeMethod(client, "slot_sendHttpRequest", Qt::QueuedConnection, Q_ARG(int, Cmd_pingServer),
                                  Q_ARG(QVariant, QVariant()));
        QVERIFY(QTest::qWaitFor([&] { return emittedOn.load() != nullptr; }, 20000));
        QCOMPARE(emittedOn.load(), &thread);
        QCOMPARE(code.load(), 0);
        QCOMPARE(TestAccess::received(*client).value(0).thread, &thread);
        // The client is deleted in the thread it lives in, where its timers and sockets belong.
        // The call blocks until that is done and needs a running event loop, so it must come
        // before quit().
        QMetaObject::invokeMethod(client, [client] { delete client; }, Qt::BlockingQueuedConnection);
        thread.quit();
        QVERIFY(thread.wait(10000));
    }

    // Answers of 42 and 49: a failed check is sent again with the same body and ends on the third answer.
    void answerChecks_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("posts");
        // Puts the instrument's serial in place of %1; rows that want a foreign serial, or none,
        // give their bytes directly.
        const auto json = [](const char *text) { return QString::fromUtf8(text).arg(Isn).toUtf8(); };
        const int ping = Cmd_pingServer, clear = Cmd_clearServerSample;
        // Neither value equals what is expected, each merely contains it: "pong ping" holds "ping"
        // and "SN 2024000001 ok" holds the serial. That is enough for success after one request.
        QTest::newRow("42 contains, case kept") << ping << json(R"({"ack":"pong ping","device_serial":"SN %1 ok"})") << 0 << 1;
        QTest::newRow("42 other instrument") << ping << QByteArray(R"({"ack":"ping","device_serial":"9999999999"})") << 1001 << 3;
        QTest::newRow("42 ack in capitals") << ping << json(R"({"ack":"PING","device_serial":"%1"})") << 1001 << 3;
        // The ack contains "ping" and the serial fits, yet the code is 1000: the test for a
        // command the server did not recognise goes ahead of the ping's own checks.
        QTest::newRow("42 server cmd error first") << ping << json(R"({"ack":"ping cmd","result":"x","device_serial":"%1"})") << 1000 << 3;
        QTest::newRow("42 ack not a string") << ping << json(R"({"ack":1,"device_serial":"%1"})") << 1004 << 3;
        QTest::newRow("42 serial missing") << ping << QByteArray(R"({"ack":"ping"})") << 1004 << 3;
        QTest::newRow("42 not JSON") << ping << QByteArray("<html>portal</html>") << 0 << 1;
        QTest::newRow("49 success") << clear << json(R"({"ack":"clear_data","device_serial":"%1","data_type":"sample","result":"success"})") << 0 << 1;
        // The same order holds for 49: a result of "success" does not outweigh the ack.
        QTest::newRow("49 server cmd error first") << clear << QByteArray(R"({"ack":"bad cmd","result":"success"})") << 1000 << 3;
        QTest::newRow("49 result without success") << clear << json(R"({"ack":"clear_data","device_serial":"%1","data_type":"sample","result":"failed"})") << 1002 << 3;
        QTest::newRow("49 other instrument") << clear << QByteArray(R"({"ack":"clear_data","device_serial":"1","data_type":"sample","result":"success"})") << 1002 << 3;
        QTest::newRow("49 result missing") << clear << json(R"({"ack":"clear_data","device_serial":"%1","data_type":"sample"})") << 1004 << 3;
        // The array contains the word "success", but a value of the wrong type counts like a
        // missing one: 1004, not 1002.
        QTest::newRow("49 result not a string") << clear << json(R"({"ack":"clear_data","device_serial":"%1","data_type":"sample","result":["success"]})") << 1004 << 3;
        QTest::newRow("49 not JSON") << clear << QByteArray("<html>portal</html>") << 1003 << 3;
    }
    void answerChecks()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(int, posts);
        // Three copies, one for each attempt the client may make; a row that succeeds uses up just
        // the first.
        peer->answerJson(pathOf(cmd), answer, 3);
        http->slot_sendHttpRequest(cmd, QVariant());
        QVERIFY(waitEvents(1));
        int eventCmd = 0;
        // The text is compared with the client's own table, so this shows that code and text
        // belong together; the wording is pinned in promptStrings().
        QCOMPARE(eventAt(0, &eventCmd), (QVariantList{code, HttpFun::getPrompString(code)}));
        QCOMPARE(eventCmd, cmd);
        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), posts);
        for (const HttpPeer::Request &r : seen)
            QCOMPARE(r.body, seen.first().body);
        // The failed attempts before the last leave no event of their own.
        QCOMPARE(events->size(), 1);
    }

    // Answers are read as UTF-8: a byte-order mark ahead of the JSON is dropped and bytes that are no UTF-8 stand
    // for a replacement character, so neither makes a sound answer unreadable.
    void answerReadAsUtf8_data()
    {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray bom = "\xEF\xBB\xBF";
        const QByteArray sound = QStringLiteral(R"({"ack":"clear_data","device_serial":"%1","data_type":"sample","result":"success"})")
                                     .arg(Isn).toUtf8();
        QByteArray notUtf8 = sound;
        // Neither byte can stand here in UTF-8: FF occurs nowhere in it, and C3 opens a two-byte
        // character that the closing quote cannot complete. The data type then reads as "sample"
        // with replacement characters behind it, which the check still accepts.
        notUtf8.replace("\"sample\"", "\"sample\xFF\xC3\"");
        QTest::newRow("byte-order mark") << bom + sound;
        QTest::newRow("bytes that are no UTF-8") << notUtf8;
        QTest::newRow("both") << bom + notUtf8;
    }
    void answerReadAsUtf8()
    {
        QFETCH(QByteArray, answer);
        peer->stream(ClearPath, {answer});   // raw bytes: a text answer would be decoded on its way to the peer
        http->slot_sendHttpRequest(Cmd_clearServerSample, QVariant());
        QVERIFY(peer->waitForRequests(1));
        peer->next();
        QVERIFY(waitEvents(1));
        QCOMPARE(eventAt(0).at(0).toInt(), 0);
        // One request shows the answer was taken at the first attempt and not after a re-send.
        QCOMPARE(peer->requests().size(), 1);
    }

    // A server that never answers: three sends 60 s apart, 1006 at 180 s; answers released after that reach
    // nothing.
    void heldAnswersTimeOut()
    {
        peer->queue(PingPath, {{"mode", "hold"}, {"body", QString::fromUtf8(goodPing())}, {"times", 3}});
        const qint64 start = env->clock().monotonicMs();
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(peer->waitForRequests(attempt));
            // Steps to 1 ms short of the limit and then over it, so the attempt is shown to last
            // exactly 60000 ms. The wait for the request comes first, since the clock may move
            // only once that attempt is under way.
            env->clock().advance(59999);
            QCOMPARE(events->size(), 0);
            env->clock().advance(1);
        }
        // Checked without waiting: the last time-out emits its event while the clock is being
        // advanced.
        QCOMPARE(events->size(), 1);
        QCOMPARE(eventAt(0), (QVariantList{1006, HttpFun::getPrompString(1006)}));
        QCOMPARE(HttpFun::getPrompString(1006), Prefix + QStringLiteral("儀器請求伺服器超時"));
        QCOMPARE(env->clock().monotonicMs() - start, 180000);
        QCOMPARE(peer->requests().size(), 3);

        // Lets the three late answers go and then sends a fresh ping. Had a late one still reached
        // the client, there would be more than the two events counted at the end.
        peer->release();
        peer->answerJson(PingPath, goodPing());
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(waitEvents(2));
        QCOMPARE(eventAt(1), (QVariantList{0, Prefix}));
        QCOMPARE(events->size(), 2);
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // A refused connection: three quick attempts, no time passing, then the reply's own code.
    void refusedConnection()
    {
        HeldPort closed(HeldPort::Closed);
        useServer(QStringLiteral("127.0.0.1"), QString::number(closed.port()));
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(waitEvents(1));
        // Code 1 is Qt's own number for a refused connection, passed on unchanged instead of being
        // turned into one of the client's codes from 1000 up.
        QCOMPARE(eventAt(0), (QVariantList{1, QVariant(QStringLiteral("網絡錯誤：伺服器異常"))}));
        QCOMPARE(linesStartingWith(QStringLiteral("错误")), 3);
        // The clock still stands at 0, so the re-sends follow at once and wait for no timer.
        QCOMPARE(env->clock().monotonicMs(), 0);
    }

    // An address setting with a colon of its own: no host, a Qt network error, three attempts, that code with
    // its group's text.
    void addressWithColon()
    {
        useServer(QStringLiteral("127.0.0.1:%1").arg(peer->port()), QStringLiteral("80"));
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(waitEvents(1));
        const int code = eventAt(0).at(0).toInt();
        // Accepts the whole range of Qt's connection, proxy, content and protocol errors, so the
        // case does not depend on which one Qt picks for such an address.
        QVERIFY2(code >= 1 && code <= 399, qPrintable(QString::number(code)));
        QCOMPARE(eventAt(0).at(1).toString(), HttpFun::getPrompString(code));
        // Rules out codes such as 100 or 300, which lie in the range but have the bare prefix as
        // their text.
        QVERIFY(eventAt(0).at(1).toString() != Prefix);
        QCOMPARE(linesStartingWith(QStringLiteral("错误")), 3);
        QCOMPARE(peer->requests().size(), 0);
    }

    // The length check: an answer without Content-Length fails it unless it is empty.
    void lengthCheck_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("posts");
        // The body is sound, so 1005 can come from the length check alone. Both ways of sending
        // leave out Content-Length and mark the end by the last chunk or by closing the
        // connection.
        QTest::newRow("chunked") << int(Cmd_pingServer) << "chunked" << goodPing() << 1005 << 3;
        QTest::newRow("close-delimited") << int(Cmd_pingServer) << "close" << goodPing() << 1005 << 3;
        QTest::newRow("empty 42 without header") << int(Cmd_pingServer) << "close" << QByteArray() << 0 << 1;
        // The empty answer passes the length check here too; 1003 comes from the next step, which
        // finds no JSON in it.
        QTest::newRow("empty 49 without header") << int(Cmd_clearServerSample) << "close" << QByteArray() << 1003 << 3;
    }
    void lengthCheck()
    {
        QFETCH(int, cmd);
        QFETCH(QString, mode);
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(int, posts);
        peer->queue(pathOf(cmd), {{"mode", mode}, {"body", QString::fromUtf8(answer)}, {"times", 3}});
        http->slot_sendHttpRequest(cmd, QVariant());
        QVERIFY(waitEvents(1));
        QCOMPARE(eventAt(0).at(0).toInt(), code);
        QCOMPARE(peer->requests().size(), posts);
    }

    // Time-outs, length failures and failed checks draw on one counter: the third failure of any kind is final.
    void oneCounterForEveryFailure()
    {
        // Queued in the order the attempts meet them: the first gets no answer in time, the second
        // fails the length check, the third carries a foreign serial.
        peer->queue(PingPath, {{"mode", "hold"}, {"body", QString::fromUtf8(goodPing())}});
        peer->queue(PingPath, {{"mode", "chunked"}, {"body", QString::fromUtf8(goodPing())}});
        peer->answerJson(PingPath, R"({"ack":"ping","device_serial":"other"})");
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(peer->waitForRequests(1));
        env->clock().advance(60000);
        QVERIFY(waitEvents(1));
        // The event has the code of the last failure, 1001, and not the 1006 or 1005 of the
        // attempts before it. With a counter for each kind, a fourth request would have followed.
        QCOMPARE(eventAt(0).at(0).toInt(), 1001);
        QCOMPARE(peer->requests().size(), 3);
        peer->release();
    }

    // Requests run side by side, each with its own event.
    void twoPingsInFlight()
    {
        peer->queue(PingPath, {{"mode", "hold"}, {"body", QString::fromUtf8(goodPing())}, {"times", 2}});
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(peer->waitForRequests(2));
        // Two equal commands stay two entries; the second neither replaces the first nor waits for
        // it.
        QCOMPARE(pendingCommands(), (QList<int>{Cmd_pingServer, Cmd_pingServer}));
        peer->release();
        QVERIFY(waitEvents(2));
        QCOMPARE(eventAt(0), (QVariantList{0, Prefix}));
        QCOMPARE(eventAt(1), (QVariantList{0, Prefix}));
    }

    // Command 48 drops every pending request but single-sample uploads, silently and with their timers; the
    // upload goes on and reports. With nothing pending it only logs.
    void dropPending()
    {
        // Nothing has been sent yet: the call leaves its one log line and no line for a dropped
        // request.
        http->slot_sendHttpRequest(Cmd_StopCurrRequest, 0);
        QCOMPARE(linesStartingWith(QStringLiteral("deleteAllTimelinessHttpRequestRes")), 1);
        QCOMPARE(linesStartingWith(QStringLiteral("delete type ")), 0);

        const QString uploaded = QStringLiteral(R"({"ack":"upload_data","data_type":"sample","result":"success","device_serial":"%1","count":"1"})").arg(Isn);
        peer->queue(PingPath, {{"mode", "hold"}, {"body", QString::fromUtf8(goodPing())}, {"times", 2}});
        peer->queue(ClearPath, {{"mode", "hold"}, {"body", "{}"}});
        peer->queue(QStringLiteral("/sample/sample_upload"), {{"mode", "hold"}, {"body", uploaded}});
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        http->slot_sendHttpRequest(Cmd_singleSampleUpload, QVariant::fromValue(new SampleInfoModel));
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        http->slot_sendHttpRequest(Cmd_clearServerSample, QVariant());
        // All four must have reached the server first, so that the drop meets requests truly in
        // flight.
        QVERIFY(peer->waitForRequests(4));
        captured().clear();
        http->slot_sendHttpRequest(Cmd_StopCurrRequest, 0);
        QCOMPARE(pendingCommands(), QList<int>{Cmd_singleSampleUpload});
        QCOMPARE(linesStartingWith(QStringLiteral("deleteAllTimelinessHttpRequestRes")), 1);
        // Two pings and one clear are dropped; the upload, sent between them, leaves no such line.
        QCOMPARE(linesStartingWith(QStringLiteral("delete type ")), 3);

        peer->release();
        QVERIFY(waitEvents(1));
        int cmd = 0;
        QCOMPARE(eventAt(0, &cmd), (QVariantList{0, Prefix}));
        QCOMPARE(cmd, int(Cmd_singleSampleUpload));
        // Longer than the 180000 ms that three attempts can take, so a timer left over from a
        // dropped request would have re-sent it or reported it by now.
        env->clock().advance(200000);
        peer->answerJson(PingPath, goodPing());
        http->slot_sendHttpRequest(Cmd_pingServer, QVariant());
        QVERIFY(waitEvents(2));
        QCOMPARE(events->size(), 2);
        // The four requests from before the drop and the one ping after it: nothing dropped was
        // sent again.
        QCOMPARE(peer->requests().size(), 5);
    }

    void promptStrings_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The return type is spelled out because, with Qt's string builder switched on, the sum
        // would be an unevaluated expression holding a reference to the temporary string.
        const auto after = [](const char *t) -> QString { return Prefix + QString::fromUtf8(t); };
        QTest::newRow("0") << 0 << Prefix;
        QTest::newRow("1") << 1 << after("伺服器異常");
        QTest::newRow("7") << 7 << after("伺服器異常");
        QTest::newRow("99") << 99 << after("未知錯誤");
        // The round hundreds belong to no group: 100 and 300 give the bare prefix, while 105 and
        // 199, or 302 and 399, share their group's text.
        QTest::newRow("100") << 100 << Prefix;
        QTest::newRow("105") << 105 << after("代理錯誤");
        QTest::newRow("199") << 199 << after("代理錯誤");
        QTest::newRow("205") << 205 << after("報文數據錯誤");
        QTest::newRow("299") << 299 << after("報文數據錯誤");
        QTest::newRow("300") << 300 << Prefix;
        QTest::newRow("302") << 302 << after("協議錯誤");
        QTest::newRow("399") << 399 << after("協議錯誤");
        QTest::newRow("401 server error") << 401 << Prefix;
        QTest::newRow("1000") << 1000 << after("伺服器無法識別請求命令");
        QTest::newRow("1001") << 1001 << after("伺服器校驗數據長度失敗");
        QTest::newRow("1002") << 1002 << after("清除服務器數據失敗");
        QTest::newRow("1003") << 1003 << after("儀器解析json數據失敗");
        QTest::newRow("1004") << 1004 << after("儀器接受到錯誤的返回結果");
        QTest::newRow("1005") << 1005 << after("儀器校驗數據長度失敗");
        QTest::newRow("1006") << 1006 << after("儀器請求伺服器超時");
        QTest::newRow("1007") << 1007 << after("下載出錯，正在重試...");
        QTest::newRow("1008") << 1008 << after("校驗下載文件長度錯誤");
        QTest::newRow("1009") << 1009 << after("下載文件校驗md5錯誤");
        QTest::newRow("1010") << 1010 << after("不存在版本更新");
        // 1011, 1012 and 1014 are messages in their own right and come without the prefix.
        QTest::newRow("1011") << 1011 << QStringLiteral("伺服器沒有匹配到數據");
        QTest::newRow("1012") << 1012 << QStringLiteral("數據庫沒有匹配到數據");
        // Codes without a row, such as 1013 and 1015, fall back to the bare prefix.
        QTest::newRow("1013") << 1013 << Prefix;
        QTest::newRow("1014") << 1014 << QStringLiteral("軟件是最新版本！");
        QTest::newRow("1015") << 1015 << Prefix;
    }
    void promptStrings()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(HttpFun::getPrompString(code), text);
        // Only codes with a row of their own leave a debug line.
        QCOMPARE(captured().isEmpty(), text == Prefix);
    }

    // Answers meant to break the reader: each ends in exactly one event.
    void hostileAnswers_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("posts");
        const int ping = Cmd_pingServer, clear = Cmd_clearServerSample;
        // Nested past the bound of any answer: refused before the reader sees it, as an answer past its bytes is.
        QTest::newRow("100000 [ to 42") << ping << "[" << 100000 << 1005 << 1;
        QTest::newRow("100000 [ to 49") << clear << "[" << 100000 << 1005 << 1;
        // Sound JSON without an object at the top: the parser takes it, so the code is 1004 and
        // not the 1003 of text that is no JSON.
        QTest::newRow("top-level array") << ping << R"(["ack","ping"])" << 1 << 1004 << 3;
        QTest::newRow("top-level string") << clear << R"("clear_data")" << 1 << 1004 << 3;
        // The word "ping" sits one level down; an ack that is not itself a string is refused for
        // its type before its content counts.
        QTest::newRow("ack as object") << ping << QStringLiteral(R"({"ack":{"cmd":"ping"},"result":"x","device_serial":"%1"})").arg(Isn) << 1 << 1004 << 3;
        // The padding is 1 << 20, or 1048576, characters long, so size by itself does not make a
        // sound answer fail. Both values go in with one arg() call, which does not search the
        // inserted text for further place markers.
        QTest::newRow("1 MB answer") << ping
                                     << QStringLiteral(R"({"ack":"ping","device_serial":"%1","pad":"%2"})")
                                            .arg(Isn, QString(1 << 20, QLatin1Char('x')))
                                     << 1 << 0 << 1;
    }
    void hostileAnswers()
    {
        QFETCH(int, cmd);
        QFETCH(QString, body);
        QFETCH(int, repeat);
        QFETCH(int, code);
        QFETCH(int, posts);
        // The peer gets a short text and a repeat count, so the 100000 brackets need not be
        // spelled out in the table.
        peer->queue(pathOf(cmd), {{"body", body}, {"repeat", repeat}, {"times", 3}});
        http->slot_sendHttpRequest(cmd, QVariant());
        QVERIFY(waitEvents(1));
        QCOMPARE(eventAt(0).at(0).toInt(), code);
        QCOMPARE(peer->requests().size(), posts);
        QCOMPARE(events->size(), 1);
    }
};

// A Q_OBJECT class defined in a source file needs its generated .moc included after the class, or
// its meta-object is missing at link time.
VETPCR_TEST_MAIN(TestHttpFun)
#include "tst_httpfun.moc"
