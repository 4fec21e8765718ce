/*
 * Checks the client's version question and package download end to end: requests cross a real
 * local connection to a scripted peer, and the assertions look at the events sent, the requests
 * received and the files left behind. init() gives each test row a fresh environment, client and
 * event spy, while one peer serves the whole class. A typical test stores a record, scripts the
 * peer's answers, then sends a command to the client. Streamed answers advance through next() and
 * the timeout through the environment's clock, so progress, restarts and expiry happen at points
 * the test chooses.
 */
#include "TestAccess.h"
#include "TestEnv.h"

#include "HttpPeer.h"
#include "core/SystemConfig.h"
#include "network/HttpFun.h"
#include "network/UpgradeInfo.h"
#include "core/CommandEventTypes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

namespace {
const QString Isn = QStringLiteral("2024000001");
const QString VersionPath = QStringLiteral("/package/version");
const QString DownloadPath = QStringLiteral("/package/download");

// The record a test starts from: an older package, so that a change shows.
const QStringList OldRecord = {"V1.0.0.1", "1111111111111111111111111111111111111111", "JU87_ZX_YT", "1",
                               "/old.tar", "10", "2023-01-01 00:00:00", "1"};

// The project value holds JU87_ZX_YT between other words, so an accepted answer also shows that
// the project is looked for inside the text rather than compared whole. The values are strings,
// the size and user id included, because a JSON number is refused (see the row with a numeric
// create_user_id).
QJsonObject newerPackage(const QString &version = QStringLiteral("V1.1.2.7"))
{
    return {{"version", version},
            {"md5", "0123456789abcdef0123456789abcdef01234567"},
            {"project", "pkg JU87_ZX_YT b"},
            {"property", "2"},
            {"file_path", "/pkg/a.tar"},
            {"file_size", "1000"},
            {"upload_time", "2024-03-05 12:00:00"},
            {"create_user_id", "42"}};
}

// The record of newerPackage() with the given digest and size.
QStringList packageRecord(const QString &md5, const QString &fileSize = QStringLiteral("1000"))
{
    QStringList record;
    // Taking the order from recordKeys() keeps the list in the form writeRecord() needs. The two
    // replacements below count on the digest being at index 1 and the size at index 5, so a change
    // of key order must be carried over to them.
    for (const QString &key : UpgradeInfo::recordKeys())
        record << newerPackage().value(key).toString();
    record[1] = md5;
    record[5] = fileSize;
    return record;
}

// Builds an answer that passes the envelope checks, then applies the changes last, so one entry
// can spoil one field. Passing {{"ack", "upload_data"}} replaces the good ack and leaves the rest
// valid; a key that is not there yet, such as "result", is added.
QByteArray answerWith(const QJsonValue &package, const QJsonObject &changes = {})
{
    // The ack and the device serial carry extra words around the expected text ("download_data
    // ok", "SN 2024000001"), so accepted rows also prove that both are matched as contained text.
    QJsonObject o{{"ack", "download_data ok"},
                  {"data_type", "upgrade_package_info"},
                  {"device_serial", QStringLiteral("SN %1").arg(Isn)},
                  {"upgrade_package_info", package}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The content depends on nothing but size and seed, so a test can call this again with the same
// arguments to get the expected bytes instead of keeping a copy. Different seeds keep one test's
// package distinct from another's.
QByteArray bytes(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char &c : b)
        c = char(gen.bounded(256));
    return b;
}

QString sha1(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex()); }

// What sha1sum itself prints first for a file.
QString sha1sumOf(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("sha1sum"), {path});
    // The failure text can't equal a hex digest, so a missing or failing tool makes the comparison
    // fail. An empty string here could match an empty digest from the client.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("(sha1sum failed)");
    // The tool prints the digest, spaces and then the path, so the part before the first space is
    // the digest.
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' ')).first();
}
} // namespace

