#include "UnpackRoom.h"

#include "platform/FileSystemStats.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QVarLengthArray>

#include <bzlib.h>

#include <cstring>
#include <limits>
#include <memory>

namespace UnpackRoom {

namespace {

constexpr qint64 Block = 512;
// What a long name or an extended header may hold before the rest of it is passed over unread.
constexpr int LongNameCap = 64 * 1024;
constexpr int PaxCap = 1024 * 1024;
constexpr size_t OutputChunk = 64 * 1024;
// What the names of an archive's members may hold in all when they are asked for.
constexpr qint64 NameBudget = qint64(16) << 20;

// The "path", "linkpath" and "size" records of a pax extended header; what cannot be read is left as it was.
void readPax(const QByteArray &text, QByteArray *path, QByteArray *linkPath, qint64 *size)
{
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype blank = text.indexOf(' ', at);
        if (blank < 0)
            return;
        bool ok = false;
        const qint64 length = text.mid(at, blank - at).toLongLong(&ok, 10);
        if (!ok || length <= blank - at + 1 || length > text.size() - at)
            return;
        const QByteArray record = text.mid(blank + 1, length - (blank - at) - 2);
        const qsizetype eq = record.indexOf('=');
        if (eq > 0) {
            const QByteArray key = record.left(eq);
            if (key == "path") {
                *path = record.mid(eq + 1);
            } else if (key == "linkpath") {
                *linkPath = record.mid(eq + 1);
            } else if (key == "size") {
                const qint64 value = record.mid(eq + 1).toLongLong(&ok, 10);
                if (ok && value >= 0)
                    *size = value;
            }
        }
        at += length;
    }
}

struct Totals
{
    quint64 bytes = 0;
    quint64 nestedBytes = 0;
    quint64 inodes = 0;
    quint64 nestedInodes = 0;
    quint64 limit = 0;
    quint64 inodeLimit = 0;
    bool passed = false;
    // The members' names, when asked for, within their budget.
    QList<QByteArray> *names = nullptr;
    qint64 nameBudget = 0;
    bool namesComplete = true;
    void add(bool nested, quint64 room, quint64 newInodes)
    {
        quint64 *counter = nested ? &nestedBytes : &bytes;
        quint64 *inodeCounter = nested ? &nestedInodes : &inodes;
        *counter = saturatingAdd(*counter, room);
        *inodeCounter = saturatingAdd(*inodeCounter, newInodes);
        if (saturatingAdd(bytes, nestedBytes) > limit || saturatingAdd(inodes, nestedInodes) > inodeLimit)
            passed = true;
    }
};

class Bz2Tree;

// A tar stream taken in pieces of any size, its members counted as their headers come.
class TarWalker
{
public:
    TarWalker(Totals *totals, bool nested, quint64 blockSize, const QByteArray &nestedName)
        : m_totals(totals), m_nestedCount(nested), m_blockSize(blockSize), m_count(blockSize), m_nestedName(nestedName)
    {
    }
    ~TarWalker();
    // False once nothing more is to be counted: the end blocks came, or the limit was passed.
    bool feed(const char *data, size_t length);

private:
    enum class State { Header, Extension, Content };
    void header(const uchar *h);
    void startContent(qint64 size, int capture);
    void contentEnded();

    Totals *m_totals;
    const bool m_nestedCount; // this walker counts a root file system inside the archive
    const quint64 m_blockSize;
    Count m_count;
    // What of the count has been added to the totals.
    quint64 m_addedBytes = 0;
    quint64 m_addedInodes = 0;
    const QByteArray m_nestedName;
    bool m_ended = false;

    State m_state = State::Header;
    uchar m_block[Block];
    int m_blockFill = 0;

    // The member whose content passes now: its bytes left, padding included, and of them the content's own.
    qint64 m_left = 0;
    qint64 m_contentLeft = 0;
    char m_captureType = 0; // 'L', 'K' or 'x' while a long name, a long link target or an extended header is read
    int m_captureCap = 0;
    QByteArray m_capture;
    std::unique_ptr<Bz2Tree> m_nested;
    qint64 m_extensionSize = 0; // a sparse member's content, once its extension headers have passed

