#include "HandedNumbers.h"

#include "datastore/Logging.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <algorithm>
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
    bool blank = true; // every byte of the copy 0: nothing was ever written there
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
    e.blank = std::all_of(p, p + EntryBytes, [](uchar c) { return c == 0; });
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

// The clock's date as the number yyyyMMdd.
quint32 todayNumber() { return dateNumber(Clock::instance()->now().date().toString(QStringLiteral("yyyyMMdd"))); }

struct State
{
    QMutex lock;
    QString path; // the file what follows belongs to
    bool read = false; // the file was read whole (or is missing, or is none of ours): what follows is what it holds
    std::array<Entry, HandedNumbers::Days> a{}, b{};
    QHash<quint32, int> remembered; // what this process handed out, kept or not
    // The entries whose last write or flush failed in this process: what the file reads there (the kernel's copy,
    // which a failed flush leaves in place) is not known to be on storage, and proves nothing until a write of the
    // entry and a flush after it succeed.
    QSet<int> unproven;
    // The file was made anew and its name may not be on storage yet: the folder is flushed at each write until a
    // flush of it succeeds.
    bool nameUnproven = false;
    std::function<ssize_t(int, void *, size_t, off_t)> reader; // in place of pread, for a test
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

QString failureText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

// Every entry of the file's bytes (zeros past its end) decoded, and the entries neither of whose copies checks said.
void decodeFile(State &s, const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    QStringList damaged;
    int count = 0;
    for (int i = 0; i < HandedNumbers::Days; ++i) {
        s.a[size_t(i)] = decode(i, p + i * EntryBytes);
        s.b[size_t(i)] = decode(i, p + CopyBytes + i * EntryBytes);
        if (holding(s, i) || (s.a[size_t(i)].blank && s.b[size_t(i)].blank))
            continue;
        // The day the copies name, which may be damaged as well.
        if (++count <= 8)
            damaged << QStringLiteral("%1 (%2 / %3)").arg(i).arg(s.a[size_t(i)].date).arg(s.b[size_t(i)].date);
    }
    if (count > 0)
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the record of the numbers handed out: %1 entries fail their checks in both copies, "
                              "their marks are lost: %2%3")
                   .arg(count)
                   .arg(damaged.join(QLatin1String(", ")),
                        count > damaged.size() ? QStringLiteral(", ...") : QString());
}

