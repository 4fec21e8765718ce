#include "HandedNumbers.h"

#include "datastore/Logging.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

// The file: copy A of every entry, then copy B, each Days entries of EntryBytes, so that the two copies of a day lie
// 8 KiB apart, in blocks of their own. An entry, little-endian: the date as the number yyyyMMdd (0: empty), the mark
// (16 bits), the entry's generation (16 bits, one more at every write of the entry), the CRC-32 of the entry's index
// and those 8 bytes, and 4 zero bytes. Of a day's two copies the one that checks and has the newer generation holds.

namespace {

constexpr int EntryBytes = 16;
constexpr qint64 CopyBytes = qint64(HandedNumbers::Days) * EntryBytes;
constexpr qint64 FileBytes = 2 * CopyBytes;

struct Entry
{
    quint32 date = 0;
    int mark = 0;
    quint16 generation = 0;
    bool valid = false;
};

void put16(uchar *p, quint16 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}
void put32(uchar *p, quint32 v)
{
    put16(p, quint16(v));
    put16(p + 2, quint16(v >> 16));
}
quint16 get16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 get32(const uchar *p) { return get16(p) | (quint32(get16(p + 2)) << 16); }

quint32 checkOf(int index, const uchar *entry)
{
    uchar bytes[12];
    put32(bytes, quint32(index));
    std::memcpy(bytes + 4, entry, 8);
    return quint32(crc32(0, bytes, sizeof bytes));
}

Entry decode(int index, const uchar *p)
{
    Entry e;
    e.date = get32(p);
    e.mark = get16(p + 4);
    e.generation = get16(p + 6);
    e.valid = e.date != 0 && get32(p + 8) == checkOf(index, p) && get32(p + 12) == 0;
    return e;
}

void encode(int index, const Entry &e, uchar *p)
{
    std::memset(p, 0, EntryBytes);
    put32(p, e.date);
    put16(p + 4, quint16(e.mark));
    put16(p + 6, e.generation);
    put32(p + 8, checkOf(index, p));
}

// Whether generation a is later than b, the counter wrapping.
bool later(quint16 a, quint16 b) { return qint16(quint16(a - b)) > 0; }

// "yyyyMMdd" as a number; 0 when it is not eight digits.
quint32 dateNumber(const QString &date)
{
    if (date.size() != 8)
        return 0;
    quint32 n = 0;
    for (const QChar c : date) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        n = n * 10 + quint32(c.unicode() - '0');
    }
    return n;
}

struct State
{
    QMutex lock;
    QString path; // the file what follows belongs to
    bool read = false;
    std::array<Entry, HandedNumbers::Days> a{}, b{};
    QHash<quint32, int> remembered; // what this process handed out, kept or not
};

State &state()
{
    static State s;
    return s;
}

// A day's entry that holds: the copy that checks and is the later one; null when neither checks. *inA tells which.
const Entry *holding(const State &s, int index, bool *inA = nullptr)
{
    const Entry &a = s.a[size_t(index)];
    const Entry &b = s.b[size_t(index)];
    const bool useA = a.valid && (!b.valid || later(a.generation, b.generation) || a.generation == b.generation);
    if (inA)
        *inA = useA;
    if (useA)
        return &a;
    return b.valid ? &b : nullptr;
}

int openFile(const QString &path, int flags, qint64 *size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    // Only a plain file of this one name: a hard link would carry the writes to another name as well.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    *size = st.st_size;
    return fd;
}

void readFile(State &s)
{
    s.read = true;
    s.a.fill(Entry());
    s.b.fill(Entry());
    qint64 size = 0;
    const int fd = openFile(s.path, O_RDONLY, &size);
    if (fd < 0)
        return;
    QByteArray bytes(int(FileBytes), '\0');
    qint64 got = 0;
    while (got < FileBytes) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(FileBytes - got), off_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i < HandedNumbers::Days; ++i) {
        if ((i + 1) * EntryBytes <= got)
            s.a[size_t(i)] = decode(i, p + i * EntryBytes);
        if (CopyBytes + (i + 1) * EntryBytes <= got)
            s.b[size_t(i)] = decode(i, p + CopyBytes + i * EntryBytes);
    }
}

void follow(State &s)
{
    const QString path = HandedNumbers::path();
    if (s.path != path) {
        s.path = path;
        s.read = false;
        s.remembered.clear();
    }
    if (!s.read)
        readFile(s);
}