    // For the next member: a long name and link target, the path, link target and size of an extended header.
    QByteArray m_longName;
    QByteArray m_longLink;
    QByteArray m_paxPath;
    QByteArray m_paxLink;
    qint64 m_paxSize = -1;
};

// A bzip2 stream taken in pieces, its output walked as tar.
class Bz2Tree
{
public:
    Bz2Tree(Totals *totals, bool nested, quint64 blockSize, const QByteArray &nestedName)
        : m_walker(totals, nested, blockSize, nestedName)
    {
        std::memset(&m_stream, 0, sizeof m_stream);
        m_open = BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK;
        m_done = !m_open;
    }
    ~Bz2Tree()
    {
        if (m_open)
            BZ2_bzDecompressEnd(&m_stream);
    }
    bool sawBzip2() const { return m_sawBzip2; }

    // False once nothing more is to be counted from this stream.
    bool feed(const char *data, size_t length)
    {
        if (m_done)
            return false;
        m_stream.next_in = const_cast<char *>(data);
        m_stream.avail_in = unsigned(qMin<size_t>(length, std::numeric_limits<unsigned>::max()));
        size_t rest = length - m_stream.avail_in;
        std::unique_ptr<char[]> out(new char[OutputChunk]);
        for (;;) {
            if (m_streamEnded) {
                // Another stream may follow, as bzip2 decompresses concatenated ones.
                if (m_stream.avail_in == 0 && rest == 0)
                    return true;
                BZ2_bzDecompressEnd(&m_stream);
                char *next = m_stream.next_in;
                unsigned avail = m_stream.avail_in;
                std::memset(&m_stream, 0, sizeof m_stream);
                m_open = BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK;
                if (!m_open)
                    return finish();
                m_stream.next_in = next;
                m_stream.avail_in = avail;
                m_streamEnded = false;
            }
            if (m_stream.avail_in == 0 && rest > 0) {
                const unsigned more = unsigned(qMin<size_t>(rest, std::numeric_limits<unsigned>::max()));
                m_stream.avail_in = more;
                rest -= more;
            }
            m_stream.next_out = out.get();
            m_stream.avail_out = unsigned(OutputChunk);
            const int r = BZ2_bzDecompress(&m_stream);
            const size_t produced = OutputChunk - m_stream.avail_out;
            if (produced > 0) {
                m_sawBzip2 = true;
                if (!m_walker.feed(out.get(), produced))
                    return finish();
            }
            if (r == BZ_STREAM_END) {
                m_sawBzip2 = true;
                m_streamEnded = true;
                continue;
            }
            if (r != BZ_OK)
                return finish(); // not bzip2, or damaged: bzip2 stops here too
            if (produced == 0 && m_stream.avail_in == 0 && rest == 0)
                return true;
        }
    }

private:
    bool finish()
    {
        m_done = true;
        return false;
    }

