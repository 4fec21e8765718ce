#include "NtpFunc.h"

#include "core/Common.h"
#include "core/RepeatedFailure.h"
#include "network/Logging.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"

#include <QDateTime>
#include <QDebug>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Seconds from 1 January 1900, where NTP counts from, to 1 January 1970.
constexpr uint32_t kNtpToUnix = 2208988800u;
constexpr unsigned int kPacketSize = 48;
constexpr unsigned int kBufferSize = 1500;

timeval timevalOf(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    timeval tv{};
    tv.tv_sec = time_t(ms / 1000);
    tv.tv_usec = suseconds_t((ms % 1000) * 1000);
    return tv;
}

double secondsOf(const ntptime &t)
{
    const uint32_t seconds = ntohl(t.seconds) - kNtpToUnix;
    const uint64_t micros = (uint64_t(ntohl(t.fraction)) * 1000000u) >> 32;
    return double(seconds) + double(micros) / 1000000.0;
}

// Why the reply may not set the clock, or nullptr when it may. Only an answer from a synchronised server to this
// very request counts: a late answer to an earlier one, a kiss-o'-death or an unsynchronised server would
// otherwise set both clocks, and the wrong time would spread into stored rows and logs.
const char *replyFault(const ntphdr &reply, ssize_t length, const ntptime &sent)
{
    if (length < ssize_t(kPacketSize))
        return "short reply";
    const int leap = reply.li_vn_mode >> 6;
    const int version = (reply.li_vn_mode >> 3) & 0x7;
    const int mode = reply.li_vn_mode & 0x7;
    if (leap == 3)
        return "server not synchronised";
    if (version != 3 && version != 4)
        return "version";
    if (mode != 4)
        return "not a server reply";
    if (reply.stratum < 1 || reply.stratum > 15)
        return "stratum";
    if (reply.transmit.seconds == 0 && reply.transmit.fraction == 0)
        return "no transmit time";
    // A zero receive time is no time: taken as one it would set the clock decades away.
    if (reply.receive.seconds == 0 && reply.receive.fraction == 0)
        return "no receive time";
    if (reply.originate.seconds != sent.seconds || reply.originate.fraction != sent.fraction)
        return "not an answer to this request";
    return nullptr;
}

class SocketCloser
{
public:
    explicit SocketCloser(int fd) : m_fd(fd) {}
    ~SocketCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketCloser(const SocketCloser &) = delete;
    SocketCloser &operator=(const SocketCloser &) = delete;

private:
    int m_fd;
};

using Steady = std::chrono::steady_clock;

// Waits until the socket is readable; false when the deadline passed first.
bool waitReadable(int fd, Steady::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left > 0 ? left : 0));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

QString senderText(const sockaddr_in &from)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(from.sin_port));
}
} // namespace

void ClockHold::hold(bool held)
{
    QMutexLocker locker(&m_lock);
    m_held = held;
}

bool ClockHold::held() const
{
    QMutexLocker locker(&m_lock);
    return m_held;
}

std::optional<bool> ClockHold::setUnlessHeld(const std::function<bool()> &setClock)
{
    QMutexLocker locker(&m_lock);
    if (m_held) {
        ++m_turnedAway;
        return std::nullopt;
    }
    return setClock();
}

int ClockHold::turnedAway() const
{
    QMutexLocker locker(&m_lock);
    return m_turnedAway;
}

QDate NtpFunc::buildDate() { return QDate::fromString(QStringLiteral(VETPCR_BUILD_DATE), Qt::ISODate); }

const char *NtpFunc::implausibleStep(const QDateTime &now, const QDateTime &newTime)
{
    const QDateTime built(buildDate(), QTime(0, 0), Qt::UTC);
    if (newTime < built)
        return "time before the program's build date";
    if (now >= built && (newTime > now.addYears(1) || newTime < now.addYears(-1)))
        return "step of more than a year";
    // Where time_t has 32 bits (Debian 12's armhf, the board's) the system clock, "date -s" and the hardware clock
    // end at 2038-01-19 03:14:07 UTC: a later time would wrap to 1901 instead of being set.
    if constexpr (sizeof(time_t) < 8) {
        if (newTime.toSecsSinceEpoch() > std::numeric_limits<std::int32_t>::max())
            return "time past 2038-01-19 03:14:07 UTC, the last this system's clock can hold";
    }
    return nullptr;
}

