/*
 * Judges a signed package file and unpacks it with tar. The file is an archive, then a signature,
 * then a trailer; layoutOf() finds these parts from the end backwards, verify() checks the
 * signature over the archive bytes, and listMembers() walks the tar headers and refuses what it
 * cannot judge. Only after both pass does check() weigh the members and the root file systems
 * inside them against the app dir's free bytes and inodes. startUnpack() repeats the signature and
 * listing steps itself before it starts tar, and unpack() wraps it and waits for the end. Refusals
 * travel as a reason text through an optional why pointer, and where the free space cannot be had,
 * the room checks let the package pass.
 */
#include "UpgradePackage.h"

#include "PackageCheck.h"
#include "UnpackRoom.h"

#include "core/SignatureVerify.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/TarUnpacker.h"
#include "upgrade/Logging.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <functional>

namespace UpgradePackage {

namespace {

// The unit of a tar archive: each header fills one block and each content is padded to whole
// blocks, so every offset the walk in listMembers() stops at is a multiple of it.
constexpr qint64 Block = 512;

// Returns false in every case, so that a caller can set the reason and leave in one statement. A
// null why drops the reason, which lets callers that need only the verdict pass none.
bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

Listing refused(const QString &reason)
{
    Listing l;
    l.why = reason;
    return l;
}

// A file mapped for reading; unmapped when it goes.
class Mapped
{
public:
    bool open(const QString &path, qint64 length)
    {
        m_file.setFileName(path);
        // The length is bounded by the file's size, so that a reader that stays within length
        // stays within the file.
        if (!m_file.open(QIODevice::ReadOnly) || length < 0 || length > m_file.size())
            return false;
        // An empty range succeeds with data() null, since there is nothing to map; whoever needs
        // bytes has to rule out length 0 beforehand, as verify() does.
        if (length == 0)
            return true;
        m_data = m_file.map(0, length);
        return m_data != nullptr;
    }
    ~Mapped()
    {
        // This runs before the members are destroyed, so the file object still exists for the
        // unmap. Pointers taken from data() end here, which is why a Listing keeps offsets and no
        // pointers.
        if (m_data)
            m_file.unmap(const_cast<uchar *>(m_data));
    }
    const uchar *data() const { return m_data; }

private:
    QFile m_file;
    const uchar *m_data = nullptr;
};

// The records of a pax extended header ("<length> <key>=<value>\n" each). Only the name and the size change what
// tar unpacks; keys that make a sparse file or that this reader cannot judge refuse.
bool readPax(const QByteArray &text, QByteArray *path, qint64 *size, QString *why)
{
    // Invariant: at stands on the first digit of a record's length. For "12 path=abc\n" the blank
    // is at 2 and the length 12 counts digits, blank, text and newline; the text is the 12 - 2 - 2
    // = 8 bytes from 3 on, "path=abc", and the next record starts at 12.
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype blank = text.indexOf(' ', at);
        if (blank < 0)
            return fail(why, QStringLiteral("malformed extended header"));
        bool ok = false;
        const qint64 length = text.mid(at, blank - at).toLongLong(&ok, 10);
        // The length must reach past the blank and stay inside the text before the byte at its end
        // is looked at. This also makes every round advance, so the loop ends.
        if (!ok || length <= blank - at + 1 || length > text.size() - at || text.at(at + length - 1) != '\n')
            return fail(why, QStringLiteral("malformed extended header"));
        const QByteArray record = text.mid(blank + 1, length - (blank - at) - 2);
        const qsizetype eq = record.indexOf('=');
        // The key must not be empty, so an equals sign in first place is refused as well as a
        // missing one.
        if (eq <= 0)
            return fail(why, QStringLiteral("malformed extended header"));
        const QByteArray key = record.left(eq);
        const QByteArray value = record.mid(eq + 1);
        // A key that comes twice overwrites the earlier value, so the last record counts.
        if (key == "path") {
            *path = value;
        } else if (key == "size") {
            bool sizeOk = false;
            *size = value.toLongLong(&sizeOk, 10);
            if (!sizeOk || *size < 0)
                return fail(why, QStringLiteral("malformed extended header size"));
        } else if (key.startsWith("GNU.") || key == "linkpath") {
            // Other keys, a modification time for example, fall through and are ignored.
            return fail(why, QStringLiteral("extended header key %1 not allowed").arg(QString::fromLatin1(key)));
        }
        at += length;
    }
    return true;
}

// A name that stays inside the folder it is unpacked into: relative, without a ".." component.
bool safeName(const QByteArray &name, QString *why)
{
    const QString shown = QString::fromUtf8(name);
    if (name.isEmpty())
        return fail(why, QStringLiteral("member without a name"));
    if (name.startsWith('/'))
        return fail(why, QStringLiteral("member %1 has an absolute name").arg(shown));
    // Whole components are compared: "a/../b" is refused while "a..b" passes. Empty parts, from a
    // doubled or trailing slash, and "." pass too.
    for (const QByteArray &part : name.split('/')) {
        if (part == "..")
            return fail(why, QStringLiteral("member %1 climbs out of its folder").arg(shown));
    }
    return true;
}

QString kindRefused(char type, const QString &name)
{
    switch (type) {
    case '1': return QStringLiteral("member %1 is a hard link").arg(name);
    case '2': return QStringLiteral("member %1 is a symbolic link").arg(name);
    case '3': return QStringLiteral("member %1 is a character device").arg(name);
    case '4': return QStringLiteral("member %1 is a block device").arg(name);
    case '6': return QStringLiteral("member %1 is a FIFO").arg(name);
    // Global extended headers ('g') and GNU long link names ('K') end here as well, because
    // listMembers() handles only 'L' and 'x' apart from files and folders.
    default:
        return QStringLiteral("member %1 is of kind '%2', neither a file nor a folder")
            .arg(name, QString::fromLatin1(&type, 1));
    }
}

} // namespace