    TarWalker m_walker;
    bz_stream m_stream;
    bool m_open = false;
    bool m_done = false;
    bool m_streamEnded = false;
    bool m_sawBzip2 = false;
};

TarWalker::~TarWalker() = default;

bool TarWalker::feed(const char *data, size_t length)
{
    const uchar *p = reinterpret_cast<const uchar *>(data);
    while (length > 0 && !m_ended && !m_totals->passed) {
        if (m_state == State::Content) {
            const size_t n = size_t(qMin<quint64>(quint64(m_left), quint64(length)));
            const size_t own = size_t(qMin<qint64>(m_contentLeft, qint64(n)));
            if (own > 0) {
                if (m_captureType && m_capture.size() < m_captureCap)
                    m_capture.append(reinterpret_cast<const char *>(p),
                                     qMin<qsizetype>(qsizetype(own), m_captureCap - m_capture.size()));
                if (m_nested && !m_nested->feed(reinterpret_cast<const char *>(p), own))
                    m_nested.reset();
                m_contentLeft -= qint64(own);
            }
            m_left -= qint64(n);
            p += n;
            length -= n;
            if (m_left == 0)
                contentEnded();
            continue;
        }
        const size_t n = qMin<size_t>(length, size_t(Block - m_blockFill));
        std::memcpy(m_block + m_blockFill, p, n);
        m_blockFill += int(n);
        p += n;
        length -= n;
        if (m_blockFill < Block)
            break;
        m_blockFill = 0;
        if (m_state == State::Extension) {
            // Sparse extension headers: the last one says so in its byte 504.
            if (m_block[504] == 0)
                startContent(m_extensionSize, 0);
            continue;
        }
        header(m_block);
    }
    return !m_ended && !m_totals->passed;
}

void TarWalker::header(const uchar *h)
{
    if (isZeroBlock(h)) {
        // tar stops at the end blocks.
        m_ended = true;
        return;
    }
    if (!headerChecksumMatches(h))
        return; // tar passes such a block over and looks for the next header
    qint64 size = 0;
    if (!headerNumber(h + 124, 12, &size)) {
        m_ended = true; // tar cannot go on past a member whose length it cannot read
        return;
    }
    const char type = char(h[156]);
    switch (type) {
    case 'L':
    case 'K':
        m_captureType = type;
        m_captureCap = LongNameCap;
        startContent(size, LongNameCap);
        return;
    case 'x':
        m_captureType = 'x';
        m_captureCap = PaxCap;
        startContent(size, PaxCap);
        return;
    case 'g':
    case 'V':
        startContent(size, 0);
        return;
    default:
        break;
    }

    QByteArray name = headerName(h);
    if (!m_longName.isEmpty())
        name = m_longName;
    if (!m_paxPath.isEmpty())
        name = m_paxPath;
    QByteArray link = textField(h + 157, 100);
    if (!m_longLink.isEmpty())
        link = m_longLink;
    if (!m_paxLink.isEmpty())
        link = m_paxLink;
    if (m_paxSize >= 0)
        size = m_paxSize;
    m_longName.clear();
    m_longLink.clear();
    m_paxPath.clear();
    m_paxLink.clear();
    m_paxSize = -1;

    if (m_totals->names && !m_nestedCount) {
        if (name.size() <= m_totals->nameBudget) {
            m_totals->names->append(name);
            m_totals->nameBudget -= name.size() + 1;
        } else {
            m_totals->namesComplete = false;
        }
    }
    m_count.add(type, name, size, link);
    const quint64 bytes = m_count.bytes();
    const quint64 inodes = m_count.inodes();
    m_totals->add(m_nestedCount, bytes - m_addedBytes, inodes - m_addedInodes);
    m_addedBytes = bytes;
    m_addedInodes = inodes;
    if (m_totals->passed)
        return;
    if (!carriesContent(type))
        return; // the next block is the next header, whatever the size field says
    while (name.endsWith('/'))
        name.chop(1);
    const bool isFile = type == '0' || type == '\0' || type == '7';
    if (isFile && !m_nestedName.isEmpty() && name.mid(name.lastIndexOf('/') + 1) == m_nestedName)
        m_nested = std::make_unique<Bz2Tree>(m_totals, true, m_blockSize, QByteArray());
    if (type == 'S' && h[482] != 0) {
        m_extensionSize = size;
        m_state = State::Extension;
        return;
    }
    startContent(size, 0);
}

void TarWalker::startContent(qint64 size, int capture)
{
    m_capture.clear();
    if (capture == 0)
        m_captureType = 0;
    m_contentLeft = size;
    m_left = (size + Block - 1) / Block * Block;
    m_state = State::Content;
    if (m_left == 0)
        contentEnded();
}

void TarWalker::contentEnded()
{
    if (m_captureType == 'L') {
        m_longName = textField(reinterpret_cast<const uchar *>(m_capture.constData()), int(m_capture.size()));
    } else if (m_captureType == 'K') {
        m_longLink = textField(reinterpret_cast<const uchar *>(m_capture.constData()), int(m_capture.size()));
    } else if (m_captureType == 'x') {
        readPax(m_capture, &m_paxPath, &m_paxLink, &m_paxSize);
    }
    m_captureType = 0;
    m_capture.clear();
    m_nested.reset();
    m_state = State::Header;
}

} // namespace

quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

QByteArray textField(const uchar *field, int width)
{
    const void *nul = std::memchr(field, 0, size_t(width));
    const int n = nul ? int(static_cast<const uchar *>(nul) - field) : width;
    return QByteArray(reinterpret_cast<const char *>(field), n);
}

QByteArray headerName(const uchar *header)
{
    QByteArray name = textField(header, 100);
    // Only POSIX ustar headers carry a prefix; GNU's old form keeps other fields there.
    if (std::memcmp(header + 257, "ustar\0", 6) == 0) {
        const QByteArray prefix = textField(header + 345, 155);
        if (!prefix.isEmpty())
            name = prefix + '/' + name;
    }
    return name;
}

