#include "TestAccess.h"
#include "TestEnv.h"

#include "HostileServer.h"
#include "HttpPeer.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "network/HttpFun.h"
#include "network/HttpTransport.h"
#include "network/ServerJson.h"
#include "network/UpgradeInfo.h"
#include "platform/FileSystemStats.h"
#include "core/CommandEventTypes.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
QStringList &captured()
{
    static QStringList lines;
    return lines;
}
void capture(QtMsgType, const QMessageLogContext &, const QString &msg) { captured() << msg; }

const QString Isn = QStringLiteral("2024000001");
const qint64 JsonBound = 4 * 1024 * 1024;
const qint64 Spare = 64 * 1024 * 1024;

QString pathOf(int cmd)
{
    switch (cmd) {
    case Cmd_pingServer: return QStringLiteral("/operation/ping");
    case Cmd_getUpgradePackageInfo: return QStringLiteral("/package/version");
    case Cmd_clearServerSample: return QStringLiteral("/sample/sample_delete");
    case Cmd_sampleInfoDownload: return QStringLiteral("/sample/download_num");
    case Cmd_sampleDownload: return QStringLiteral("/sample/download_sample");
    default: return QStringLiteral("/package/download");
    }
}

// A sound answer of the command, which its handler takes: success, or for the sample count "no samples".
QByteArray soundAnswer(int cmd)
{
    QString json;
    switch (cmd) {
    case Cmd_pingServer:
        json = QStringLiteral(R"({"ack":"ping","device_serial":"%1"})");
        break;
    case Cmd_getUpgradePackageInfo:
        json = QStringLiteral(R"({"ack":"download_data","data_type":"upgrade_package_info","device_serial":"%1",)"
                              R"("upgrade_package_info":{"version":"V9.9.9.9","md5":"00","project":"JU87_ZX_YT",)"
                              R"("property":"1","file_path":"/p","file_size":"10","upload_time":"t",)"
                              R"("create_user_id":"1"}})");
        break;
    case Cmd_clearServerSample:
        json = QStringLiteral(R"({"ack":"clear_data","device_serial":"%1","data_type":"sample","result":"success"})");
        break;
    case Cmd_sampleDownload:
        json = QStringLiteral(R"({"ack":"download_data","data_type":"sample","device_serial":"%1","sample":[]})");
        break;
    default:
        json = QStringLiteral(R"({"ack":"download_data","device_serial":"%1","data_type":"sample_info",)"
                              R"("sample_info":{"count":"0"}})");
        break;
    }
    return json.arg(Isn).toUtf8();
}
int soundCode(int cmd) { return cmd == Cmd_sampleInfoDownload ? 1011 : 0; }

// The answer padded with blanks (which JSON allows) to exactly size bytes.
QByteArray padded(int cmd, qint64 size)
{
    QByteArray body = soundAnswer(cmd);
    body.append(QByteArray(size - body.size(), ' '));
    return body;
}
// A sound answer of the command with one more member, "w", an array of as many pieces as make the answer's values
// (counted as the client counts them) the number given, or the next above it that the pieces make.
QByteArray withValues(int cmd, qint64 values, const QByteArray &piece = "0")
{
    QByteArray head = soundAnswer(cmd);
    head.chop(1);
    head += ",\"w\":[";
    const qint64 one = ServerJson::extentOf(head + piece + "]}").values;
    const qint64 each = ServerJson::extentOf(head + piece + "," + piece + "]}").values - one;
    QByteArray body = head;
    for (qint64 i = 0, n = (values - one + each - 1) / each + 1; i < n; ++i)
        body += (i ? "," : "") + piece;
    return body + "]}";
}

