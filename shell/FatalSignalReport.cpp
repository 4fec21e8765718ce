#include "FatalSignalReport.h"

#include "core/DebugLog.h"
#include "instrument/SafeOutputs.h"
#include "platform/CheckedFile.h"
#include "shell/Logging.h"

#include <QDebug>
#include <QFile>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Everything below is set by prepare() on the GUI thread before the handlers are installed, and only read in
// signal context.
int g_dirFd = -1;
long g_utcOffset = 0;
int g_pipeRead = -1;
int g_pipeWrite = -1;
// Short day names of the debug log's time stamps, Monday first, as UTF-8 with a terminating zero.
char g_dayNames[7][32];

// The thread that is writing the report (0: none yet).
std::atomic<long> g_reporter{0};
static_assert(std::atomic<long>::is_always_lock_free, "the handler needs a lock-free flag");

// Report storage: static, so that the handler never touches the heap.
constexpr std::size_t SymbolBufferSize = 128 * 1024;
constexpr std::size_t ReportBufferSize = 2 * SymbolBufferSize + 512;
char g_symbols[SymbolBufferSize];
char g_report[ReportBufferSize];
void *g_frames[FatalSignalReport::MaxFrames];

// Appends to a fixed buffer, cutting what does not fit.
struct Writer
{
    char *buf;
    std::size_t size;
    std::size_t len = 0;

    void put(const char *s, std::size_t n)
    {
        if (n > size - len)
            n = size - len;
        std::memcpy(buf + len, s, n);
        len += n;
    }
    void put(const char *s) { put(s, std::strlen(s)); }
    void put(char c) { put(&c, 1); }
    // Decimal, zero-padded to width.
    void number(long value, int width = 1)
    {
        char digits[24];
        int n = 0;
        bool negative = value < 0;
        unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < int(sizeof digits));
        while (n < width && n < int(sizeof digits))
            digits[n++] = '0';
        if (negative)
            put('-');
        while (n > 0)
            put(digits[--n]);
    }
};

struct LocalTime
{
    long year;
    int month, day, hour, minute, second;
    int dayOfWeek; // 1 Monday .. 7 Sunday
};

long floorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar), by integer arithmetic only.
LocalTime localTime(std::time_t now, long offset)
{
    const long local = static_cast<long>(now) + offset;
    long days = floorDiv(local, 86400);
    const long secs = local - days * 86400;

    LocalTime t{};
    t.hour = int(secs / 3600);
    t.minute = int(secs / 60 % 60);
    t.second = int(secs % 60);
    // 1970-01-01 was a Thursday.
    t.dayOfWeek = int(((days % 7) + 7 + 3) % 7) + 1;

    days += 719468;
    const long era = floorDiv(days, 146097);
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    t.day = int(doy - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    return t;
}

void writeAll(int fd, const char *data, std::size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        len -= std::size_t(n);
    }
}

// Turns the frames into their symbolic texts, one per line, each ending in "\r\n". The symbolizer writes only to a
// descriptor, so the texts go through the prepared pipe and are read back; both ends never block, and a text that
// does not fit into the pipe is cut. Gives the length written into out, 0 when no text could be produced.
std::size_t frameTexts(void *const *frames, int count, Writer &out)
{
    if (g_pipeRead < 0 || g_pipeWrite < 0)
        return 0;
    char scratch[256];
    // Left over from an earlier report that was cut: not ours.
    while (::read(g_pipeRead, scratch, sizeof scratch) > 0) {
    }
    backtrace_symbols_fd(const_cast<void **>(frames), count, g_pipeWrite);

    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(g_pipeRead, g_symbols + got, SymbolBufferSize - got);
        if (n > 0) {
            got += std::size_t(n);
            if (got == SymbolBufferSize)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    const std::size_t before = out.len;
    for (std::size_t i = 0; i < got; ++i) {
        if (g_symbols[i] == '\n')
            out.put("\r\n", 2);
        else
            out.put(g_symbols[i]);
    }
    return out.len - before;
}

bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE; }

} // namespace

