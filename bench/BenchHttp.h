#pragma once

// The two ends of the benchmarks of the server link: an HTTP server on 127.0.0.1 and the program's client.

#include "network/HttpFun.h"

#include <QThread>
#include <QVariant>
#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The server: a thread of the benchmark itself written in plain sockets, so that it writes as fast as loopback takes
// it. For each connection it reads the request's head, counts the request, lets the benchmark write the answer and
// closes the connection.
class BenchHttpServer
{
public:
    // Writes the whole answer to the connection.
    using Answer = std::function<void(int connection)>;

    explicit BenchHttpServer(Answer answer) : m_answer(std::move(answer))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(m_fd, 16) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~BenchHttpServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    BenchHttpServer(const BenchHttpServer &) = delete;
    BenchHttpServer &operator=(const BenchHttpServer &) = delete;

    quint16 port() const { return m_port; }
    std::atomic<int> requests{0};

    // Sends all of the bytes, as far as the client takes them; false when it went first.
    static bool sendAll(int connection, const char *data, std::size_t size)
    {
        for (std::size_t sent = 0; sent < size;) {
            const ssize_t w = ::send(connection, data + sent, size - sent, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            sent += std::size_t(w);
        }
        return true;
    }

private:
    void serve()
    {
        for (;;) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            std::string request;
            char buffer[4096];
            ssize_t n;
            while (request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buffer, sizeof buffer)) > 0)
                request.append(buffer, size_t(n));
            ++requests;
            m_answer(c);
            ::close(c);
        }
    }

    Answer m_answer;
    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// The client: the program's own, in a thread of its own as in the program, counting the results it reports.
class BenchHttpClient
{
public:
    BenchHttpClient()
    {
        m_thread.setObjectName(QStringLiteral("m_httpThread"));
        m_http = new HttpFun;
        m_http->moveToThread(&m_thread);
        QObject::connect(m_http, &HttpFun::signal_sendHttpEvent, m_http, [this](int, QVariant value) {
            lastCode = value.toList().value(0).toInt();
            ++events;
        }, Qt::DirectConnection);
        m_thread.start();
    }
    ~BenchHttpClient()
    {
        QMetaObject::invokeMethod(m_http, [http = m_http] { delete http; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    BenchHttpClient(const BenchHttpClient &) = delete;
    BenchHttpClient &operator=(const BenchHttpClient &) = delete;

    // Gives the client the command with its data, as the main window does.
    void send(int cmd, const QVariant &data = QVariant())
    {
        QMetaObject::invokeMethod(m_http, "slot_sendHttpRequest", Qt::QueuedConnection, Q_ARG(int, cmd),
                                  Q_ARG(QVariant, data));
    }

    std::atomic<int> events{0};     // results reported
    std::atomic<int> lastCode{-1};  // the last one's code

private:
    QThread m_thread;
    HttpFun *m_http = nullptr;
};
