#pragma once

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <sys/time.h>

// An NTP timestamp as it travels: seconds since 1 January 1900 and a fraction in units of 2^-32 s, both big-endian.
struct ntptime
{
    uint32_t seconds;
    uint32_t fraction;
};

// The 48-byte NTP header without authenticator, every multi-byte field big-endian.
struct ntphdr
{
    uint8_t li_vn_mode;   // leap indicator (2 bits), version (3 bits), mode (3 bits)
    uint8_t stratum;
    uint8_t poll;
    int8_t precision;
    uint32_t root_delay;
    uint32_t root_dispersion;
    uint32_t reference_id;
    ntptime reference;
    ntptime originate;    // T1: the client's transmit time, as the server echoes it
    ntptime receive;      // T2: the server's receive time
    ntptime transmit;     // T3: the server's transmit time (the client's own in a request)
};
static_assert(sizeof(ntphdr) == 48, "the NTP header is 48 bytes on the wire");

// Keeps the system clock still while held: no exchange sets it then. The main window holds it from a run's start
// to the run's end, since a run's step limits read the wall clock and a step of it would fail a sound run. Taking
// the hold waits for a setting under way, so from the moment hold(true) returns the clock stays as it is. Any
// thread may call it.
class ClockHold
{
public:
    void hold(bool held);
    bool held() const;
    // Runs setClock, with the hold's lock held, unless the clock is held; nothing when it is (and the answer is
    // counted as turned away).
    std::optional<bool> setUnlessHeld(const std::function<bool()> &setClock);
    // How many answers came while the clock was held.
    int turnedAway() const;

private:
    mutable QMutex m_lock;
    bool m_held = false;
    int m_turnedAway = 0;
};

// One SNTP exchange: a request over UDP, its reply, the clock offset from the four timestamps, and the system and
// hardware clocks set through "date" and "hwclock". The time keeper owns one and calls it on its own thread; a call
// blocks that thread for the host-name lookup and up to the reply wait, so it is never made on the GUI thread.
// Nothing is kept between calls: each opens, uses and closes its own socket.
//
// Anyone on the network can send to the local port. The exchange takes only a datagram from the server's address
// and port that answers its own request with a time that may be set; anything else is logged (rate-bounded) and
// passed over, and the wait for the reply goes on to its end.
//
// The times it reads (the request's transmit time, the arrival time and the time it corrects) come from the Clock
// seam, so a test fixes them.
class NtpFunc
{
public:
    struct Options
    {
        quint16 serverPort = 123;
        quint16 localPort = 40001;   // 0: any free port
        int replyWaitMs = 10000;
    };

    NtpFunc();
    explicit NtpFunc(const Options &options);
    virtual ~NtpFunc();

    // Asks the server (a host name or a dotted IPv4 address) for the time and, when a sound reply comes, sets the
    // system and hardware clocks from it unless the hold (if given) keeps the clock still by then; true exactly
    // when the system clock was set.
    bool start_ntp(QString server);
    // The hold that the exchange asks when its reply has come (not owned; none: the clock is never held).
    void setClockHold(ClockHold *hold) { m_hold = hold; }

    // The IPv4 address, in network byte order, of a dotted address or else of the first address a host-name lookup
    // gives; INADDR_NONE (all ones) when neither gives one.
    in_addr_t inet_host(const char *host) const;
    // Fills the request at the start of the buffer and sets *size to 48; -1, with both left alone, when *size is
    // below 48.
    int get_ntp_packet(void *buffer, unsigned int *size) const;
    // The clock offset in seconds from the reply and its arrival time T4: ((T2 - T1) + (T3 - T4)) / 2.
    static double get_offset(const ntphdr *reply, const timeval *arrival);

    // The day this program was built (UTC). No server may set the clock before it; and while the clock reads that
    // day or later, no server may move it by more than a year either way. A clock before it (a dead clock battery)
    // may be set to any time after it.
    static QDate buildDate();
    // Why a new time may not be set on a clock that reads now, or nullptr when it may.
    static const char *implausibleStep(const QDateTime &now, const QDateTime &newTime);

protected:
    // The host-name lookup behind inet_host; INADDR_NONE when the name gives no IPv4 address.
    virtual in_addr_t lookupHost(const char *name) const;

private:
    friend class TestAccess;
    // Called, when set, once the exchange's socket is bound and before it is connected, with its local port (the
    // moment a stranger's datagram can still get into it). Set while no exchange runs.
    static std::function<void(quint16 localPort)> s_boundHook;

    Options m_options;
    ClockHold *m_hold = nullptr;
};