QString packageFile() { return Paths::app(QStringLiteral("update.tar")); }
QString unpackFolder() { return Paths::app(QStringLiteral("update/new")); }
QString packageFolder() { return Paths::app(QStringLiteral("update/new/re8_rore_vid")); }

namespace {

// Whether what a copy needs, on the app dir's file system of its block size, fits into the app dir's free space
// with the room of the file replaced.
bool fitsWith(const std::function<quint64(quint64 blockSize)> &needed, const QString &replaced)
{
    // needed is a function because the block size, on which the rounding to whole blocks depends,
    // is known only after the file system has been asked.
    quint64 available = 0;
    quint64 blockSize = 1;
    if (!UnpackRoom::freeSpace(Paths::appDir(), &available, &blockSize)) {
        qCDebug(lcUpgrade) << "free space of the app dir unknown; copying";
        return true;
    }
    // The copy replaces the file of an earlier attempt, whose room it gets back.
    const QFileInfo previous(replaced);
    // isFile() follows a symbolic link, so links are excluded by hand: replacing one does not give
    // back its target's room.
    if (previous.isFile() && !previous.isSymLink())
        available = UnpackRoom::saturatingAdd(available, UnpackRoom::ofMember('0', previous.size(), blockSize));
    return needed(blockSize) <= available;
}

} // namespace

bool fitsAppDir(qint64 size, const QString &replaced)
{
    // The file as an unpack lands it, and the reserve every unpack leaves: the database and the settings live there.
    return fitsWith(
        [size](quint64 blockSize) {
            return UnpackRoom::saturatingAdd(UnpackRoom::ofMember('0', size, blockSize),
                                             quint64(FileSystemStats::AppDirReserveBytes));
        },
        replaced);
}

bool packageFitsAppDir(qint64 size, const QString &replaced)
{
    // The size counts twice beside the reserve, without rounding to blocks: a package of
    // 10,000,000 bytes needs 20,000,000 and the reserve. A negative size counts as 0.
    return fitsWith(
        [size](quint64) {
            return 2 * quint64(qMax<qint64>(size, 0)) + quint64(FileSystemStats::AppDirReserveBytes);
        },
        replaced);
}