bool isZeroBlock(const uchar *block)
{
    for (int i = 0; i < Block; ++i)
        if (block[i])
            return false;
    return true;
}

bool headerNumber(const uchar *field, int width, qint64 *out)
{
    if (field[0] & 0x80) {
        // Base 256: the remaining bits, big-endian; a negative value (0xff first) is no size.
        if (field[0] == 0xff)
            return false;
        quint64 v = field[0] & 0x7f;
        for (int i = 1; i < width; ++i) {
            if (v > (quint64(1) << 55))
                return false;
            v = (v << 8) | field[i];
        }
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *out = qint64(v);
        return true;
    }
    int i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    quint64 v = 0;
    bool any = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (v > (quint64(std::numeric_limits<qint64>::max()) - 7) / 8)
            return false;
        v = v * 8 + (field[i] - '0');
        any = true;
    }
    for (; i < width; ++i) {
        if (field[i] != ' ' && field[i] != 0)
            return false;
    }
    // An empty field reads 0, as tar reads it.
    *out = any ? qint64(v) : 0;
    return true;
}

bool headerChecksumMatches(const uchar *header)
{
    qint64 stored = 0;
    if (!headerNumber(header + 148, 8, &stored))
        return false;
    qint64 sum = 0;
    qint64 signedSum = 0;
    for (int i = 0; i < Block; ++i) {
        const bool field = i >= 148 && i < 156;
        sum += field ? ' ' : header[i];
        signedSum += field ? ' ' : qint64(static_cast<signed char>(header[i]));
    }
    return stored == sum || stored == signedSum;
}

quint64 ofMember(char type, qint64 size, quint64 blockSize)
{
    const quint64 block = qMax<quint64>(blockSize, 1);
    switch (type) {
    case '5':
    case 'D':
        return block;
    case '1':
    case '2':
    case '3':
    case '4':
    case '6':
        return 0;
    default: {
        // Files, and kinds tar does not know, which it unpacks as files.
        const quint64 content = quint64(qMax<qint64>(size, 0));
        const quint64 blocks = content / block + (content % block ? 1 : 0);
        return blocks > std::numeric_limits<quint64>::max() / block ? std::numeric_limits<quint64>::max()
                                                                      : blocks * block;
    }
    }
}

bool carriesContent(char type)
{
    switch (type) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
        return false;
    default:
        return true;
    }
}

namespace {
// ext4 keeps a symbolic link's target in the inode when it is shorter than this, else in a block of its own.
constexpr qsizetype InlineLinkTarget = 60;
// An entry of a folder on ext4: its inode, lengths and type (8 bytes) and its name, in 4-byte steps.
quint64 entrySize(qsizetype nameLength) { return (8 + quint64(nameLength) + 3) / 4 * 4; }
constexpr quint64 DigestPrime = 0x100000001b3ULL;
} // namespace

struct Count::Folders
{
    QSet<quint64> seen;
    quint64 key = 0;
};

Count::Count(quint64 blockSize) : m_block(qMax<quint64>(blockSize, 1)), m_folders(new Folders)
{
    // A key no archive can know, so that no two names can be made to look like one folder.
    m_folders->key = QRandomGenerator::system()->generate64();
}

Count::~Count() { delete m_folders; }

quint64 Count::bytes() const
{
    const quint64 entryBlocks = m_entryBytes / m_block + (m_entryBytes % m_block ? 1 : 0);
    const quint64 entries = entryBlocks > std::numeric_limits<quint64>::max() / m_block
                                ? std::numeric_limits<quint64>::max()
                                : entryBlocks * m_block;
    return saturatingAdd(m_bytes, entries);
}

void Count::entry(qsizetype nameLength)
{
    m_entryBytes = saturatingAdd(m_entryBytes, entrySize(nameLength));
}

bool Count::newFolder(quint64 digest, qsizetype nameLength)
{
    if (m_folders->seen.contains(digest))
        return false;
    m_folders->seen.insert(digest);
    m_bytes = saturatingAdd(m_bytes, m_block);
    m_inodes = saturatingAdd(m_inodes, 1);
    entry(nameLength);
    return true;
}