// A sound answer of the command whose member "w" holds arrays nested as deep as makes the answer's depth the one
// given.
QByteArray nested(int cmd, int depth)
{
    QByteArray body = soundAnswer(cmd);
    body.chop(1);
    return body + ",\"w\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// A sound ping answer with one more member, "w", of as many pieces as fit in just under 4 MiB.
QByteArray widePing(const QByteArray &open, const QByteArray &piece, const QByteArray &close)
{
    QByteArray body = soundAnswer(Cmd_pingServer);
    body.chop(1);
    body += ",\"w\":" + open;
    const qint64 room = JsonBound - 64 - body.size() - close.size() - 1;
    body.reserve(JsonBound);
    for (qint64 i = 0, n = (room + 1) / (piece.size() + 1); i < n; ++i)
        body += (i ? "," : "") + piece;
    return body + close + "}";
}

// A sound ping answer whose member "w" is an object of the given number of the shortest distinct keys.
QByteArray pingWithKeys(int keys)
{
    QByteArray letters;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"' && c != '\\')
            letters += c;
    QByteArray body = soundAnswer(Cmd_pingServer);
    body.chop(1);
    body += ",\"w\":{";
    body.reserve(JsonBound);
    for (int i = 0; i < keys; ++i) {
        QByteArray key;
        for (int n = i;; n = n / int(letters.size()) - 1) {
            key.prepend(letters.at(n % letters.size()));
            if (n < letters.size())
                break;
        }
        body += (i ? ",\"" : "\"") + key + "\":0";
    }
    return body + "}}";
}

// A sound page of the sample download with the samples of one day, each as the server sends it.
QByteArray pageOfSamples(int samples)
{
    QByteArray body = QStringLiteral(R"({"ack":"download_data","data_type":"sample","device_serial":"%1",)"
                                     R"("result":"success","sample":[)").arg(Isn).toUtf8();
    for (int s = 0; s < samples; ++s) {
        QByteArray one = QStringLiteral(R"({"data_key":"20240105%1","test_type":"12","ct":"23.45",)"
                                        R"("sample_id":"S%2","hole_num":"%3","channel":"1","result":"0",)"
                                        R"("test_time":"2024-01-05 10:00:00","upload_time":"2024-01-05 11:00:00")")
                             .arg(s + 1, 3, 10, QLatin1Char('0')).arg(s).arg(s % 16).toUtf8();
        for (int i = 1; i <= 40; ++i)
            one += QStringLiteral(R"(,"data%1":"%2.25","fitting_data%1":"%2.125")").arg(i).arg(1000 + 37 * i).toUtf8();
        body += (s ? "," : "") + one + "}";
    }
    return body + "]}";
}
} // namespace