// Reads the file whole into the state. A file that is missing, or is no plain file (a folder, a symbolic link: a name
// the record is never kept under), reads as an empty record. False, said in the debug log, when the file cannot be
// read or gives fewer bytes than it holds: nothing of it is taken then, and it is read again at the next use.
bool readFile(State &s)
{
    s.read = false;
    s.a.fill(Entry());
    s.b.fill(Entry());
    const auto failed = [&s](const QString &why) {
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the record of the numbers handed out cannot be read, no number is handed out until it "
                              "is: %1: %2")
                   .arg(s.path, why);
        return false;
    };
    const int fd =
        ::open(QFile::encodeName(s.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT && error != ELOOP && error != ENOTDIR)
            return failed(failureText(error));
        s.read = true;
        return true;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(failureText(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        s.read = true;
        return true;
    }
    // A file cut short holds the entries before its end; one longer than the record holds nothing more of it.
    const qint64 size = qMin<qint64>(st.st_size, FileBytes);
    QByteArray bytes(int(FileBytes), '\0');
    qint64 got = 0;
    QString why;
    while (got < size) {
        const size_t want = size_t(size - got);
        const ssize_t n = s.reader ? s.reader(fd, bytes.data() + got, want, off_t(got))
                                   : ::pread(fd, bytes.data() + got, want, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = failureText(errno);
            break;
        }
        if (n == 0) {
            why = QStringLiteral("%1 of its %2 bytes read").arg(got).arg(size);
            break;
        }
        got += n;
    }
    ::close(fd);
    if (got < size)
        return failed(why);
    decodeFile(s, bytes);
    s.read = true;
    return true;
}

bool follow(State &s)
{
    const QString path = HandedNumbers::path();
    if (s.path != path) {
        s.path = path;
        s.read = false;
        s.remembered.clear();
        s.unproven.clear();
        s.nameUnproven = false;
    }
    if (!s.read)
        readFile(s);
    return s.read;
}

// Flushes the folder of the file, so that a name the file was given is on storage; false when the flush failed (a
// test fails it through the flush step of the file-operations hook).
bool flushFolder(const State &s, QString *why)
{
    const QString folder = QFileInfo(s.path).path();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool flushed = false;
    if (fd >= 0) {
        if (FileOps::hookAllows(FileOps::Step::Flush, folder))
            flushed = ::fsync(fd) == 0;
        else
            errno = EIO;
    }
    if (!flushed)
        *why = failureText(errno);
    if (fd >= 0)
        ::close(fd);
    return flushed;
}

// Writes the file anew, whole, with every copy that checks; false when it could not be written. The new file is
// flushed by the descriptor that wrote it before it takes the name, so every entry it holds is on storage; its name
// is, once a flush of the folder succeeds (here, or at a later write).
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
    s.unproven.clear();
    QString why;
    s.nameUnproven = !flushFolder(s, &why);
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

// Whether the entry is one of the day's whose two copies both fail their checks: what it held of the day is lost.
bool lostOf(const State &s, int index, quint32 day)
{
    const Entry &a = s.a[size_t(index)];
    const Entry &b = s.b[size_t(index)];
    return day && !holding(s, index) && !(a.blank && b.blank) && (a.date == day || b.date == day);
}

// The entry the day's mark goes into when it has none that holds: one never written, else one whose copies both
// fail their checks (but the day's own: written over, its loss would no longer be known), else the earliest day's, as
// long as that day is before today and before the day itself. Never the entry of today or of a day after it: the clock
// can come back to such a day, and its entry alone may prove numbers whose rows are gone. -1 where none is left: every
// entry holds such a day, or a day between the day itself and today (then the day is the earliest, and it is the one
// that gives way). Where no entry holds a day at all, one of the day's own lost ones.
int freeEntry(const State &s, quint32 day, quint32 today)
{
    for (int i = 0; i < HandedNumbers::Days; ++i) {
        if (s.a[size_t(i)].blank && s.b[size_t(i)].blank)
            return i;
    }
    int index = -1;
    bool anyHeld = false;
    for (int i = 0; i < HandedNumbers::Days; ++i) {
        const Entry *e = holding(s, i);
        if (!e && !lostOf(s, i, day))
            return i;
        anyHeld = anyHeld || e;
        if (e && e->date < today && e->date < day && (index < 0 || e->date < holding(s, index)->date))
            index = i;
    }
    return index >= 0 || anyHeld ? index : 0;
}

} // namespace

QString HandedNumbers::path() { return Paths::app(QStringLiteral("config/handed_numbers")); }

namespace {

// The day's mark as the file read holds it, with what this process handed out besides.
int markOf(const State &s, quint32 day)
{
    int mark = s.remembered.value(day);
    for (int i = 0; i < HandedNumbers::Days && day; ++i) {
        const Entry *e = holding(s, i);
        if (e && e->date == day)
            mark = qMax(mark, e->mark);
    }
    return mark;
}

} // namespace

int HandedNumbers::last(const QString &date, bool *lost)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    if (lost)
        *lost = false;
    if (!follow(s))
        return -1;
    const quint32 day = dateNumber(date);
    for (int i = 0; i < Days && day && lost; ++i) {
        if (lostOf(s, i, day))
            *lost = true;
    }
    return markOf(s, day);
}

bool HandedNumbers::prepare()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    // A file that could not be read is left as it is: what it holds is not known.
    if (!follow(s))
        return false;
    if (fileIsWhole(s))
        return true;
    return makeFile(s);
}