void Count::add(char type, const QByteArray &name, qint64 size, const QByteArray &linkTarget)
{
    // The name's parts as tar makes them: empty parts and "." name no folder of their own. Each part's digest
    // covers the whole path up to it, so that one pass gives every folder on the way.
    struct Part
    {
        quint64 digest;
        qsizetype length;
    };
    QVarLengthArray<Part, 32> parts;
    quint64 digest = m_folders->key;
    qsizetype at = 0;
    while (at <= name.size()) {
        qsizetype end = name.indexOf('/', at);
        if (end < 0)
            end = name.size();
        const qsizetype length = end - at;
        if (length > 0 && !(length == 1 && name.at(at) == '.')) {
            digest = (digest ^ quint64('/')) * DigestPrime;
            for (qsizetype i = at; i < end; ++i)
                digest = (digest ^ quint64(uchar(name.at(i)))) * DigestPrime;
            parts.append({digest, length});
        }
        at = end + 1;
    }
    if (parts.isEmpty())
        return; // the folder unpacked into, which is there already
    const bool folder = type == '5' || type == 'D';
    // Every folder on the way, the member itself when it is one; once a folder is known, so are those above it.
    for (qsizetype i = folder ? parts.size() - 1 : parts.size() - 2; i >= 0; --i) {
        if (!newFolder(parts[i].digest, parts[i].length))
            break;
    }
    if (folder)
        return;
    entry(parts.last().length);
    switch (type) {
    case '1':
        // Another name of a file already counted: no block, but tmpfs takes an inode of its count for each name.
        m_inodes = saturatingAdd(m_inodes, 1);
        return;
    case '2':
        m_inodes = saturatingAdd(m_inodes, 1);
        if (linkTarget.size() >= InlineLinkTarget)
            m_bytes = saturatingAdd(m_bytes, m_block);
        return;
    case '3':
    case '4':
    case '6':
        m_inodes = saturatingAdd(m_inodes, 1);
        return;
    default:
        m_inodes = saturatingAdd(m_inodes, 1);
        m_bytes = saturatingAdd(m_bytes, ofMember('0', size, m_block));
        return;
    }
}

Tree ofCompressedTree(const uchar *data, qint64 length, quint64 blockSize, quint64 limit, const QByteArray &nestedName,
                      quint64 inodeLimit, bool listNames)
{
    Totals totals;
    totals.limit = limit;
    totals.inodeLimit = inodeLimit;
    QList<QByteArray> names;
    if (listNames) {
        totals.names = &names;
        totals.nameBudget = NameBudget;
    }
    Bz2Tree tree(&totals, false, blockSize, nestedName);
    // Fed in slices, so that the count can stop early without reading the rest.
    constexpr qint64 Slice = 1 << 20;
    for (qint64 at = 0; at < length; at += Slice) {
        if (!tree.feed(reinterpret_cast<const char *>(data) + at, size_t(qMin(Slice, length - at))))
            break;
    }
    Tree out;
    out.bytes = totals.bytes;
    out.nestedBytes = totals.nestedBytes;
    out.inodes = totals.inodes;
    out.names = names;
    out.namesComplete = totals.namesComplete;
    out.nestedInodes = totals.nestedInodes;
    out.passedLimit = totals.passed;
    out.bzip2 = tree.sawBzip2();
    return out;
}

bool ofCompressedFile(const QString &file, quint64 blockSize, quint64 limit, Tree *tree, const QByteArray &nestedName,
                      quint64 inodeLimit, bool listNames)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0) {
        *tree = Tree();
        return true;
    }
    const uchar *data = f.map(0, f.size());
    if (!data)
        return false;
    *tree = ofCompressedTree(data, f.size(), blockSize, limit, nestedName, inodeLimit, listNames);
    f.unmap(const_cast<uchar *>(data));
    return true;
}

bool freeSpace(const QString &path, quint64 *freeBytes, quint64 *blockSize)
{
    FileSystemStats stats;
    if (!FileSystemStats::query(path, stats))
        return false;
    *blockSize = qMax<quint64>(stats.blockSize, 1);
    *freeBytes = stats.blocksAvailable > std::numeric_limits<quint64>::max() / *blockSize
                     ? std::numeric_limits<quint64>::max()
                     : stats.blocksAvailable * *blockSize;
    return true;
}

bool freeInodes(const QString &path, quint64 *inodes)
{
    FileSystemStats stats;
    if (!FileSystemStats::query(path, stats) || stats.files == 0)
        return false;
    *inodes = stats.filesAvailable;
    return true;
}

} // namespace UnpackRoom