// Writes the file anew, whole, with every copy that checks; false when it could not be written.
bool makeFile(State &s)
{
    QByteArray bytes(int(FileBytes), '\0');
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    for (int i = 0; i < HandedNumbers::Days; ++i) {
        if (s.a[size_t(i)].valid)
            encode(i, s.a[size_t(i)], p + i * EntryBytes);
        if (s.b[size_t(i)].valid)
            encode(i, s.b[size_t(i)], p + CopyBytes + i * EntryBytes);
    }
    // Only a plain file is replaced: the new file is written to what a link at the name leads to.
    struct stat st;
    const bool foreign = ::lstat(QFile::encodeName(s.path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
    if (foreign || !QDir().mkpath(QFileInfo(s.path).path())
        || !FileOps::writeReplacing(s.path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcDatastore).noquote() << "the record of the numbers handed out cannot be made:" << s.path;
        return false;
    }
    return true;
}

bool fileIsWhole(const State &s)
{
    qint64 size = 0;
    const int fd = openFile(s.path, O_RDONLY, &size);
    if (fd < 0)
        return false;
    ::close(fd);
    return size == FileBytes;
}

} // namespace

QString HandedNumbers::path() { return Paths::app(QStringLiteral("config/handed_numbers")); }

int HandedNumbers::last(const QString &date)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    follow(s);
    const quint32 day = dateNumber(date);
    int mark = s.remembered.value(day);
    for (int i = 0; i < Days && day; ++i) {
        const Entry *e = holding(s, i);
        if (e && e->date == day)
            mark = qMax(mark, e->mark);
    }
    return mark;
}

bool HandedNumbers::prepare()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    follow(s);
    if (fileIsWhole(s))
        return true;
    return makeFile(s);
}

bool HandedNumbers::handOut(const QString &date, int number)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    follow(s);
    const quint32 day = dateNumber(date);
    if (!day || number < 1 || number > 0xffff)
        return false;
    s.remembered[day] = qMax(s.remembered.value(day), number);

    // The day's own entry; else an empty one; else the earliest day's.
    int index = -1;
    for (int i = 0; i < Days && index < 0; ++i) {
        const Entry *e = holding(s, i);
        if (e && e->date == day)
            index = i;
    }
    for (int i = 0; i < Days && index < 0; ++i) {
        if (!holding(s, i))
            index = i;
    }
    if (index < 0) {
        index = 0;
        for (int i = 1; i < Days; ++i) {
            if (holding(s, i)->date < holding(s, index)->date)
                index = i;
        }
    }
    bool inA = true;
    const Entry *held = holding(s, index, &inA);
    if (held && held->date == day && held->mark >= number)
        return true;

    // The file, opened once for the write; made anew first where it is missing or not whole.
    qint64 size = 0;
    int fd = openFile(s.path, O_RDWR, &size);
    if (fd >= 0 && size != FileBytes) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        if (!makeFile(s))
            return false;
        fd = openFile(s.path, O_RDWR, &size);
    }
    Entry next;
    next.date = day;
    next.mark = number;
    next.generation = held ? quint16(held->generation + 1) : 1;
    next.valid = true;
    // The copy that does not hold is written over: a write cut short leaves the other one.
    const bool intoA = !(held && inA);
    uchar bytes[EntryBytes];
    encode(index, next, bytes);
    const off_t offset = off_t((intoA ? 0 : CopyBytes) + qint64(index) * EntryBytes);

    bool kept = false;
    QString why = QStringLiteral("the write was refused");
    if (FileOps::hookAllows(FileOps::Step::Write, s.path)) {
        kept = fd >= 0 && ::pwrite(fd, bytes, EntryBytes, offset) == EntryBytes && ::fdatasync(fd) == 0;
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (fd >= 0)
        ::close(fd);
    if (!kept) {
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the number %1 of %2 handed out is not kept: %3").arg(number).arg(date, why);
        // What the file holds now is not known: it is read again before the next write.
        s.read = false;
        return false;
    }
    (intoA ? s.a : s.b)[size_t(index)] = next;
    return true;
}

void HandedNumbers::forget()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.path.clear();
    s.read = false;
    s.remembered.clear();
    s.a.fill(Entry());
    s.b.fill(Entry());
}