namespace {

// How many days from today on the file holds and the marks name, together.
int daysFrom(const State &s, const QList<QPair<quint32, int>> &marks, quint32 today)
{
    QSet<quint32> days;
    for (int i = 0; i < HandedNumbers::Days; ++i) {
        const Entry *e = holding(s, i);
        if (e && e->date >= today)
            days.insert(e->date);
    }
    for (const auto &mark : marks) {
        if (mark.first >= today)
            days.insert(mark.first);
    }
    return int(days.size());
}

// Makes the file hold at least each day's mark (the days in rising order), with one flush after the writes. A mark is
// kept once a write of its entry and a flush after it succeeded in this process, or the file held it when it was read
// and no write or flush of the entry has failed since: a mark read back after a failed one is only what the kernel
// still holds of a write it could not put on storage, so that entry is written and flushed again, with the larger of
// the two marks. For a door, every day's entry is written and flushed even where the file reads its mark: what an
// earlier process wrote may be there only because the kernel kept a write whose flush failed, which this process
// cannot tell. A day without an entry of its own takes a free one (freeEntry()), never that of today or a later day;
// where none is left, a door gives up a day before today (the earliest of those it and the file hold, since the days
// come in rising order and each takes the place of an earlier one only), and a number handed out is refused. A day of
// today or later that finds none refuses the whole call before anything is written: its mark would take the place of
// a day the clock can come back to. True when every mark is kept so; false, with *why, when a write or the flush
// failed: the entries written are not known to be on storage then, the file is read anew before its next use, and
// what it holds there proves nothing until a write and a flush of them succeed. Called with the lock held and the file
// read.
bool keepMarks(State &s, const QList<QPair<quint32, int>> &marks, bool door, quint32 today, QString *why)
{
    struct Write
    {
        int index;
        qint64 offset;
        uchar bytes[EntryBytes];
    };
    QList<Write> writes;
    // What the file held before the call, put back where the call is refused before any write.
    const auto a = s.a;
    const auto b = s.b;
    for (const auto &[day, number] : marks) {
        // The day's own entry; else a free one.
        int index = -1;
        for (int i = 0; i < HandedNumbers::Days && index < 0; ++i) {
            const Entry *e = holding(s, i);
            if (e && e->date == day)
                index = i;
        }
        if (index < 0)
            index = freeEntry(s, day, today);
        if (index < 0 && door && day < today)
            continue;
        if (index < 0) {
            s.a = a;
            s.b = b;
            if (day < today)
                *why = QStringLiteral("every entry holds a later day: this one is the earliest, and gives way");
            else
                *why = QStringLiteral("%1 days from today on, more than the %2 the record keeps: the clock can come "
                                      "back to each, and none gives its entry away")
                           .arg(daysFrom(s, marks, today))
                           .arg(HandedNumbers::Days);
            return false;
        }
        bool inA = true;
        const Entry *held = holding(s, index, &inA);
        const bool own = held && held->date == day;
        if (own && held->mark >= number && !s.unproven.contains(index) && !door)
            continue;
        Entry next;
        next.date = day;
        next.mark = own ? qMax(held->mark, number) : number;
        next.generation = held ? quint16(held->generation + 1) : 1;
        next.valid = true;
        next.blank = false;
        // The copy that does not hold is written over: a write cut short leaves the other one.
        const bool intoA = !(held && inA);
        Write write;
        write.index = index;
        write.offset = (intoA ? 0 : CopyBytes) + qint64(index) * EntryBytes;
        encode(index, next, write.bytes);
        writes << write;
        // Taken as the file's at once, so that the next day of the same call finds the entry taken; a failure below
        // has the file read anew.
        (intoA ? s.a : s.b)[size_t(index)] = next;
    }
    if (writes.isEmpty())
        return true;

    // The file, opened once for the writes; made anew first where it is missing or not whole.
    qint64 size = 0;
    int fd = openFile(s.path, O_RDWR, &size);
    if (fd >= 0 && size != FileBytes) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        if (!makeFile(s))
            *why = QStringLiteral("the file cannot be made");
        else if ((fd = openFile(s.path, O_RDWR, &size)) < 0)
            *why = QStringLiteral("the file cannot be opened: ") + failureText(errno);
    }
    bool kept = fd >= 0;
    for (const Write &write : std::as_const(writes)) {
        if (!kept)
            break;
        if (!FileOps::hookAllows(FileOps::Step::Write, s.path)) {
            kept = false;
            *why = QStringLiteral("the write was refused");
        } else if (::pwrite(fd, write.bytes, EntryBytes, off_t(write.offset)) != EntryBytes) {
            kept = false;
            *why = failureText(errno);
        }
    }
    // Only the flush of this descriptor, right after its writes, tells whether they are on storage.
    if (kept && !FileOps::hookAllows(FileOps::Step::Flush, s.path)) {
        kept = false;
        *why = QStringLiteral("the flush failed: ") + failureText(EIO);
    } else if (kept && ::fdatasync(fd) != 0) {
        kept = false;
        *why = QStringLiteral("the flush failed: ") + failureText(errno);
    }
    if (fd >= 0)
        ::close(fd);
    if (kept && s.nameUnproven) {
        QString folderWhy;
        kept = flushFolder(s, &folderWhy);
        s.nameUnproven = !kept;
        if (!kept)
            *why = QStringLiteral("the flush of its folder failed: ") + folderWhy;
    }
    for (const Write &write : std::as_const(writes)) {
        if (kept)
            s.unproven.remove(write.index);
        else
            s.unproven.insert(write.index);
    }
    if (!kept)
        s.read = false; // what the file holds now is not known: it is read again before the next use
    return kept;
}

} // namespace