Layout layoutOf(const QString &package)
{
    Layout layout;
    QFile file(package);
    if (!file.open(QIODevice::ReadOnly)) {
        layout.why = QStringLiteral("%1 cannot be read").arg(package);
        return layout;
    }
    const qint64 size = file.size();
    // The size is compared first, so that the seek position cannot be negative.
    if (size < TrailerSize || !file.seek(size - TrailerSize)) {
        layout.why = QStringLiteral("%1 has no signature trailer").arg(package);
        return layout;
    }
    const QByteArray trailer = file.read(TrailerSize);
    // The trailer is four bytes of signature length, big-endian, followed by the marker. The read
    // length is checked first, so that the comparison never runs over a short buffer.
    if (trailer.size() != TrailerSize || std::memcmp(trailer.constData() + 4, TrailerMarker, MarkerSize) != 0) {
        layout.why = QStringLiteral("%1 has no signature trailer").arg(package);
        return layout;
    }
    const quint32 signatureSize = qFromBigEndian<quint32>(trailer.constData());
    // Only the one signature size that SignatureVerify uses is accepted, and it must fit in front
    // of the trailer; this keeps archiveSize below from going negative.
    if (signatureSize != quint32(SignatureVerify::SignatureSize) || qint64(signatureSize) > size - TrailerSize) {
        layout.why = QStringLiteral("%1 has a trailer that does not fit it").arg(package);
        return layout;
    }
    // What remains in front of signature and trailer is the archive. It can be 0 here, and
    // layoutOf() still reports ok; verify() refuses that case.
    const qint64 archiveSize = size - TrailerSize - signatureSize;
    if (!file.seek(archiveSize)) {
        layout.why = QStringLiteral("%1 cannot be read").arg(package);
        return layout;
    }
    layout.signature = file.read(signatureSize);
    if (layout.signature.size() != qsizetype(signatureSize)) {
        layout.why = QStringLiteral("%1 cannot be read").arg(package);
        return layout;
    }
    layout.archiveSize = archiveSize;
    layout.ok = true;
    return layout;
}

bool verify(const QString &package, qint64 *archiveSize, QString *why, const QString &keyFile)
{
    const Layout layout = layoutOf(package);
    if (!layout.ok)
        return fail(why, layout.why);
    // Refused before mapping, since an empty mapping would hand a null pointer to the signature
    // check.
    if (layout.archiveSize == 0)
        return fail(why, QStringLiteral("%1 holds no archive").arg(package));
    Mapped archive;
    if (!archive.open(package, layout.archiveSize))
        return fail(why, QStringLiteral("%1 cannot be mapped").arg(package));
    QString reason;
    // The signature covers exactly the first archiveSize bytes, not itself or the trailer. An
    // empty keyFile selects the maker's key.
    if (!SignatureVerify::verify(archive.data(), layout.archiveSize, layout.signature,
                                 keyFile.isEmpty() ? SignatureVerify::makerKeyFile() : keyFile, &reason))
        return fail(why, reason);
    // Written on success only; after a refusal the caller's value is unchanged.
    if (archiveSize)
        *archiveSize = layout.archiveSize;
    return true;
}

Listing listMembers(const QString &archive, qint64 length)
{
    // Passed on without opening the file; the other overload refuses length 0 with its usual
    // reason.
    if (length == 0)
        return listMembers(nullptr, 0);
    Mapped mapped;
    if (!mapped.open(archive, length))
        return refused(QStringLiteral("%1 cannot be mapped").arg(archive));
    // The mapping ends on return. The listing stays valid, because it holds names of its own and
    // offsets counted from the archive's start.
    return listMembers(mapped.data(), length);
}