std::function<void(quint16)> NtpFunc::s_boundHook;

NtpFunc::NtpFunc() = default;

NtpFunc::NtpFunc(const Options &options) : m_options(options) {}

NtpFunc::~NtpFunc() = default;

in_addr_t NtpFunc::inet_host(const char *host) const
{
    if (!host || !*host)
        return INADDR_NONE;
    in_addr address{};
    if (::inet_pton(AF_INET, host, &address) == 1)
        return address.s_addr;
    return lookupHost(host);
}

in_addr_t NtpFunc::lookupHost(const char *name) const
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return INADDR_NONE;
    const in_addr_t address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

int NtpFunc::get_ntp_packet(void *buffer, unsigned int *size) const
{
    if (!buffer || !size || *size < kPacketSize)
        return -1;
    std::memset(buffer, 0, *size);
    auto *request = static_cast<ntphdr *>(buffer);
    request->li_vn_mode = 0x1B;   // leap indicator 0, version 3, mode 3 (client)
    request->stratum = 0;
    request->poll = 4;
    request->precision = int8_t(0xFA);
    const timeval now = timevalOf(Clock::instance()->now());
    request->transmit.seconds = htonl(uint32_t(now.tv_sec) + kNtpToUnix);
    request->transmit.fraction = htonl(uint32_t((uint64_t(now.tv_usec) << 32) / 1000000u));
    *size = kPacketSize;
    return 0;
}

double NtpFunc::get_offset(const ntphdr *reply, const timeval *arrival)
{
    const double t1 = secondsOf(reply->originate);
    const double t2 = secondsOf(reply->receive);
    const double t3 = secondsOf(reply->transmit);
    const double t4 = double(arrival->tv_sec) + double(arrival->tv_usec) / 1000000.0;
    return ((t2 - t1) + (t3 - t4)) / 2;
}

