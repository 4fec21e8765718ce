#pragma once

// A real SNTP server for the tests: an unprivileged chronyd of the test's own, serving 127.0.0.1 on a free port with
// its own configuration and pid file in a temporary folder. It never touches the host's clock (-x) and is stopped
// with the object. The binary is the one scripts/install-deps unpacks into the build tree, or an installed chronyd.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// A UDP socket bound to 127.0.0.1 on the port (0: any free one), with the port it got; -1 when it cannot bind (errno
// tells why).
inline int loopbackUdpSocket(quint16 port = 0, quint16 *bound = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return -1;
    }
    if (bound)
        *bound = ntohs(a.sin_port);
    return fd;
}

class ChronyPeer
{
public:
    // synchronised: with "local stratum 10" it answers as a stratum-10 server; without it, as an unsynchronised one
    // (leap indicator 3, stratum 0).
    explicit ChronyPeer(bool synchronised = true)
    {
        const QString program = binary();
        if (program.isEmpty()) {
            m_error = QStringLiteral("no chronyd: neither %1 nor %2 (run scripts/install-deps)")
                          .arg(QStringLiteral(VETPCR_SOURCE_DIR "/build/chrony/usr/sbin/chronyd"),
                               QStringLiteral("/usr/sbin/chronyd"));
            return;
        }
        // A port found free may be taken again before chronyd binds it; one more try is enough.
        for (int attempt = 0; attempt < 2 && !m_port; ++attempt)
            start(program, synchronised);
    }
    ~ChronyPeer() { stop(); }

    bool ready() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

    // Ends the case: skipped with the reason when chronyd cannot run here, failed instead under CI, where it must.
    static bool requireIn(const ChronyPeer &peer)
    {
        if (peer.ready())
            return true;
        const QByteArray message = "chronyd could not serve: " + peer.error().toLocal8Bit();
        if (qgetenv("CI") == "true")
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        else
            QTest::qSkip(message.constData(), __FILE__, __LINE__);
        return false;
    }

private:
    static QString binary()
    {
        for (const QString &path : {QStringLiteral(VETPCR_SOURCE_DIR "/build/chrony/usr/sbin/chronyd"),
                                    QStringLiteral("/usr/sbin/chronyd")}) {
            if (QFileInfo(path).isExecutable())
                return path;
        }
        return QString();
    }

    static quint16 freePort()
    {
        quint16 port = 0;
        const int fd = loopbackUdpSocket(0, &port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    void start(const QString &program, bool synchronised)
    {
        stop();
        const quint16 port = freePort();
        QByteArray conf = "port " + QByteArray::number(port) + "\n"
                          "bindaddress 127.0.0.1\n"
                          "allow 127.0.0.1\n";
        if (synchronised)
            conf += "local stratum 10\n";
        conf += "cmdport 0\n"
                "bindcmdaddress /\n"
                "pidfile " + m_dir.filePath(QStringLiteral("chronyd.pid")).toLocal8Bit() + "\n";
        QFile file(m_dir.filePath(QStringLiteral("chrony.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(conf) != conf.size()) {
            m_error = QStringLiteral("cannot write %1").arg(file.fileName());
            return;
        }
        file.close();

        // Without -u chronyd switches to its own system user, which a machine without the package lacks.
        const passwd *user = ::getpwuid(::geteuid());
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("-d"), QStringLiteral("-x"), QStringLiteral("-U"), QStringLiteral("-u"),
                                QString::fromLocal8Bit(user ? user->pw_name : "root"), QStringLiteral("-f"),
                                file.fileName()});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
            return;
        }
        if (answersOn(port, 5000)) {
            m_port = port;
            return;
        }
        m_process.waitForFinished(100);
        m_error = QStringLiteral("%1 did not answer on 127.0.0.1:%2: %3")
                      .arg(program)
                      .arg(port)
                      .arg(QString::fromLocal8Bit(m_process.readAll()).trimmed());
    }

    // Sends client requests until one is answered or the time is up (or chronyd has ended).
    bool answersOn(quint16 port, int limitMs)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool answered = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
            unsigned char request[48] = {0x1B};
            request[40] = 0xE0;   // any transmit time other than zero
            while (!answered && std::chrono::steady_clock::now() < deadline
                   && m_process.state() == QProcess::Running) {
                (void)::send(fd, request, sizeof request, 0);
                pollfd p{fd, POLLIN, 0};
                unsigned char reply[1500];
                answered = ::poll(&p, 1, 20) > 0 && ::recv(fd, reply, sizeof reply, 0) >= 48;
            }
        }
        ::close(fd);
        return answered;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