Listing listMembers(const uchar *data, qint64 length)
{
    // Walks header by header. A file of 700 bytes at the archive's start has its header at 0 and
    // its content at 512, which fills two blocks, so the next header is read at 512 + 1024 = 1536.
    if (length <= 0 || length % Block != 0)
        return refused(QStringLiteral("not a tar archive: %1 bytes").arg(length));
    Listing listing;
    QByteArray longName;     // of a GNU long-name record, for the next member
    QByteArray paxPath;      // of a pax extended header, for the next member
    qint64 paxSize = -1;
    bool pending = false;    // a long-name or pax record waits for its member
    qint64 at = 0;
    for (;;) {
        if (at + Block > length)
            return refused(QStringLiteral("archive ends without its end blocks"));
        const uchar *header = data + at;
        // One zero block is enough to end the walk, but an archive that runs out without any is
        // refused above.
        if (UnpackRoom::isZeroBlock(header)) {
            // A long name or extended header must be followed by the member it describes.
            if (pending)
                return refused(QStringLiteral("archive ends inside a member's records"));
            // tar stops at the end blocks; nothing may hide behind them.
            for (qint64 i = at; i < length; ++i)
                if (data[i])
                    return refused(QStringLiteral("data behind the archive's end"));
            break;
        }
        if (!UnpackRoom::headerChecksumMatches(header))
            return refused(QStringLiteral("not a tar archive: header checksum wrong at byte %1").arg(at));
        const char type = char(header[156]);
        qint64 size = 0;
        if (!UnpackRoom::headerNumber(header + 124, 12, &size))
            return refused(QStringLiteral("member size unreadable at byte %1").arg(at));
        // Bounding the size by the archive's length first keeps a huge value from overflowing the
        // rounding and the multiplication that follow.
        if (size > length)
            return refused(QStringLiteral("member runs past the archive's end"));
        const qint64 dataBlocks = (size + Block - 1) / Block;
        if (at + Block + dataBlocks * Block > length)
            return refused(QStringLiteral("member runs past the archive's end"));
        const uchar *content = header + Block;
        // The position moves past the content before the kind is looked at, so the branches that
        // continue already stand on the next header.
        at += Block + dataBlocks * Block;

        if (type == 'L') {
            // tar reads a long name whole: one longer than this reader reads cannot be judged.
            if (size > (1 << 20))
                return refused(QStringLiteral("long name of %1 bytes").arg(size));
            // The cast to int cannot cut the size off, as it is at most 1 MiB here. The name ends
            // at its first NUL.
            longName = UnpackRoom::textField(content, int(size));
            pending = true;
            continue;
        }
        if (type == 'x') {
            // GNU tar keeps only the last extended header before a member: each one starts afresh.
            paxPath.clear();
            // -1 means that no size was given, which keeps an explicit size of 0 apart. A long
            // name that waits is kept: the two kinds of record may stand before the same member.
            paxSize = -1;
            QString why;
            if (!readPax(QByteArray(reinterpret_cast<const char *>(content), size), &paxPath, &paxSize, &why))
                return refused(why);
            pending = true;
            continue;
        }

        // Three sources in rising rank: the header's own name, a GNU long name, the path of an
        // extended header.
        QByteArray name = UnpackRoom::headerName(header);
        if (!longName.isEmpty())
            name = longName;
        if (!paxPath.isEmpty())
            name = paxPath;
        if (paxSize >= 0) {
            // The real content length; the header's field may not hold it.
            if (paxSize > length)
                return refused(QStringLiteral("member runs past the archive's end"));
            // The position has already passed the blocks of the header's size, so only the
            // difference is added. With 0 in the header and 700 in the record it moves two blocks
            // on, by 1024 bytes; with 700 and 600 both take two blocks and only size changes. A
            // record that needs fewer blocks than the header is refused.
            const qint64 extraBlocks = (paxSize + Block - 1) / Block - dataBlocks;
            if (extraBlocks < 0 || at + extraBlocks * Block > length)
                return refused(QStringLiteral("member runs past the archive's end"));
            at += extraBlocks * Block;
            size = paxSize;
        }
        // The records hold for one member only; left standing, they would rename or resize the
        // next one.
        longName.clear();
        paxPath.clear();
        paxSize = -1;
        pending = false;

        QString why;
        if (!safeName(name, &why))
            return refused(why);
        // Three type bytes mean a file: '0', the NUL of old archives and '7', a contiguous file.
        // They are listed as '0' below, so that later code has only '0' and '5' to tell apart.
        const QString shown = QString::fromUtf8(name);
        // tar makes a folder of a file whose name ends in a slash, and reads what its size covers as headers.
        const bool file = type == '0' || type == '\0' || type == '7';
        const char kind = file && name.endsWith('/') ? '5' : type;
        if (kind == '5') {
            if (size != 0)
                return refused(QStringLiteral("folder %1 carries content").arg(shown));
        } else if (!file) {
            return refused(kindRefused(type, shown));
        }
        // The offset counts from data; unpackedRoom() adds it to the same archive's start to reach
        // a nested root file system.
        listing.members.append(Member{name, kind == '5' ? '5' : '0', size, qint64(content - data)});
        listing.totalSize += size;
    }
    listing.ok = true;
    return listing;
}

namespace {

// What the members themselves take once unpacked on a file system of blockSize-byte blocks.
quint64 membersRoom(const Listing &listing, quint64 blockSize, quint64 *inodes = nullptr)
{
    // One Count takes all members, so that a folder shared by several of them is counted once. The
    // link target is empty because a listing holds files and folders only.
    UnpackRoom::Count count(blockSize);
    for (const Member &m : listing.members)
        count.add(m.type, m.name, m.size, QByteArray());
    if (inodes)
        *inodes = count.inodes();
    return count.bytes();
}

} // namespace