bool NtpFunc::start_ntp(QString server)
{
    const QString localIp = Common::getIP();

    sockaddr_in serverAddress{};
    serverAddress.sin_family = AF_INET;
    serverAddress.sin_port = htons(m_options.serverPort);
    serverAddress.sin_addr.s_addr = inet_host(server.toLatin1().constData());
    sockaddr_in localAddress{};
    localAddress.sin_family = AF_INET;
    localAddress.sin_port = htons(m_options.localPort);
    localAddress.sin_addr.s_addr = inet_host(localIp.toLatin1().constData());

    qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR_INFO:" << "localIp" << localIp << "localPort" << m_options.localPort;

    const char *const function = __FUNCTION__;
    auto fail = [function](int line, const char *text) {
        qCDebug(lcNetwork) << function << line << "ERR:" << text;
        return false;
    };

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(__LINE__, "socket error");
    const SocketCloser closer(fd);

    // Linux lets a socket bind to the all-ones broadcast address, which is what an unusable local address turns
    // into; that is no Wi-Fi address to send from.
    if (localAddress.sin_addr.s_addr == INADDR_NONE
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&localAddress), sizeof localAddress) != 0)
        return fail(__LINE__, "bind error");
    if (s_boundHook) {
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
        s_boundHook(ntohs(bound.sin_port));
    }
    // From here on the system passes only datagrams from the server's address and port.
    if (serverAddress.sin_addr.s_addr == INADDR_NONE
        || ::connect(fd, reinterpret_cast<const sockaddr *>(&serverAddress), sizeof serverAddress) != 0)
        return fail(__LINE__, "connect error");

    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(m_options.replyWaitMs);
    alignas(ntphdr) unsigned char buffer[kBufferSize];
    // Whatever came in between the bind and the connect came from anyone, and before the request: none of it is an
    // answer, and left in the socket it would take the room the reply needs.
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, kBufferSize, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &length);
        if (n < 0 && errno != EINTR)
            break;
        if (Steady::now() >= deadline)
            return fail(__LINE__, "timeout error");
        if (n < 0)
            continue;
        if (const TrafficLine t("start_ntp datagram before the request"); t.due())
            qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR:" << "datagram before the request, from"
                               << senderText(from) << n << "bytes, ignored" << t.leftOut();
    }

    unsigned int size = kBufferSize;
    if (get_ntp_packet(buffer, &size) != 0)
        return fail(__LINE__, "construct ntp request error");
    const ntptime sent = reinterpret_cast<const ntphdr *>(buffer)->transmit;
    if (::send(fd, buffer, size, 0) != ssize_t(size))
        return fail(__LINE__, "send error");

    // Until a reply passes every check or the wait ends: a datagram that fails one (a stranger's guess at the
    // answer, a late answer to an earlier request, an error the network reports) does not end the exchange, or
    // anyone able to send one datagram could stop the clock from being set.
    qint64 newSeconds = 0;
    for (;;) {
        if (!waitReadable(fd, deadline))
            return fail(__LINE__, "timeout error");
        const ssize_t received = ::recv(fd, buffer, kBufferSize, MSG_DONTWAIT);
        const timeval arrival = timevalOf(Clock::instance()->now());
        if (received < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
                continue;
            if (const TrafficLine t("start_ntp receive error"); t.due())
                qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR:" << "receive error" << std::strerror(error)
                                   << t.leftOut();
            continue;
        }
        const ntphdr &reply = *reinterpret_cast<const ntphdr *>(buffer);
        if (const char *fault = replyFault(reply, received, sent)) {
            if (const TrafficLine t("start_ntp reply error"); t.due())
                qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR:" << "reply error" << fault << t.leftOut();
            continue;
        }
        // Whole seconds only: the fractions of both the clock and the offset are dropped, the offset toward zero.
        const QDateTime now = Clock::instance()->now();
        newSeconds = now.toSecsSinceEpoch() + qint64(get_offset(&reply, &arrival));
        // A server (or whoever answers in its name) must not move the clock to a time that cannot be right: stored
        // rows, logs and the hardware clock would all take it.
        if (const char *fault = implausibleStep(now, QDateTime::fromSecsSinceEpoch(newSeconds))) {
            if (const TrafficLine t("start_ntp reply refused"); t.due())
                qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR:" << "reply refused:" << fault
                                   << QDateTime::fromSecsSinceEpoch(newSeconds, Qt::UTC).toString(Qt::ISODate)
                                   << t.leftOut();
            continue;
        }
        break;
    }

    const time_t newTime = time_t(newSeconds);
    char calendar[64] = {};
    ::ctime_r(&newTime, calendar);
    const QDateTime newLocal = QDateTime::fromSecsSinceEpoch(newSeconds);
    qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR_INFO:" << QString::fromLatin1(calendar).trimmed();
    qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR_INFO:" << newLocal;

    CommandRunner *runner = CommandRunner::instance();
    const auto setSystemClock = [&] {
        const CommandRunner::Result date = runner->run(
            QStringLiteral("date"), {QStringLiteral("-s"), newLocal.toString(QStringLiteral("yyyy.MM.dd-hh:mm:ss"))});
        // The keeper ends its cycle on success, so a clock that was never set must count as a failure.
        if (date.exitCode != 0)
            qCDebug(lcNetwork) << function << __LINE__ << "ERR:" << "date error" << date.exitCode << date.errorOutput;
        return date.exitCode == 0;
    };
    // The reply may have waited while a run began: whether the clock may be set is asked now, and a run that
    // begins meanwhile waits for the setting to end.
    const std::optional<bool> set = m_hold ? m_hold->setUnlessHeld(setSystemClock)
                                           : std::optional<bool>(setSystemClock());
    if (!set) {
        qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR:" << "clock held while a run is under way, not set";
        return false;
    }
    if (!*set)
        return false;
    // The hardware clock takes the system's time: the system clock itself does not move again.
    const CommandRunner::Result hwclock = runner->run(QStringLiteral("hwclock"), {QStringLiteral("-w")});
    if (hwclock.exitCode != 0)
        qCDebug(lcNetwork) << __FUNCTION__ << __LINE__ << "ERR:" << "hwclock error" << hwclock.exitCode << hwclock.errorOutput;
    return true;
}