// The package question (43) and the package download (46) against a real HTTP server on 127.0.0.1. The client
// lives on the test's thread; its 60 s per attempt runs on the test clock.
class TestHttpPackage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Created once in initTestCase() and kept for all tests, so its port stays the same; init()
    // clears its state through reset() between rows.
    std::unique_ptr<HttpPeer> peer;
    std::unique_ptr<HttpFun> http;
    // Must be attached after the client exists and before a command is sent, or early events would
    // be missed.
    std::unique_ptr<QSignalSpy> events;

    QString packageFile() const { return env->app(QStringLiteral("update.tar")); }
    QString recordFile() const { return env->app(QStringLiteral("config/upgradeInfo.ini")); }
    QStringList storedRecord() const
    {
        // Reads the ini file with its own list of keys instead of asking UpgradeInfo, so a renamed
        // key or two swapped values would show up. The order matches OldRecord, which lets whole
        // lists be compared.
        QSettings s(recordFile(), QSettings::IniFormat);
        QStringList values;
        for (const QString &key : {"version", "md5", "project", "property", "file_path", "file_size", "upload_time",
                                   "create_user_id"})
            values << s.value(QStringLiteral("OtaInfo/") + key).toString();
        return values;
    }
    void writeRecord(const QStringList &values)
    {
        // The values must come in record order: version, md5, project, property, file_path,
        // file_size, upload_time, create_user_id.
        UpgradeInfo::GetInstance()->setUpdatePackageInfo(0, values);
    }
    // The events of one command, in order, as (number, value).
    QList<QPair<int, QVariant>> eventList() const
    {
        QList<QPair<int, QVariant>> out;
        for (const QList<QVariant> &e : std::as_const(*events))
            out << qMakePair(e.at(0).toInt(), e.at(1));
        return out;
    }
    // The first event that is not progress counts as the end, whether it reports success or
    // failure. Progress alone keeps the wait loops going.
    bool finished() const
    {
        for (const QList<QVariant> &e : std::as_const(*events))
            if (e.at(0).toInt() != Http_otaDownloadProgress)
                return true;
        return false;
    }
    // A value of another type empties the whole list instead of being converted. Where a row
    // expects no progress, that empty list would still match, but download() also compares the
    // total number of events and so notices the extra one.
    QList<quint64> progress() const
    {
        QList<quint64> out;
        for (const QList<QVariant> &e : std::as_const(*events))
            if (e.at(0).toInt() == Http_otaDownloadProgress) {
                // Sent as an unsigned 64-bit value.
                if (e.at(1).metaType() != QMetaType::fromType<quint64>())
                    return {};
                out << e.at(1).value<quint64>();
            }
        return out;
    }
    // Gives the code and its text from the first event of command 46, or an empty list if there
    // was none, which fails a comparison with a two-element result.
    QVariantList result() const
    {
        for (const QList<QVariant> &e : std::as_const(*events))
            if (e.at(0).toInt() == Cmd_DownloadOtaFile)
                return e.at(1).toList();
        return {};
    }

    // Feeds the streamed answers chunk by chunk, each chunk only once the previous one has shown its effect (an
    // event, a new request or a longer file), until command 46 ends. Returns the package file's size at each new
    // request.
    QList<qint64> driveDownload()
    {
        QList<qint64> sizesAtRequest;
        int requests = 0;
        // A chunk is asked for only once its request is in: the peer counts the "next" commands from there.
        if (!peer->waitForRequests(1))
            return sizesAtRequest;
        // The limit of 40 steps keeps a download that never ends from looping forever. The longest
        // script here has four chunks, so a normal run stays far below it.
        for (int step = 0; step < 40 && !finished(); ++step) {
            if (peer->requests().size() > requests) {
                ++requests;
                // A missing file is noted as -1 to tell it apart from an empty one, since
                // QFileInfo gives size 0 for both.
                sizesAtRequest << (QFileInfo::exists(packageFile()) ? QFileInfo(packageFile()).size() : -1);
            }
            // Both values must be taken before next(), otherwise a quick effect would already be
            // included and the wait would run into its 20 s limit. The file size is needed as a
            // sign because a download without a known size sends no progress.
            const int before = int(events->size());
            const qint64 sizeBefore = QFileInfo(packageFile()).size();
            peer->next();
            if (!QTest::qWaitFor([&] {
                    return events->size() > before || peer->requests().size() > requests
                           || QFileInfo(packageFile()).size() != sizeBefore;
                }, 20000))
                break;
        }
        return sizesAtRequest;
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
        // Runs before each data row, not just each test function. Setting the address and serial
        // again also undoes the serial that downloadQuery() puts in.
        env = std::make_unique<TestEnv>();
        peer->reset();
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(peer->port()));
        SystemConfig::GetInstance()->setISN(Isn);
        http = std::make_unique<HttpFun>();
        events = std::make_unique<QSignalSpy>(http.get(), &HttpFun::signal_sendHttpEvent);
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init(): the spy before the client it watches,
        // and the client before the environment whose clock drives its timeout.
        events.reset();
        http.reset();
        env.reset();
    }

    // ---- the package question ----

    void packageQuestion_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("posts");
        const auto version = [](const char *v) { return answerWith(newerPackage(QString::fromLatin1(v))); };
        QTest::newRow("V1.1.2.7 newer") << version("V1.1.2.7") << 0 << 1;
        QTest::newRow("V1.1.10.0 newer") << version("V1.1.10.0") << 0 << 1;
        QTest::newRow("V2.0.0.0 newer") << version("V2.0.0.0") << 0 << 1;
        QTest::newRow("V1.1.2.6 equal") << version("V1.1.2.6") << 1014 << 1;
        // Has a higher third part yet is refused, because it has three parts instead of four. The
        // next row fails in the same way for its missing V.
        QTest::newRow("V1.1.3") << version("V1.1.3") << 1014 << 1;
        QTest::newRow("1.1.2.7") << version("1.1.2.7") << 1014 << 1;
        QTest::newRow("V1.1.1.100") << version("V1.1.1.100") << 1014 << 1;
        QTest::newRow("V1.1.2.x") << version("V1.1.2.x") << 1014 << 1;
        // Eleven parts: a comparison that packed them into one integer would overflow, and the
        // answer has to be a plain refusal.
        QTest::newRow("beyond 64 bits") << version("V1.0.0.0.0.0.0.0.0.0.0") << 1014 << 1;

        QJsonObject otherProject = newerPackage();
        otherProject.insert("project", "JU87_ZX_YS");
        QTest::newRow("other project") << answerWith(otherProject) << 1010 << 3;
        QJsonObject noUser = newerPackage();
        noUser.remove("create_user_id");
        QTest::newRow("no create_user_id") << answerWith(noUser) << 1003 << 3;
        QJsonObject numberUser = newerPackage();
        numberUser.insert("create_user_id", 42);
        QTest::newRow("create_user_id a number") << answerWith(numberUser) << 1003 << 3;
        QTest::newRow("package as a string") << answerWith(QStringLiteral("V1.1.2.7")) << 1004 << 3;
        // The key is still in the answer, with the value null.
        QTest::newRow("package missing") << answerWith(QJsonValue()) << 1004 << 3;
        QTest::newRow("other instrument") << answerWith(newerPackage(), {{"device_serial", "2024000002"}}) << 1004 << 3;
        QTest::newRow("ack without download_data") << answerWith(newerPackage(), {{"ack", "upload_data"}}) << 1004 << 3;
        QTest::newRow("data_type other") << answerWith(newerPackage(), {{"data_type", "sample"}}) << 1004 << 3;
        // The ack also lacks download_data, which alone gives 1004. Getting 1000 shows that the
        // server's error is looked at first.
        QTest::newRow("server cmd error first") << answerWith(newerPackage(), {{"ack", "bad cmd"}, {"result", "x"}})
                                               << 1000 << 3;
        QTest::newRow("not JSON") << QByteArray("<html>portal</html>") << 1010 << 3;
    }
    // The answer decides the code; only a 0 writes the record, with the eight values as received.
    void packageQuestion()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(int, posts);
        writeRecord(OldRecord);
        // The same answer is ready three times, as many as the client asks for before it gives up.
        peer->answerJson(VersionPath, answer, 3);
        http->slot_sendHttpRequest(Cmd_getUpgradePackageInfo, 0);
        QVERIFY(QTest::qWaitFor([&] { return !events->isEmpty(); }, 20000));
        // Comparing the whole list proves that repeated posts send no events of their own: three
        // refused answers still end in one event.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{
                                  {Cmd_getUpgradePackageInfo, QVariantList{code, HttpFun::getPrompString(code)}}}));

        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), posts);
        for (const HttpPeer::Request &r : seen) {
            QCOMPARE(r.method, QStringLiteral("POST"));
            QCOMPARE(r.path, VersionPath);
            // The body is compared byte for byte, so key order, the lack of spaces and the closing
            // newline are all part of the expectation.
            QCOMPARE(r.body, QStringLiteral(R"({"cmd":"download_data","data_type":"upgrade_package_info",)"
                                             R"("device_serial":"%1","project":"JU87_ZX_YT"})"
                                             "\n").arg(Isn).toUtf8());
        }
        if (code == 0) {
            const QJsonObject package = QJsonDocument::fromJson(answer).object().value("upgrade_package_info").toObject();
            QStringList expected;
            for (const QString &key : UpgradeInfo::recordKeys())
                expected << package.value(key).toString();
            // Guards the expectation itself: if the keys did not start with version, the list
            // built above would be wrong in the same way as the stored one.
            QCOMPARE(expected.first(), package.value("version").toString());
            QCOMPARE(storedRecord(), expected);
        } else {
            QCOMPARE(storedRecord(), OldRecord);
        }
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // ---- the package download ----

    void download_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");   // one streamed answer, sent up to three times
        QTest::addColumn<QString>("fileSize");            // "-": no file_size in the record
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QList<quint64>>("progress");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("gets");
        QTest::addColumn<bool>("announced");   // the answer's length in its header

        const QByteArray package = bytes(1000, 1);
        // The chunks end at 300, 600, 900 and 1000 bytes, which gives 30, 60 and 90 percent. The
        // chunk that completes the file sends no 100; the final event follows instead.
        const QList<QByteArray> four = {package.left(300), package.mid(300, 300), package.mid(600, 300), package.mid(900)};
        const QList<quint64> thirds = {30, 60, 90};
        QTest::newRow("four chunks") << four << "1000" << sha1(package) << thirds << 0 << 1 << true;
        QList<QByteArray> tooMany = four;
        // Makes 1001 bytes. The digest in the row is that of all 1001, so the size alone can cause
        // the failure, and the length is left out of the header so that the excess shows only as
        // the bytes arrive.
        tooMany.last().append('x');
        // The chunk that passes the record's size ends the download at once, and it is not sent again.
        QTest::newRow("1001 bytes for 1000") << tooMany << "1000" << sha1(package + 'x') << thirds << 1005 << 1
                                             << false;
        // The digest is compared with case, so the right digest in capitals is still refused.
        QTest::newRow("digest in upper case") << four << "1000" << sha1(package).toUpper() << thirds << 1008 << 1
                                              << true;
        QList<QByteArray> short1 = four;
        short1.last().chop(1);
        // The digest fits the 999 bytes received, which leaves the size check as the one reason
        // for 1008. As the file is not complete, the last chunk does report progress: 999 * 100 /
        // 1000, cut to 99.
        QTest::newRow("one byte short, digest of those bytes")
            << short1 << "1000" << sha1(package.left(999)) << (thirds + QList<quint64>{99}) << 1008 << 1 << true;
        // Without a size the free room bounds the download, and the size check at the end fails it.
        QTest::newRow("no file_size") << four << "-" << sha1(package) << QList<quint64>{} << 1008 << 1 << true;
        // A size of 0 is treated like a missing one: no percentages are sent, and the end is the
        // same 1008.
        QTest::newRow("file_size 0") << four << "0" << sha1(package) << QList<quint64>{} << 1008 << 1 << true;
    }
    void download()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, fileSize);
        QFETCH(QString, md5);
        QFETCH(QList<quint64>, progress);
        QFETCH(int, code);
        QFETCH(int, gets);
        QFETCH(bool, announced);
        // The md5 column holds a SHA-1 digest, as the rows and the sha1sum check below show; the
        // name follows the record's key.
        writeRecord(packageRecord(md5, fileSize == QLatin1String("-") ? QString() : fileSize));
        peer->stream(DownloadPath, chunks, 3, announced);

        http->slot_sendHttpRequest(Cmd_DownloadOtaFile, 0);
        const QList<qint64> sizesAtRequest = driveDownload();
        QVERIFY(finished());
        QCOMPARE(this->progress(), progress);
        QCOMPARE(result(), (QVariantList{code, HttpFun::getPrompString(code)}));
        // Progress plus one final event and nothing else, which also catches events that
        // progress() and result() skip.
        QCOMPARE(events->size(), progress.size() + 1);
        QCOMPARE(peer->requests().size(), gets);
        // Every attempt, the restarts included, starts from an empty file.
        QCOMPARE(sizesAtRequest, QList<qint64>(gets, 0));
        for (const HttpPeer::Request &r : peer->requests()) {
            QCOMPARE(r.method, QStringLiteral("GET"));
            QCOMPARE(r.path, DownloadPath);
        }
        if (code == 0) {
            QCOMPARE(TestEnv::readFile(packageFile()), chunks.join());
            QCOMPARE(sha1sumOf(packageFile()), md5);
        } else {
            // A failed download must remove what it wrote, so that no partial or wrong package
            // stays under the final name.
            QVERIFY(!QFileInfo::exists(packageFile()));
        }
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // A server that stops after the first chunk: 60 s of silence after the last chunk restart the download, the
    // third time it ends with 1006 and no file.
    void stalledDownload()
    {
        const QByteArray package = bytes(1000, 2);
        writeRecord(packageRecord(sha1(package)));
        peer->stream(DownloadPath, {package.left(300), package.mid(300)}, 3);

        http->slot_sendHttpRequest(Cmd_DownloadOtaFile, 0);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(peer->waitForRequests(attempt));
            // On the second and third attempt this shows that the 300 bytes of the attempt before
            // are gone.
            QCOMPARE(QFileInfo(packageFile()).size(), 0);
            // The count runs from the last chunk, not from the request.
            env->clock().advance(40000);
            const int before = int(events->size());
            peer->next();
            QVERIFY(QTest::qWaitFor([&] { return events->size() > before; }, 20000));
            QCOMPARE(events->last().at(1).value<quint64>(), quint64(30));
            QCOMPARE(QFileInfo(packageFile()).size(), 300);
            // By now 99999 ms have passed since the request but 59999 since the chunk. A count
            // from the request would have restarted already; the single millisecond further down
            // completes the 60 s.
            env->clock().advance(59999);
            QCOMPARE(peer->requests().size(), attempt);
            // The one new event is the progress of 30, so a restart is not announced to the
            // receiver.
            QCOMPARE(events->size(), before + 1);
            env->clock().advance(1);
        }
        QVERIFY(finished());
        QCOMPARE(result(), (QVariantList{1006, HttpFun::getPrompString(1006)}));
        QVERIFY(!QFileInfo::exists(packageFile()));
        QCOMPARE(peer->requests().size(), 3);
        QVERIFY(TestAccess::pending(*http).isEmpty());
    }

    // The query carries the four values exactly as stored, one value per key, whatever they hold. The server
    // has no package here: the reply's own error after three GETs, and no file.
    void downloadQuery_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("rawQuery");   // "" : not compared
        QTest::newRow("ordinary") << "JU87_ZX_YT" << "2" << "V1.1.2.7" << Isn
                                  << "project=JU87_ZX_YT&property=2&version=V1.1.2.7&device_serial=2024000001";
        // Unescaped, the first value would add a second version key and the # would cut the query
        // off. The serial %41 must come back as these three characters; if it were sent as is, it
        // would decode to A.
        QTest::newRow("delimiters in values") << "a&version=9" << "x#y" << "50%" << "%41" << "";
        // QUrlQuery does not turn a plus sign into a space, so the space has to be sent
        // percent-encoded to compare equal. The trailing = must stay part of the value.
        QTest::newRow("spaces and Chinese") << "JU87 ZX" << "屬性" << "V1.1.2.7=" << "SN-1" << "";
        QTest::newRow("empty values") << "" << "" << "" << Isn << "project=&property=&version=&device_serial=2024000001";
    }
    void downloadQuery()
    {
        QFETCH(QString, project);
        QFETCH(QString, property);
        QFETCH(QString, version);
        QFETCH(QString, serial);
        QFETCH(QString, rawQuery);
        // The serial comes from SystemConfig and the other three values from the record, so both
        // have to be set before the command.
        SystemConfig::GetInstance()->setISN(serial);
        writeRecord({version, "00", project, property, "/p", "10", "t", "u"});
        http->slot_sendHttpRequest(Cmd_DownloadOtaFile, 0);
        QVERIFY(QTest::qWaitFor([&] { return finished(); }, 20000));
        // No answer was scripted for the path, so the peer's "not found" reaches the event as Qt's
        // own error number instead of one of the client's codes.
        QCOMPARE(result(), (QVariantList{int(QNetworkReply::ContentNotFoundError),
                                         HttpFun::getPrompString(QNetworkReply::ContentNotFoundError)}));
        QVERIFY(!QFileInfo::exists(packageFile()));

        const QList<HttpPeer::Request> seen = peer->requests();
        QCOMPARE(seen.size(), 3);
        for (const HttpPeer::Request &r : seen) {
            if (!rawQuery.isEmpty())
                QCOMPARE(r.query, rawQuery);
            const QUrlQuery query(r.query);
            const QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
            // Comparing the full list checks order and count as well as values, so a doubled or
            // additional key fails.
            QCOMPARE(items, (QList<std::pair<QString, QString>>{
                                {"project", project}, {"property", property}, {"version", version}, {"device_serial", serial}}));
        }
    }

    // Command 48 drops a download without an event and leaves what it had written; the next 46 starts empty.
    void droppedDownload()
    {
        const QByteArray package = bytes(1000, 3);
        writeRecord(packageRecord(sha1(package)));
        // These bytes differ from the package on purpose: if any of them survived into the second
        // download, the final content and its digest would not match.
        peer->stream(DownloadPath, {bytes(300, 4), bytes(700, 5)});

        http->slot_sendHttpRequest(Cmd_DownloadOtaFile, 0);
        QVERIFY(peer->waitForRequests(1));
        peer->next();
        QVERIFY(QTest::qWaitFor([&] { return !events->isEmpty(); }, 20000));
        http->slot_sendHttpRequest(Cmd_StopCurrRequest, 0);
        // Checked directly after the call, with no waiting in between: the stop has to take effect
        // before the slot returns.
        QVERIFY(TestAccess::pending(*http).isEmpty());
        QCOMPARE(TestEnv::readFile(packageFile()), bytes(300, 4));

        peer->stream(DownloadPath, {package});
        http->slot_sendHttpRequest(Cmd_DownloadOtaFile, 0);
        // The file is emptied as soon as the command is given, before the new request has reached
        // the peer.
        QCOMPARE(QFileInfo(packageFile()).size(), 0);
        // The peer was not reset, so its count goes on from the dropped request and the new one is
        // number two.
        QVERIFY(peer->waitForRequests(2));
        peer->next();
        QVERIFY(QTest::qWaitFor([&] { return finished(); }, 20000));
        // The 30 belongs to the dropped download. The stop added nothing, and the second download
        // arrives in one complete chunk, so it adds its result without progress.
        QCOMPARE(eventList(), (QList<QPair<int, QVariant>>{
                                  {Http_otaDownloadProgress, QVariant::fromValue<quint64>(30)},
                                  {Cmd_DownloadOtaFile, QVariantList{0, HttpFun::getPrompString(0)}}}));
        QCOMPARE(TestEnv::readFile(packageFile()), package);
    }

    // A package file that cannot be read has no digest; an empty digest in the record must not pass it.
    void unreadablePackageFile()
    {
        const QByteArray package = bytes(1000, 6);
        // With an empty digest stored, a plain comparison with the empty text that getFileMd5()
        // returns for a folder would succeed. The expected 1008 rules that out.
        writeRecord(packageRecord(QString()));
        // A folder in the file's place: it cannot be opened for writing or read as a file.
        QVERIFY(QDir().mkpath(packageFile()));
        peer->stream(DownloadPath, {package});
        http->slot_sendHttpRequest(Cmd_DownloadOtaFile, 0);
        QVERIFY(peer->waitForRequests(1));
        peer->next();
        QVERIFY(QTest::qWaitFor([&] { return finished(); }, 20000));
        QCOMPARE(result(), (QVariantList{1008, HttpFun::getPrompString(1008)}));
    }

    // The digest is sha1sum's text, read in blocks: files of several blocks, an empty one and one that is missing.
    void digest()
    {
        const QString path = env->app(QStringLiteral("big.bin"));
        // 204817 bytes: the odd 17 at the end leave a last block that is not full, so a reader
        // that drops or pads the tail would give another digest.
        env->writeFile(QStringLiteral("big.bin"), bytes(200 * 1024 + 17, 7));
        QCOMPARE(HttpFun::getFileMd5(path), sha1sumOf(path));
        QCOMPARE(HttpFun::getFileMd5(path), sha1(bytes(200 * 1024 + 17, 7)));
        env->writeFile(QStringLiteral("empty.bin"), QByteArray());
        // An empty file is readable and has a real digest, unlike the missing file and the folder
        // below, which give an empty string. Callers can tell "no content" from "not readable" by
        // this.
        QCOMPARE(HttpFun::getFileMd5(env->app(QStringLiteral("empty.bin"))),
                 QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
        QCOMPARE(HttpFun::getFileMd5(env->app(QStringLiteral("missing.bin"))), QString());
        QCOMPARE(HttpFun::getFileMd5(env->appDir()), QString());
    }
};

VETPCR_TEST_MAIN(TestHttpPackage)
#include "tst_httppackage.moc"