bool isRootFileSystem(const QByteArray &memberName)
{
    // As the unpack leaves it: "./re8_rore_vid//name" is "re8_rore_vid/name" there.
    const QString name = QDir::cleanPath(QString::fromUtf8(memberName));
    const QString folder = QLatin1String(PackageFolderName) + QLatin1Char('/');
    if (!name.startsWith(folder))
        return false;
    const QString file = name.mid(folder.size());
    // The file must lie directly in the package folder: "re8_rore_vid/sub/name" fails at the
    // slash.
    return !file.isEmpty() && !file.contains(QLatin1Char('/'))
           && PackageCheck::installNameOf(file) == QLatin1String(PackageCheck::RootfsFile);
}

quint64 unpackedRoom(const uchar *archive, const Listing &listing, quint64 blockSize, quint64 limit, quint64 *inodes)
{
    quint64 inodeCount = 0;
    // Starts from the members as they land, the compressed root file system among them, and then
    // adds what each root file system unpacks to.
    quint64 room = membersRoom(listing, blockSize, &inodeCount);
    for (const Member &m : listing.members) {
        // Stopping here leaves a result that is too small but already above limit, enough for a
        // refusal. It also keeps limit - room in the call below from wrapping around: with limit
        // 1000 and room 400, the tree may take 600.
        if (room > limit)
            break;
        if (m.type != '0' || !isRootFileSystem(m.name))
            continue;
        const UnpackRoom::Tree tree =
            UnpackRoom::ofCompressedTree(archive + m.offset, m.size, blockSize, limit - room);
        qCDebug(lcUpgrade).noquote() << "root file system" << QString::fromUtf8(m.name) << "unpacks to"
                                     << (tree.passedLimit ? QStringLiteral("more than") : QString()) << tree.bytes
                                     << "bytes" << tree.unreadable;
        // A tree that cannot be weighed reports the largest value; the saturating sum keeps it
        // there, where a plain one would wrap to a small number that fits.
        room = UnpackRoom::saturatingAdd(room, tree.bytes);
        inodeCount = UnpackRoom::saturatingAdd(inodeCount, tree.inodes);
    }
    if (inodes)
        *inodes = inodeCount;
    return room;
}

namespace {

// The signature and the members; the listing of the archive's N bytes, or refused with the reason.
bool verifyAndList(const QString &package, qint64 *size, Listing *listing, QString *why)
{
    QString reason;
    // The signature comes first: no header is parsed from an archive whose signature does not
    // match. size and listing must not be null here, while why may be.
    if (!verify(package, size, &reason)) {
        qCDebug(lcUpgrade).noquote() << "package refused:" << reason;
        return fail(why, reason);
    }
    *listing = listMembers(package, *size);
    if (!listing->ok) {
        qCDebug(lcUpgrade).noquote() << "package refused:" << listing->why;
        return fail(why, listing->why);
    }
    return true;
}

// The room that the files and folders below folder hold on a file system of blockSize-byte blocks.
quint64 roomHeldBy(const QString &folder, quint64 blockSize)
{
    quint64 room = 0;
    // The iterator does not enter linked folders, so only what lies below folder itself is
    // counted; a folder that does not exist gives 0.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isSymLink())
            continue;
        room += entry.isDir() ? UnpackRoom::ofMember('5', 0, blockSize)
                              : entry.isFile() ? UnpackRoom::ofMember('0', entry.size(), blockSize) : 0;
    }
    return room;
}

// Whether needed bytes of the available ones leave the app dir's reserve free; reason set when not.
bool leavesReserve(quint64 needed, quint64 available, QString *reason)
{
    const quint64 reserve = quint64(FileSystemStats::AppDirReserveBytes);
    // needed is compared with available first because the difference is unsigned and would wrap.
    // With 100 available and a reserve of 30, 70 passes and 71 does not.
    if (needed <= available && available - needed >= reserve)
        return true;
    *reason = QStringLiteral("the package unpacks to %1 bytes, %2 are free and %3 must stay free")
                  .arg(needed)
                  .arg(available)
                  .arg(reserve);
    return false;
}

// Whether the inodes an unpack makes leave the app dir's reserve of them, where its file system counts any.
bool leavesInodes(quint64 needed, QString *reason)
{
    quint64 free = 0;
    // An unknown count passes, as file systems without a fixed number of inodes report none.
    if (!UnpackRoom::freeInodes(Paths::appDir(), &free))
        return true;
    // With 5000 inodes free, an unpack that makes 3976 passes, as it leaves exactly 1024.
    if (needed <= free && free - needed >= UnpackRoom::AppDirReserveInodes)
        return true;
    *reason = QStringLiteral("the package unpacks to %1 files and folders, %2 inodes are free and %3 must stay free")
                  .arg(needed)
                  .arg(free)
                  .arg(UnpackRoom::AppDirReserveInodes);
    return false;
}

} // namespace

