#pragma once

// A server on 127.0.0.1 that answers every request with a hostile answer, written here in plain sockets so that it
// writes as fast as loopback takes it. Each connection has a thread of its own; the server counts the requests it
// was sent and the connections that the client closed (a write refused, or the end of the client's stream), which is
// how a test sees that an aborted answer's connection went at once and that a re-send came on a new one.

#include <QByteArray>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class HostileServer
{
public:
    enum Kind {
        EndlessChunks,       // a chunked body of 64 KiB chunks that never ends
        EndlessHeaderLines,  // header lines, one after another, that never end
        OneHugeHeaderLine,   // one header line that never ends
        StalledHeader,       // a few header lines, then nothing until the client goes
    };

    explicit HostileServer(Kind kind) : m_kind(kind)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::listen(m_fd, 16) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { acceptAll(); });
    }
    ~HostileServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_acceptor.join();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (int c : m_connections)
                ::shutdown(c, SHUT_RDWR);
        }
        for (std::thread &t : m_threads)
            t.join();
        for (int c : m_connections)
            ::close(c);
    }
    HostileServer(const HostileServer &) = delete;
    HostileServer &operator=(const HostileServer &) = delete;

    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }
    int closedByClient() const { return m_closed; }
    // Bytes of answers written so far, over every connection.
    qint64 written() const { return m_written; }

private:
    void acceptAll()
    {
        for (;;) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            std::lock_guard<std::mutex> lock(m_lock);
            m_connections.push_back(c);
            m_threads.emplace_back([this, c] { serve(c); });
        }
    }

    void serve(int c)
    {
        std::string request;
        char buffer[4096];
        ssize_t n;
        while (request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buffer, sizeof buffer)) > 0)
            request.append(buffer, size_t(n));
        if (request.find("\r\n\r\n") == std::string::npos)
            return;
        ++m_requests;

        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        std::string piece;
        switch (m_kind) {
        case EndlessChunks:
            head += "Transfer-Encoding: chunked\r\n\r\n";
            piece = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
            break;
        case EndlessHeaderLines:
            for (int i = 0; i < 1000; ++i)
                piece += "X-Pad: 0123456789abcdef\r\n";
            break;
        case OneHugeHeaderLine:
            head += "X-Pad: ";
            piece = std::string(0x10000, 'a');
            break;
        case StalledHeader:
            for (int i = 0; i < 100; ++i)
                head += "X-Pad: 0123456789abcdef\r\n";
            break;
        }
        if (!sendAll(c, head))
            return closedHere();
        if (m_kind == StalledHeader) {
            // Nothing more is written: the client's end of the stream (or a reset) tells that it went.
            while ((n = ::read(c, buffer, sizeof buffer)) > 0) {
            }
            return closedHere();
        }
        while (sendAll(c, piece)) {
        }
        closedHere();
    }

    bool sendAll(int c, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::send(c, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += size_t(w);
            m_written += w;
        }
        return true;
    }

    // The connection ended from the client's side (or the server is going away).
    void closedHere() { ++m_closed; }

    const Kind m_kind;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_closed{0};
    std::atomic<qint64> m_written{0};
    std::mutex m_lock;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