bool HandedNumbers::handOut(const QString &date, int number)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    const quint32 day = dateNumber(date);
    if (!day || number < 1 || number > 0xffff)
        return false;
    const bool known = follow(s);
    s.remembered[day] = qMax(s.remembered.value(day), number);
    if (!known) {
        // Nothing is written over a file that was not read whole: its entries would go.
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the number %1 of %2 handed out is not kept: the record could not be read")
                   .arg(number)
                   .arg(date);
        return false;
    }
    QString why;
    if (keepMarks(s, {{day, number}}, false, todayNumber(), &why))
        return true;
    qCWarning(lcDatastore).noquote()
        << QStringLiteral("the number %1 of %2 handed out is not kept: %3").arg(number).arg(date, why);
    return false;
}

QDate HandedNumbers::earliestDay() { return Clock::instance()->now().date().addDays(1 - Days); }

bool HandedNumbers::keepHeld(const QMap<QString, int> &marks)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    // The file keeps Days days, and a day before the last of them would take the place of a later one.
    const quint32 earliest = dateNumber(earliestDay().toString(QStringLiteral("yyyyMMdd")));
    QMap<quint32, int> kept;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        const quint32 day = dateNumber(it.key());
        if (day && day >= earliest && it.value() >= 1 && it.value() <= 0xffff)
            kept[day] = it.value();
    }
    QString why = QStringLiteral("the record could not be read");
    const bool known = follow(s);
    // Today's mark as it reads (what this process handed out, and the file's entry) is what the day's runs number
    // after and what an import weighs a file's rows of today by: written and flushed with the rest.
    const quint32 today = todayNumber();
    const int todays = known ? markOf(s, today) : 0;
    if (todays > 0)
        kept[today] = qMax(kept.value(today), todays);
    if (kept.isEmpty())
        return true;
    QList<QPair<quint32, int>> days;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        days.append({it.key(), it.value()});
    if (known && keepMarks(s, days, true, today, &why))
        return true;
    qCWarning(lcDatastore).noquote()
        << QStringLiteral("the numbers rows hold of %1 days are not kept as handed out, the rows stay: %2")
               .arg(days.size())
               .arg(why);
    return false;
}

void HandedNumbers::forget()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.path.clear();
    s.read = false;
    s.remembered.clear();
    s.unproven.clear();
    s.nameUnproven = false;
    s.a.fill(Entry());
    s.b.fill(Entry());
}

void HandedNumbers::setReader(Reader reader)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.reader = std::move(reader);
}