bool check(const QString &package, qint64 *archiveSize, QString *why, bool *noRoom)
{
    // Cleared up front, so that true tells a lack of room apart from a bad signature, a bad
    // archive or a failed mapping.
    if (noRoom)
        *noRoom = false;
    qint64 size = 0;
    Listing listing;
    if (!verifyAndList(package, &size, &listing, why))
        return false;
    quint64 available = 0;
    quint64 blockSize = 1;
    if (UnpackRoom::freeSpace(Paths::appDir(), &available, &blockSize)) {
        // The installation empties the unpack folder before it unpacks: what lies there now is room it gets back.
        const quint64 reclaimed = roomHeldBy(unpackFolder(), blockSize);
        available = UnpackRoom::saturatingAdd(available, reclaimed);
        Mapped mapped;
        if (!mapped.open(package, size))
            return fail(why, QStringLiteral("%1 cannot be mapped").arg(package));
        // The limit matches leavesReserve(): a sum above it also fails there, so a count that
        // stopped early is always refused. At or below the reserve it is 0, since the unsigned
        // difference would wrap.
        const quint64 limit = available > quint64(FileSystemStats::AppDirReserveBytes)
                                  ? available - quint64(FileSystemStats::AppDirReserveBytes)
                                  : 0;
        quint64 inodes = 0;
        const quint64 needed = unpackedRoom(mapped.data(), listing, blockSize, limit, &inodes);
        QString reason;
        // Bytes are judged first. The inode count is complete only if the weighing was not cut
        // short, and in that case the first test has already refused.
        if (!leavesReserve(needed, available, &reason) || !leavesInodes(inodes, &reason)) {
            qCDebug(lcUpgrade).noquote() << "package refused:" << reason;
            if (noRoom)
                *noRoom = true;
            return fail(why, reason);
        }
    } else {
        qCDebug(lcUpgrade) << "free space of the app dir unknown; unpacking";
    }
    if (archiveSize)
        *archiveSize = size;
    return true;
}

std::shared_ptr<StartedProcess> startUnpack(const QString &package, const QString &folder, QString *why)
{
    qint64 archiveSize = 0;
    Listing listing;
    // A refusal comes back as a process that was not started rather than as null, so callers ask
    // wasStarted() and read the reason from why.
    if (!verifyAndList(package, &archiveSize, &listing, why))
        return ScriptedProcess::refused();
    quint64 available = 0;
    quint64 blockSize = 1;
    if (UnpackRoom::freeSpace(Paths::appDir(), &available, &blockSize)) {
        QString reason;
        // Only the members are weighed here, without the contents of a root file system among
        // them; check() does that larger count.
        if (!leavesReserve(membersRoom(listing, blockSize), available, &reason)) {
            qCDebug(lcUpgrade).noquote() << "package refused:" << reason;
            fail(why, reason);
            return ScriptedProcess::refused();
        }
    } else {
        qCDebug(lcUpgrade) << "free space of the app dir unknown; unpacking";
    }
    // tar is given the archive's length along with the package, since the signature and trailer
    // behind it are not part of the archive.
    auto tar = TarUnpacker::start(package, archiveSize, folder);
    if (!tar->wasStarted())
        fail(why, QStringLiteral("tar could not be started into %1").arg(folder));
    return tar;
}

bool unpack(const QString &package, const QString &folder, QString *why)
{
    // Blocks until tar has ended. When the start is refused, startUnpack() has already set the
    // reason.
    const std::shared_ptr<StartedProcess> tar = startUnpack(package, folder, why);
    if (!tar->wasStarted())
        return false;
    TarUnpacker::waitForEnd(*tar);
    // Output and exit code are read after the end has been waited for. Output is only logged, even
    // when there is some; the exit code alone decides.
    const QByteArray output = tar->readOutput();
    if (!output.isEmpty())
        qCDebug(lcUpgrade).noquote() << "tar:" << QString::fromLocal8Bit(output);
    if (tar->exitCode() != 0)
        return fail(why, QStringLiteral("tar ended with %1").arg(tar->exitCode()));
    return true;
}

} // namespace UpgradePackage