// Answers that try to flood or steer the HTTP client, from a real HTTP server on 127.0.0.1: answers just under and
// just over the bound of each kind of request, with and without their length announced, and redirects.
class TestHttpBounds : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<HttpPeer> peer;
    std::unique_ptr<HttpFun> http;
    std::unique_ptr<QSignalSpy> events;

    QVariantList resultOf(int cmd) const
    {
        for (const QList<QVariant> &e : std::as_const(*events))
            if (e.at(0).toInt() == cmd)
                return e.at(1).toList();
        return {};
    }
    int seen(const QString &path)
    {
        int n = 0;
        for (const HttpPeer::Request &r : peer->requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // The client's own attempts, from the address line it writes for each.
    static int sent(const QString &path)
    {
        int n = 0;
        for (const QString &line : std::as_const(captured()))
            n += line.startsWith(QLatin1String("QUrl(")) && line.contains(path) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        peer = std::make_unique<HttpPeer>();
        QVERIFY(peer->port() > 0);
    }
    void cleanupTestCase() { peer.reset(); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        peer->reset();
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(peer->port()));
        SystemConfig::GetInstance()->setISN(Isn);
        http = std::make_unique<HttpFun>();
        events = std::make_unique<QSignalSpy>(http.get(), &HttpFun::signal_sendHttpEvent);
        captured().clear();
        qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        TestAccess::setFileSystemQuery({});
        events.reset();
        http.reset();
        env.reset();
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<qint64>("size");       // the answer's bytes; -1: a redirect
        QTest::addColumn<bool>("announced");    // with Content-Length (otherwise the connection's end tells it)
        QTest::addColumn<QString>("fileSize");  // the package record's size (command 46)
        QTest::addColumn<qint64>("room");       // free bytes of the app dir; -1: the host's own
        QTest::addColumn<qint64>("bound");      // the bound named when the answer passes it; -1: none
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("requests");

        for (int cmd : {int(Cmd_pingServer), int(Cmd_getUpgradePackageInfo), int(Cmd_clearServerSample),
                        int(Cmd_sampleInfoDownload)}) {
            const auto row = [cmd](const char *what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(cmd).arg(QLatin1String(what))));
            };
            *row("4 MiB") << cmd << JsonBound << true << "" << qint64(-1) << qint64(-1) << soundCode(cmd) << 1;
            *row("4 MiB + 1, announced") << cmd << JsonBound + 1 << true << "" << qint64(-1) << JsonBound << 1005 << 1;
            *row("4 MiB + 1, not announced") << cmd << JsonBound + 1 << false << "" << qint64(-1) << JsonBound << 1005
                                             << 1;
            // Reported as Qt reports an answer whose status it does not expect; re-sent like any failed attempt.
            *row("redirect") << cmd << qint64(-1) << true << "" << qint64(-1) << qint64(-1)
                             << int(QNetworkReply::ProtocolFailure) << 3;
        }
        const int get = Cmd_DownloadOtaFile;
        QTest::newRow("46: the record's size") << get << qint64(1000) << true << "1000" << qint64(-1) << qint64(-1)
                                               << 0 << 1;
        QTest::newRow("46: 1 over the record's size, announced") << get << qint64(1001) << true << "1000"
                                                                 << qint64(-1) << qint64(1000) << 1005 << 1;
        QTest::newRow("46: 1 over the record's size, not announced") << get << qint64(1001) << false << "1000"
                                                                     << qint64(-1) << qint64(1000) << 1005 << 1;
        // The record's size is larger than the room left: what fits is taken, and fails the size check at the end.
        QTest::newRow("46: the room less 64 MiB") << get << qint64(1000) << false << "5000" << Spare + 1000
                                                  << qint64(-1) << 1008 << 1;
        QTest::newRow("46: 1 over the room less 64 MiB") << get << qint64(1001) << false << "5000" << Spare + 1000
                                                         << qint64(1000) << 1005 << 1;
        QTest::newRow("46: no size, 1 over the room") << get << qint64(1001) << true << "" << Spare + 1000
                                                      << qint64(1000) << 1005 << 1;
        QTest::newRow("46: no room at all") << get << qint64(1) << true << "1000" << Spare << qint64(0) << 1005 << 1;
        QTest::newRow("46: redirect") << get << qint64(-1) << true << "1000" << qint64(-1) << qint64(-1)
                                      << int(QNetworkReply::ProtocolFailure) << 3;
    }

    void hostileAnswers()
    {
        QFETCH(int, cmd);
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(QString, fileSize);
        QFETCH(qint64, room);
        QFETCH(qint64, bound);
        QFETCH(int, code);
        QFETCH(int, requests);
        const QString path = pathOf(cmd);
        const QString elsewhere = QStringLiteral("/elsewhere");

        QByteArray body;
        if (size >= 0)
            body = cmd == Cmd_DownloadOtaFile ? QByteArray(int(size), 'p') : padded(cmd, size);
        if (cmd == Cmd_DownloadOtaFile) {
            const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex());
            UpgradeInfo::GetInstance()->setUpdatePackageInfo(0, {"V9.9.9.9", md5, "JU87_ZX_YT", "1", "/p", fileSize,
                                                                 "t", "1"});
        }
        if (room >= 0)
            TestAccess::setFileSystemQuery([room](const QString &, FileSystemStats &out) {
                out.blockSize = 1;
                out.blocks = quint64(room) * 2;
                out.blocksAvailable = quint64(room);
                return true;
            });

        if (size < 0) {
            const QString target = QStringLiteral("http://127.0.0.1:%1%2").arg(peer->port()).arg(elsewhere);
            peer->queue(path, {{"status", 302}, {"headers", QJsonObject{{"Location", target}}}, {"times", 3}});
            peer->answerJson(elsewhere, soundAnswer(cmd), 3);
        } else {
            peer->queue(path, {{"body", QString::fromLatin1(body)}, {"mode", announced ? "normal" : "close"}});
        }

        http->slot_sendHttpRequest(cmd, QVariant());
        QVERIFY(QTest::qWaitFor([&] { return !resultOf(cmd).isEmpty(); }, 60000));
        QCOMPARE(resultOf(cmd), (QVariantList{code, HttpFun::getPrompString(code)}));
        // A failure tells what failed, never the bare prefix.
        if (code != 0)
            QVERIFY(HttpFun::getPrompString(code) != HttpFun::getPrompString(0));
        QCOMPARE(sent(path), requests);
        // Qt itself sends a request once more when the server closes the connection before Qt has taken the
        // answer's first bytes (seen under emulation on a busy host): the server may see more than were sent.
        QVERIFY2(seen(path) >= requests, qPrintable(QString::number(seen(path))));
        QCOMPARE(seen(elsewhere), 0);
        QVERIFY(TestAccess::pending(*http).isEmpty());

        const QString boundLine = QStringLiteral("past its bound of %1 bytes").arg(bound);
        QCOMPARE(captured().filter(QStringLiteral("past its bound")).size(), bound >= 0 ? 1 : 0);
        QCOMPARE(captured().filter(boundLine).size(), bound >= 0 ? 1 : 0);
        // However long the answer, a debug line shows its first 512 bytes at most.
        for (const QString &line : std::as_const(captured()))
            QVERIFY2(line.size() < 1024, qPrintable(line.left(200)));
        if (cmd == Cmd_DownloadOtaFile)
            QCOMPARE(QFileInfo::exists(env->app(QStringLiteral("update.tar"))), code == 0);
    }

    // Answers within their bytes that hold more values than any answer of their kind can, or nest deeper: refused
    // before they are parsed, after one request, with the code of an answer past its bound. An answer at the bounds
    // is taken, and so is the largest sound page of the sample download, a day's samples.
    void wideAnswers_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("refused");

        const int ping = Cmd_pingServer;
        const int page = Cmd_sampleDownload;
        const qint64 pingBound = HttpFun::answerValueBound(ping);
        const qint64 pageBound = HttpFun::answerValueBound(page);
        const int depth = HttpFun::AnswerDepthBound;
        QTest::newRow("42: 2.1 M array elements") << ping << widePing("[", "0", "]") << 1005 << true;
        QTest::newRow("42: 1.4 M empty objects") << ping << widePing("[", "{}", "]") << 1005 << true;
        QTest::newRow("42: 500 k short keys") << ping << pingWithKeys(500000) << 1005 << true;
        QTest::newRow("43: 2 M array elements") << int(Cmd_getUpgradePackageInfo)
                                                << withValues(Cmd_getUpgradePackageInfo, 2000000) << 1005 << true;
        QTest::newRow("49: values one over") << int(Cmd_clearServerSample)
                                             << withValues(Cmd_clearServerSample, pingBound + 1) << 1005 << true;
        QTest::newRow("42: values at the bound") << ping << withValues(ping, pingBound) << 0 << false;
        QTest::newRow("42: values one over") << ping << withValues(ping, pingBound + 1) << 1005 << true;
        QTest::newRow("42: empty objects just over") << ping << withValues(ping, pingBound + 1, "{}") << 1005 << true;
        QTest::newRow("42: nested at the bound") << ping << nested(ping, depth) << 0 << false;
        QTest::newRow("42: nested one deeper") << ping << nested(ping, depth + 1) << 1005 << true;
        QTest::newRow("41: values at the bound") << page << withValues(page, pageBound) << 0 << false;
        QTest::newRow("41: values one over") << page << withValues(page, pageBound + 1) << 1005 << true;
        QTest::newRow("41: a day's 999 samples") << page << pageOfSamples(SampleInfoAccess::DayMax) << 0 << false;
    }

    void wideAnswers()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(bool, refused);
        QVERIFY(body.size() < JsonBound);
        const QString path = pathOf(cmd);
        if (cmd == Cmd_sampleDownload) {
            DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QStringLiteral("key"));
            SampleInfoAccess().createTable();
        }
        peer->queue(path, {{"body", QString::fromLatin1(body)}});
        // A download announced as one page, so that this page is its last.
        http->slot_sendHttpRequest(cmd, cmd == Cmd_sampleDownload ? QVariant(1) : QVariant());
        QVERIFY(QTest::qWaitFor([&] { return !resultOf(cmd).isEmpty(); }, 120000));
        QCOMPARE(resultOf(cmd), (QVariantList{code, HttpFun::getPrompString(code)}));
        QCOMPARE(sent(path), 1);
        const QString line = QStringLiteral("cmd %1 answer past its bound of %2 values or %3 levels")
                                 .arg(cmd).arg(HttpFun::answerValueBound(cmd)).arg(HttpFun::AnswerDepthBound);
        QCOMPARE(captured().filter(line).size(), refused ? 1 : 0);
        QVERIFY(TestAccess::pending(*http).isEmpty());
        if (body.contains("20240105999")) {
            SampleInfoAccess access;
            QVERIFY(access.exist(QStringLiteral("20240105001")));
            QVERIFY(access.exist(QStringLiteral("20240105999")));
        }
    }

    // Answers that never end, written as fast as loopback takes them or stalled inside the header, to every kind of
    // request: the moment the answer is past its bound (or its attempt timed out) its connection is closed, a
    // re-send goes out on a new connection, and one event ends the request.
    void endlessAnswers_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("bound");   // the bound named when the answer passes it; -1: none
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("requests");

        for (int cmd : {int(Cmd_pingServer), int(Cmd_getUpgradePackageInfo), int(Cmd_clearServerSample),
                        int(Cmd_sampleInfoDownload), int(Cmd_singleSampleUpload), int(Cmd_DownloadOtaFile)}) {
            const auto row = [cmd](const char *what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(cmd).arg(QLatin1String(what))));
            };
            // The package record announces 1000 bytes.
            const qint64 bodyBound = cmd == Cmd_DownloadOtaFile ? 1000 : JsonBound;
            *row("endless chunks") << cmd << int(HostileServer::EndlessChunks) << bodyBound << 1005 << 1;
            *row("endless header lines") << cmd << int(HostileServer::EndlessHeaderLines) << HttpTransport::HeaderBound
                                         << 1005 << 1;
            *row("one huge header line") << cmd << int(HostileServer::OneHugeHeaderLine) << HttpTransport::HeaderBound
                                         << 1005 << 1;
            *row("stalled header") << cmd << int(HostileServer::StalledHeader) << qint64(-1) << 1006 << 3;
        }
    }

    void endlessAnswers()
    {
        QFETCH(int, cmd);
        QFETCH(int, kind);
        QFETCH(qint64, bound);
        QFETCH(int, code);
        QFETCH(int, requests);
        HostileServer server{HostileServer::Kind(kind)};
        QVERIFY(server.port() > 0);
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        if (cmd == Cmd_DownloadOtaFile)
            UpgradeInfo::GetInstance()->setUpdatePackageInfo(0, {"V9.9.9.9", "00", "JU87_ZX_YT", "1", "/p", "1000",
                                                                 "t", "1"});

        http->slot_sendHttpRequest(cmd, cmd == Cmd_singleSampleUpload ? QVariant::fromValue(new SampleInfoModel)
                                                                      : QVariant());
        if (kind == HostileServer::StalledHeader) {
            for (int attempt = 1; attempt <= 3; ++attempt) {
                QVERIFY(QTest::qWaitFor([&] { return server.requests() == attempt; }, 20000));
                // The attempt before went on a connection of its own, closed when its time was up.
                QVERIFY(QTest::qWaitFor([&] { return server.closedByClient() == attempt - 1; }, 10000));
                QVERIFY(resultOf(cmd).isEmpty());
                env->clock().advance(60000);
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return !resultOf(cmd).isEmpty(); }, 60000));
        QCOMPARE(resultOf(cmd), (QVariantList{code, HttpFun::getPrompString(code)}));
        int ends = 0;
        for (const QList<QVariant> &e : std::as_const(*events))
            ends += e.at(0).toInt() == cmd ? 1 : 0;
        QCOMPARE(ends, 1);
        // Every connection the client opened is closed from its side: the server's writes fail, or its read ends.
        QVERIFY(QTest::qWaitFor([&] { return server.closedByClient() == server.requests(); }, 10000));
        QCOMPARE(server.requests(), requests);
        const QString boundLine = QStringLiteral("past its bound of %1 bytes").arg(bound);
        QCOMPARE(captured().filter(QStringLiteral("past its bound")).size(), bound >= 0 ? 1 : 0);
        QCOMPARE(captured().filter(boundLine).size(), bound >= 0 ? 1 : 0);
        QVERIFY(TestAccess::pending(*http).isEmpty());
        if (cmd == Cmd_DownloadOtaFile)
            QVERIFY(!QFileInfo::exists(env->app(QStringLiteral("update.tar"))));
    }
};

VETPCR_TEST_MAIN(TestHttpBounds)
#include "tst_httpbounds.moc"