namespace FatalSignalReport {

bool prepare()
{
    // The unwinder is loaded by the first backtrace(), which allocates: done here rather than in the handler.
    void *warmUp[2];
    backtrace(warmUp, 2);

    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    g_utcOffset = local.tm_gmtoff;

    const QLocale locale = QLocale::system();
    for (int d = 1; d <= 7; ++d) {
        const QByteArray name = locale.dayName(d, QLocale::ShortFormat).toUtf8();
        const std::size_t n = std::min<std::size_t>(std::size_t(name.size()), sizeof g_dayNames[0] - 1);
        std::memcpy(g_dayNames[d - 1], name.constData(), n);
        g_dayNames[d - 1][n] = '\0';
    }

    if (g_pipeRead < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            // Room for a hundred long C++ frame names at once; the default size is kept when this is refused.
            ::fcntl(fds[1], F_SETPIPE_SZ, int(SymbolBufferSize));
            g_pipeRead = fds[0];
            g_pipeWrite = fds[1];
        }
    }

    const int old = g_dirFd;
    const QByteArray folder = QFile::encodeName(DebugLog::logFolder());
    g_dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (old >= 0)
        ::close(old);
    return g_dirFd >= 0;
}

void install()
{
    for (int sig : HandledSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = dump;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        if (::sigaction(sig, &action, nullptr) != 0)
            qCDebug(lcShell) << "can't catch sig" << sig;
    }
    // Qt ignores SIGPIPE from the first write to a socket on (so that a peer closing a connection does not end the
    // process); from then on a broken pipe is an error code for the writer and never reaches dump().
}

bool dayFileName(std::time_t now, long utcOffsetSeconds, char *out, std::size_t size)
{
    const LocalTime t = localTime(now, utcOffsetSeconds);
    Writer w{out, size};
    w.put("DebugLog_");
    w.number(t.year, 4);
    w.number(t.month, 2);
    w.number(t.day, 2);
    w.put(".txt");
    if (w.len >= size)
        return false;
    out[w.len] = '\0';
    return true;
}

long preparedUtcOffset() { return g_utcOffset; }

int writeReport(int sig, void *const *frames, int count, std::time_t now)
{
    if (count <= 0)
        return 1;
    if (count > MaxFrames)
        count = MaxFrames;

    const LocalTime t = localTime(now, g_utcOffset);
    Writer w{g_report, ReportBufferSize};
    // The debug log's line: "[yyyy-MM-dd hh:mm:ss ddd] Debug: " and the message, here the report in quotes and a
    // blank.
    w.put('[');
    w.number(t.year, 4);
    w.put('-');
    w.number(t.month, 2);
    w.put('-');
    w.number(t.day, 2);
    w.put(' ');
    w.number(t.hour, 2);
    w.put(':');
    w.number(t.minute, 2);
    w.put(':');
    w.number(t.second, 2);
    w.put(' ');
    w.put(g_dayNames[t.dayOfWeek - 1]);
    w.put("] Debug: \"sigid:");
    w.number(sig);
    w.put("\r\nObtained ");
    w.number(count);
    w.put(" stack frames.nm\r\n");
    if (frameTexts(frames, count, w) == 0)
        return 1;
    w.put("\" \n");

    char name[64];
    if (g_dirFd < 0 || !dayFileName(now, g_utcOffset, name, sizeof name))
        return 0;
    // Only the log's own plain file: a link there is not written through, and a FIFO or a device does not hold the
    // handler (and with it the process) in its open.
    const int fd = CheckedFile::openRegularAt(g_dirFd, name, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return 0;
    // One write, so that a line that another thread logs meanwhile lands before or after the report, not inside.
    writeAll(fd, g_report, w.len);
    ::close(fd);
    return 0;
}

} // namespace FatalSignalReport

void dump(int sig, siginfo_t *, void *)
{
    // The heaters and the LEDs off first, whatever becomes of the report; again just before the end, since the run's
    // threads go on writing their outputs while the report is made.
    SafeOutputs::outputsOffFromSignal();
    const long self = ::syscall(SYS_gettid);
    long reporter = 0;
    if (!g_reporter.compare_exchange_strong(reporter, self)) {
        if (reporter == self) {
            // A second signal on the thread that is writing the report: a fault inside the report ends the process
            // without one; anything else lets the report finish.
            if (isFault(sig))
                ::_exit(1);
            return;
        }
        // Another thread is writing the report and ends the process when done.
        for (;;)
            ::pause();
    }
    std::memset(g_frames, 0, sizeof g_frames);
    const int count = backtrace(g_frames, FatalSignalReport::MaxFrames);
    const int status = FatalSignalReport::writeReport(sig, g_frames, count, std::time(nullptr));
    SafeOutputs::outputsOffFromSignal();
    ::_exit(status);
}
