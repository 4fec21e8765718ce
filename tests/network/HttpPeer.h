#pragma once

// The tests' HTTP server (http_peer.py, Python's own http.server) in a child process, and a port on 127.0.0.1
// that refuses every connection.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class HttpPeer
{
public:
    struct Request
    {
        QString method, path, query;
        QJsonObject headers;
        QByteArray body;
        QString header(const QString &name) const
        {
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return it.value().toString();
            }
            return QString();
        }
    };

    HttpPeer()
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral(VETPCR_SOURCE_DIR "/tests/network/http_peer.py")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        // Python's own imports alone take several seconds on a machine busy with builds.
        (void)QTest::qWaitFor([this] {
            readLines();
            return m_port > 0 || m_process.state() != QProcess::Running;
        }, 60000);
    }
    ~HttpPeer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    quint16 port() const { return m_port; }

    // Queues an answer for the path (see http_peer.py for the members).
    void queue(const QString &path, QJsonObject answer)
    {
        answer.insert(QStringLiteral("op"), QStringLiteral("queue"));
        answer.insert(QStringLiteral("path"), path);
        command(answer);
    }
    void answerJson(const QString &path, const QByteArray &body, int times = 1)
    {
        queue(path, {{"body", QString::fromUtf8(body)}, {"times", times}});
    }
    // Queues a streamed answer whose Content-Length is the sum of the chunks (or, not announced, that has none and
    // ends with the connection); each chunk goes out on a next().
    void stream(const QString &path, const QList<QByteArray> &chunks, int times = 1, bool announced = true)
    {
        QJsonArray encoded;
        for (const QByteArray &chunk : chunks)
            encoded.append(QString::fromLatin1(chunk.toBase64()));
        queue(path, {{"mode", "stream"}, {"chunks_b64", encoded}, {"times", times}, {"announced", announced}});
    }
    void release() { command({{"op", "release"}}); }
    void next() { command({{"op", "next"}}); }
    // Back to a fresh peer for the next case: no queued or held answers, no requests seen.
    void reset()
    {
        command({{"op", "reset"}});
        m_requests.clear();
    }

    // Every request seen so far.
    QList<Request> requests()
    {
        readLines();
        return m_requests;
    }
    // Waits (bounded) until the peer has seen at least count requests.
    bool waitForRequests(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
    }

private:
    // Sends a command and waits (bounded) until the peer has taken it, so that a request sent next finds it.
    void command(const QJsonObject &cmd)
    {
        const int done = m_done + 1;
        m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
        m_process.waitForBytesWritten(5000);
        QVERIFY2(QTest::qWaitFor([&] {
                     readLines();
                     return m_done >= done;
                 }, 10000),
                 "the HTTP peer did not take a command");
    }
    void readLines()
    {
        m_buffer += m_process.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QJsonObject o = QJsonDocument::fromJson(m_buffer.left(end)).object();
            m_buffer.remove(0, end + 1);
            if (o.contains(QStringLiteral("done"))) {
                ++m_done;
                continue;
            }
            if (o.contains(QStringLiteral("port"))) {
                m_port = quint16(o.value(QStringLiteral("port")).toInt());
                continue;
            }
            m_requests << Request{o.value(QStringLiteral("method")).toString(), o.value(QStringLiteral("path")).toString(),
                                  o.value(QStringLiteral("query")).toString(), o.value(QStringLiteral("headers")).toObject(),
                                  o.value(QStringLiteral("body")).toString().toUtf8()};
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    quint16 m_port = 0;
    int m_done = 0;
    QList<Request> m_requests;
};

// A port of 127.0.0.1 held by the test. Closed (bound, never listening), every connection to it is refused;
// silent (listening, never accepting), connections are made and requests sent, but nothing ever answers. No other
// program can take the port while the object lives.
class HeldPort
{
public:
    enum Kind { Closed, Silent };
    explicit HeldPort(Kind kind = Closed)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && (kind == Closed || ::listen(m_fd, 64) == 0)
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~HeldPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldPort(const HeldPort &) = delete;
    HeldPort &operator=(const HeldPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
