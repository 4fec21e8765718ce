#include "UnpackRoom.h"

#include "platform/FileSystemStats.h"
#include "upgrade/Logging.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QVarLengthArray>

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

namespace UnpackRoom {

namespace {

constexpr qint64 Block = 512;
// What a long name or an extended header may hold. tar reads them whole, so one that is longer cannot be weighed:
// the archive is refused.
constexpr int LongNameCap = 64 * 1024;
constexpr int PaxCap = 1024 * 1024;
constexpr size_t OutputChunk = 64 * 1024;

quint64 blocksOf(quint64 count, quint64 block)
{
    return count > std::numeric_limits<quint64>::max() / block ? std::numeric_limits<quint64>::max() : count * block;
}

// The blocks a file system without extents (ext2 and ext3, as the board's root partition is made) takes to map a
// file's blocks, beside the blocks themselves. The inode maps the first 12 blocks; an indirect block of P four-byte
// numbers (P = block / 4) the next P; a double indirect block over P indirect ones the next P * P; a triple indirect
// block over P double ones the next P * P * P. Only the index blocks over blocks that are written are made, so
// regions far apart (4 MiB on 4 KiB blocks, or 4 GiB) each pay their own. The regions of a file come one after
// the other; an index block the region just before already counted is not counted again, so regions in the order
// tar writes them count what ext3 takes, and any other order only more. ext4 and tmpfs map with less: the same
// bound holds for them.
class BlockMap
{
public:
    explicit BlockMap(quint64 blockSize)
        : m_block(qBound<quint64>(MinBlock, blockSize, MaxBlock)), m_per(m_block / 4),
          m_doubleStart(Direct + m_per), m_tripleStart(m_doubleStart + m_per * m_per)
    {
    }

    // The index blocks, in bytes, that the region's blocks add to those of the regions before.
    quint64 add(quint64 offset, quint64 length)
    {
        if (length == 0)
            return 0;
        const quint64 first = offset / m_block;
        const quint64 last = (offset + length - 1) / m_block;
        quint64 blocks = 0;
        if (last >= Direct && first < m_doubleStart && !m_single) {
            m_single = true;
            ++blocks;
        }
        if (last >= m_doubleStart && first < m_tripleStart) {
            const quint64 a = qMax(first, m_doubleStart) - m_doubleStart;
            const quint64 b = qMin(last, m_tripleStart - 1) - m_doubleStart;
            blocks += root(&m_double) + level(a / m_per, b / m_per, &m_lastDouble);
        }
        if (last >= m_tripleStart) {
            // Past what the triple indirect block maps, ext3 writes nothing (the write fails): counted as if it
            // went on, which only adds.
            const quint64 a = qMax(first, m_tripleStart) - m_tripleStart;
            const quint64 b = last - m_tripleStart;
            blocks += root(&m_triple) + level(a / (m_per * m_per), b / (m_per * m_per), &m_lastTripleMiddle)
                      + level(a / m_per, b / m_per, &m_lastTripleLeaf);
        }
        return blocksOf(blocks, m_block);
    }

private:
    // ext2's smallest block; past the largest a file system is no ext2 or ext3.
    static constexpr quint64 MinBlock = 1024;
    static constexpr quint64 MaxBlock = 64 * 1024;
    static constexpr quint64 Direct = 12;
    static constexpr quint64 None = std::numeric_limits<quint64>::max();

    static quint64 root(bool *counted) { return std::exchange(*counted, true) ? 0 : 1; }
    // Index blocks first to last of one level, the last one counted before left out.
    static quint64 level(quint64 first, quint64 last, quint64 *lastCounted)
    {
        const quint64 blocks = last - first + 1 - (first == *lastCounted ? 1 : 0);
        *lastCounted = last;
        return blocks;
    }

    quint64 m_block;
    quint64 m_per;
    quint64 m_doubleStart;
    quint64 m_tripleStart;
    bool m_single = false;
    bool m_double = false;
    bool m_triple = false;
    quint64 m_lastDouble = None;
    quint64 m_lastTripleMiddle = None;
    quint64 m_lastTripleLeaf = None;
};

// The blocks that a region of a sparse file takes once written: every block it touches, counted for each region
// (two regions that share a block count it twice, which only adds), and the index blocks that map them. False when
// the region's end does not fit.
bool addRegion(quint64 offset, quint64 length, quint64 block, BlockMap *map, quint64 *room, quint64 *data)
{
    if (offset > std::numeric_limits<quint64>::max() - length)
        return false;
    *data = saturatingAdd(*data, length);
    if (length == 0)
        return true; // tar only truncates there
    const quint64 first = offset / block;
    const quint64 last = (offset + length - 1) / block;
    *room = saturatingAdd(*room, saturatingAdd(blocksOf(last - first + 1, block), map->add(offset, length)));
    return true;
}

bool decimal(const QByteArray &text, quint64 *out)
{
    if (text.isEmpty() || text.size() > 19)
        return false;
    quint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
    }
    *out = v;
    return true;
}

// What an extended header says of the member after it: its name, link target and size, and whether and how it is
// sparse. GNU tar reads only the last extended header before a member, so each one starts afresh.
struct Pax
{
    QByteArray path;
    QByteArray linkPath;
    qint64 size = -1;
    QByteArray sparseName; // GNU.sparse.name, the real name of a sparse member (the header names a stand-in)
    bool sparse = false;   // some GNU.sparse record came
    bool sparseMap = false; // the regions came in the header (the 0.0 and 0.1 forms)
    qint64 major = -1;
    qint64 minor = -1;
    // The regions of the 0.x forms: the blocks they take and the bytes of content they read.
    quint64 regionRoom = 0;
    quint64 regionData = 0;
};

// The records of a pax extended header ("<length> <key>=<value>\n" each) that change what tar unpacks. False when a
// record cannot be read, so that the member it describes cannot be weighed.
bool readPax(const QByteArray &text, quint64 block, Pax *pax)
{
    qint64 offset = -1; // a GNU.sparse.offset waiting for its GNU.sparse.numbytes
    BlockMap map(block);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype blank = text.indexOf(' ', at);
        if (blank < 0)
            return false;
        quint64 length = 0;
        if (!decimal(text.mid(at, blank - at), &length) || length <= quint64(blank - at + 1)
            || length > quint64(text.size() - at) || text.at(at + qsizetype(length) - 1) != '\n')
            return false;
        const QByteArray record = text.mid(blank + 1, qsizetype(length) - (blank - at) - 2);
        at += qsizetype(length);
        const qsizetype eq = record.indexOf('=');
        if (eq <= 0)
            return false;
        const QByteArray key = record.left(eq);
        const QByteArray value = record.mid(eq + 1);
        quint64 number = 0;
        if (key == "path") {
            pax->path = value;
        } else if (key == "linkpath") {
            pax->linkPath = value;
        } else if (key == "size") {
            if (!decimal(value, &number) || number > quint64(std::numeric_limits<qint64>::max()))
                return false;
            pax->size = qint64(number);
        } else if (key.startsWith("GNU.sparse.")) {
            pax->sparse = true;
            const QByteArray field = key.mid(11);
            if (field == "name") {
                pax->sparseName = value;
            } else if (field == "major" || field == "minor") {
                if (!decimal(value, &number))
                    return false;
                (field == "major" ? pax->major : pax->minor) = qint64(qMin<quint64>(number, 1 << 20));
            } else if (field == "offset") {
                if (!decimal(value, &number) || offset >= 0 || number > quint64(std::numeric_limits<qint64>::max()))
                    return false;
                offset = qint64(number);
                pax->sparseMap = true;
            } else if (field == "numbytes") {
                if (!decimal(value, &number) || offset < 0
                    || !addRegion(quint64(offset), number, block, &map, &pax->regionRoom, &pax->regionData))
                    return false;
                offset = -1;
            } else if (field == "map") {
                pax->sparseMap = true;
                const QList<QByteArray> numbers = value.isEmpty() ? QList<QByteArray>() : value.split(',');
                if (numbers.size() % 2)
                    return false;
                for (qsizetype i = 0; i < numbers.size(); i += 2) {
                    quint64 length = 0;
                    if (!decimal(numbers.at(i), &number) || !decimal(numbers.at(i + 1), &length)
                        || !addRegion(number, length, block, &map, &pax->regionRoom, &pax->regionData))
                        return false;
                }
            } else if (field == "size" || field == "realsize" || field == "numblocks") {
                if (!decimal(value, &number))
                    return false;
            }
        }
    }
    return offset < 0;
}

// Whether an extended header that holds for every member after it (a global one) says nothing that changes what
// tar unpacks; GNU tar lays its records under every later member's own.
bool globalPaxHarmless(const QByteArray &text, quint64 block)
{
    Pax pax;
    return readPax(text, block, &pax) && pax.path.isEmpty() && pax.linkPath.isEmpty() && pax.size < 0 && !pax.sparse;
}

struct Totals
{
    quint64 bytes = 0;
    quint64 nestedBytes = 0;
    quint64 inodes = 0;
    quint64 nestedInodes = 0;
    quint64 nameBytes = 0;
    quint64 nestedNameBytes = 0;
    quint64 limit = 0;
    quint64 inodeLimit = 0;
    bool passed = false;
    QString unreadable;
    void add(bool nested, quint64 room, quint64 newInodes)
    {
        quint64 *counter = nested ? &nestedBytes : &bytes;
        quint64 *inodeCounter = nested ? &nestedInodes : &inodes;
        *counter = saturatingAdd(*counter, room);
        *inodeCounter = saturatingAdd(*inodeCounter, newInodes);
        if (saturatingAdd(bytes, nestedBytes) > limit || saturatingAdd(inodes, nestedInodes) > inodeLimit)
            passed = true;
    }
    // What tar would unpack cannot be told from the headers: the archive fits nowhere.
    void refuse(const QString &why)
    {
        if (unreadable.isEmpty())
            unreadable = why;
        bytes = std::numeric_limits<quint64>::max();
        passed = true;
    }
};

class Bz2Tree;

// A tar stream taken in pieces of any size, its members counted as their headers come.
class TarWalker
{
public:
    TarWalker(Totals *totals, bool nested, quint64 blockSize, const QByteArray &nestedName)
        : m_totals(totals), m_nestedCount(nested), m_blockSize(qMax<quint64>(blockSize, 1)), m_count(blockSize),
          m_nestedName(nestedName)
    {
    }
    ~TarWalker();
    // False once nothing more is to be counted: the end blocks came, or the limit was passed.
    bool feed(const char *data, size_t length);

private:
    enum class State { Header, Extension, Content };
    void header(const uchar *h);
    // The entries of an old GNU sparse header (count of them at p); false once the archive is refused.
    bool oldSparseEntries(const uchar *p, int count, bool extended);
    void sparseMapByte(char c);
    void startContent(qint64 size, int capture);
    void contentEnded();
    void refuse(const QString &why);
    // What the count has grown by since the last time goes to the totals.
    void pushCount();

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
    // 'L', 'K', 'x' (for an 'X' too) or 'g' while a long name, a long link target or an extended header is read
    char m_captureType = 0;
    QByteArray m_capture;
    std::unique_ptr<Bz2Tree> m_nested;

    // A sparse member: its content, its real size (old GNU form) and the content its regions read so far.
    qint64 m_sparseSize = 0;
    quint64 m_sparseRealSize = 0;
    quint64 m_sparseData = 0;
    // The index blocks its regions' blocks take so far.
    BlockMap m_map{1};
    // The map at the start of a sparse member's content (the 1.0 form): the numbers still to come, the one being
    // read and its digits, the offset of the region whose length comes next, and the map's bytes so far.
    quint64 m_mapNumbers = 0;
    bool m_mapCount = false; // the first number, the count of regions, is being read
    quint64 m_mapValue = 0;
    int m_mapDigits = 0;
    qint64 m_mapOffset = -1;
    qint64 m_mapBytes = 0;
    bool m_inMap = false;

    // For the next member: a long name and link target, and what its extended header says.
    QByteArray m_longName;
    QByteArray m_longLink;
    Pax m_pax;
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

void TarWalker::refuse(const QString &why)
{
    m_totals->refuse(why);
    m_ended = true;
}

void TarWalker::pushCount()
{
    const quint64 bytes = m_count.bytes();
    const quint64 inodes = m_count.inodes();
    m_totals->add(m_nestedCount, bytes - m_addedBytes, inodes - m_addedInodes);
    m_addedBytes = bytes;
    m_addedInodes = inodes;
}

bool TarWalker::feed(const char *data, size_t length)
{
    const uchar *p = reinterpret_cast<const uchar *>(data);
    while (length > 0 && !m_ended && !m_totals->passed) {
        if (m_state == State::Content) {
            const size_t n = size_t(qMin<quint64>(quint64(m_left), quint64(length)));
            size_t own = size_t(qMin<qint64>(m_contentLeft, qint64(n)));
            size_t mapped = 0;
            while (m_inMap && mapped < own && !m_ended && !m_totals->passed)
                sparseMapByte(char(p[mapped++]));
            if (m_ended || m_totals->passed)
                break;
            if (own > 0) {
                if (m_captureType && m_capture.size() < PaxCap)
                    m_capture.append(reinterpret_cast<const char *>(p),
                                     qMin<qsizetype>(qsizetype(own), PaxCap - m_capture.size()));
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
            if (!oldSparseEntries(m_block, 21, m_block[504] != 0))
                break;
            pushCount();
            if (m_block[504] != 0)
                continue;
            if (m_sparseData > quint64(m_sparseSize)) {
                refuse(QStringLiteral("a sparse member's regions hold more than its content"));
                break;
            }
            startContent(m_sparseSize, 0);
            continue;
        }
        header(m_block);
    }
    return !m_ended && !m_totals->passed;
}

bool TarWalker::oldSparseEntries(const uchar *p, int count, bool extended)
{
    for (int i = 0; i < count; ++i) {
        const uchar *entry = p + i * 24;
        if (entry[12] == 0) {
            // The list ends here; GNU tar then reads no extension header, whatever the flag says.
            if (extended) {
                refuse(QStringLiteral("a sparse member's map ends before its extension headers"));
                return false;
            }
            return true;
        }
        qint64 offset = 0;
        qint64 length = 0;
        quint64 room = 0;
        if (!headerNumber(entry, 12, &offset) || !headerNumber(entry + 12, 12, &length)
            || !addRegion(quint64(offset), quint64(length), m_blockSize, &m_map, &room, &m_sparseData)
            || quint64(offset) + quint64(length) > m_sparseRealSize) {
            refuse(QStringLiteral("a sparse member's map cannot be read"));
            return false;
        }
        m_count.addRoom(room);
    }
    return true;
}

void TarWalker::sparseMapByte(char c)
{
    ++m_mapBytes;
    if (c >= '0' && c <= '9') {
        if (++m_mapDigits > 19 || m_mapValue > (std::numeric_limits<quint64>::max() - 9) / 10)
            return refuse(QStringLiteral("a sparse member's map cannot be read"));
        m_mapValue = m_mapValue * 10 + quint64(c - '0');
        return;
    }
    if (c != '\n' || m_mapDigits == 0)
        return refuse(QStringLiteral("a sparse member's map cannot be read"));
    const quint64 value = m_mapValue;
    m_mapValue = 0;
    m_mapDigits = 0;
    if (m_mapCount) {
        m_mapCount = false;
        if (value > std::numeric_limits<quint64>::max() / 2)
            return refuse(QStringLiteral("a sparse member's map cannot be read"));
        m_mapNumbers = value * 2;
    } else if (m_mapOffset < 0) {
        if (value > quint64(std::numeric_limits<qint64>::max()))
            return refuse(QStringLiteral("a sparse member's map cannot be read"));
        m_mapOffset = qint64(value);
        --m_mapNumbers;
    } else {
        quint64 room = 0;
        if (!addRegion(quint64(m_mapOffset), value, m_blockSize, &m_map, &room, &m_sparseData))
            return refuse(QStringLiteral("a sparse member's map cannot be read"));
        m_mapOffset = -1;
        --m_mapNumbers;
        m_count.addRoom(room);
        pushCount();
    }
    if (m_mapNumbers > 0)
        return;
    // The map ends with its block; the regions' data follows, and tar reads no more of it than the content holds.
    m_inMap = false;
    const qint64 mapRoom = (m_mapBytes + Block - 1) / Block * Block;
    if (quint64(mapRoom) > quint64(m_sparseSize) || m_sparseData > quint64(m_sparseSize - mapRoom))
        refuse(QStringLiteral("a sparse member's regions hold more than its content"));
}

// The kinds of member header the count weighs, besides the long names and the extended headers it reads: files
// (GNU tar's contiguous kind '7' and the old form's NUL among them), links, devices, FIFOs, folders (GNU's dump
// folder 'D' too), GNU's old sparse form and volume labels. tar unpacks a kind it does not know as a file, and some
// it refuses after it unpacked what came before: an archive that holds any other kind fits nowhere.
bool weighed(char type)
{
    static constexpr char Kinds[] = {'0', '\0', '7', '1', '2', '3', '4', '5', '6', 'D', 'S', 'V'};
    return std::find(std::begin(Kinds), std::end(Kinds), type) != std::end(Kinds);
}

void TarWalker::header(const uchar *h)
{
    if (isZeroBlock(h)) {
        // tar stops at the end blocks.
        m_ended = true;
        return;
    }
    // tar passes such a block over and looks for the next header, dropping the long names and extended header that
    // waited for a member: what it makes of the rest is no longer the headers' word.
    if (!headerChecksumMatches(h))
        return refuse(QStringLiteral("a header that does not check"));
    qint64 size = 0;
    if (!headerNumber(h + 124, 12, &size))
        return refuse(QStringLiteral("a member's length cannot be read"));
    char type = char(h[156]);
    switch (type) {
    case 'L':
    case 'K':
    case 'x':
    case 'X':
    case 'g':
        if (size > (type == 'L' || type == 'K' ? LongNameCap : PaxCap))
            return refuse(QStringLiteral("a long name or an extended header of %1 bytes").arg(size));
        // GNU tar reads Solaris's extended header exactly as the POSIX one.
        m_captureType = type == 'X' ? 'x' : type;
        startContent(size, 1);
        return;
    default:
        break;
    }
    if (!weighed(type))
        return refuse(QStringLiteral("a header of kind '%1' that is not weighed").arg(QLatin1Char(type)));

    // What waited goes to this header, whatever it is: tar gives it to a volume's label as to a member.
    const Pax pax = std::exchange(m_pax, Pax());
    QByteArray name = headerName(h);
    if (!m_longName.isEmpty())
        name = m_longName;
    if (!pax.path.isEmpty())
        name = pax.path;
    if (!pax.sparseName.isEmpty())
        name = pax.sparseName;
    QByteArray link = textField(h + 157, 100);
    if (!m_longLink.isEmpty())
        link = m_longLink;
    if (!pax.linkPath.isEmpty())
        link = pax.linkPath;
    if (pax.size >= 0)
        size = pax.size;
    m_longName.clear();
    m_longLink.clear();

    quint64 *nameBytes = m_nestedCount ? &m_totals->nestedNameBytes : &m_totals->nameBytes;
    if (type == 'V') {
        // A volume's label: tar makes nothing of it and passes over the content its size says; it lists its name.
        // Sparse records would make it a file tar unpacks.
        if (pax.sparse)
            return refuse(QStringLiteral("a volume label with sparse records"));
        *nameBytes = saturatingAdd(*nameBytes, quint64(name.size()) + 1);
        startContent(size, 0);
        return;
    }
    const bool sparse = type == 'S' || pax.sparse;
    if (!sparse && (type == '0' || type == '\0' || type == '7') && name.endsWith('/')) {
        // tar makes a folder of a file whose name ends in a slash, and reads what its size covers as headers, while
        // its listing passes over them: what follows such a member cannot be told.
        if (size > 0)
            return refuse(QStringLiteral("a folder named as a file that carries content"));
        type = '5';
    }
    const bool content = carriesContent(type);
    const bool folder = type == '5' || type == 'D';
    if (sparse) {
        // GNU tar writes a sparse member's regions where they lie: a file takes what its regions touch, whatever
        // its size. Only a file of one of GNU's forms can be weighed so.
        const bool oldForm = type == 'S' && !pax.sparse;
        const bool map0 = pax.sparse && pax.sparseMap && pax.major < 0 && pax.minor < 0;
        const bool map1 = pax.sparse && !pax.sparseMap && pax.major == 1 && pax.minor <= 0;
        if (!content || folder || (type == 'S' && pax.sparse) || !(oldForm || map0 || map1))
            return refuse(QStringLiteral("a sparse member of a form that cannot be weighed"));
        if (map0 && pax.regionData > quint64(size))
            return refuse(QStringLiteral("a sparse member's regions hold more than its content"));
        qint64 realSize = 0;
        if (oldForm && !headerNumber(h + 483, 12, &realSize))
            return refuse(QStringLiteral("a sparse member's size cannot be read"));
        m_sparseRealSize = quint64(realSize);
    }

    *nameBytes = saturatingAdd(*nameBytes, quint64(name.size()) + 1);
    if (sparse)
        m_map = BlockMap(m_blockSize);
    m_count.add(sparse ? '0' : type, name, sparse ? 0 : size, link);
    if (pax.sparse && pax.sparseMap)
        m_count.addRoom(pax.regionRoom);
    pushCount();
    if (m_totals->passed)
        return;
    if (!content)
        return; // the next block is the next header, whatever the size field says
    while (name.endsWith('/'))
        name.chop(1);
    const bool isFile = type == '0' || type == '\0' || type == '7';
    const bool nestedArchive =
        (isFile || sparse) && !m_nestedName.isEmpty() && name.mid(name.lastIndexOf('/') + 1) == m_nestedName;
    if (nestedArchive && sparse)
        return refuse(QStringLiteral("a sparse root file system inside the archive"));
    if (nestedArchive)
        m_nested = std::make_unique<Bz2Tree>(m_totals, true, m_blockSize, QByteArray());
    m_sparseSize = size;
    m_sparseData = 0;
    if (type == 'S') {
        if (!oldSparseEntries(h + 386, 4, h[482] != 0))
            return;
        pushCount();
        if (h[482] != 0) {
            m_state = State::Extension;
            return;
        }
        if (m_sparseData > quint64(size))
            return refuse(QStringLiteral("a sparse member's regions hold more than its content"));
    }
    if (sparse && pax.major == 1) {
        // The 1.0 form: the map comes first in the content, in blocks of its own.
        if (size == 0)
            return refuse(QStringLiteral("a sparse member's map cannot be read"));
        startContent(size, 0);
        m_inMap = true;
        m_mapCount = true;
        m_mapNumbers = 1;
        m_mapValue = 0;
        m_mapDigits = 0;
        m_mapOffset = -1;
        m_mapBytes = 0;
        return;
    }
    startContent(size, 0);
}

void TarWalker::startContent(qint64 size, int capture)
{
    m_capture.clear();
    if (capture == 0)
        m_captureType = 0;
    m_inMap = false;
    m_contentLeft = size;
    m_left = (size + Block - 1) / Block * Block;
    m_state = State::Content;
    if (m_left == 0)
        contentEnded();
}

void TarWalker::contentEnded()
{
    if (m_inMap) {
        // The content ended inside the map: tar would read the headers after it as the map's rest.
        m_inMap = false;
        refuse(QStringLiteral("a sparse member's map runs past its content"));
    }
    const char captured = m_captureType;
    m_captureType = 0;
    if (captured == 'L') {
        m_longName = textField(reinterpret_cast<const uchar *>(m_capture.constData()), int(m_capture.size()));
    } else if (captured == 'K') {
        m_longLink = textField(reinterpret_cast<const uchar *>(m_capture.constData()), int(m_capture.size()));
    } else if (captured == 'x') {
        // GNU tar keeps only the last extended header before a member.
        m_pax = Pax();
        if (!readPax(m_capture, m_blockSize, &m_pax))
            refuse(QStringLiteral("an extended header cannot be read"));
    } else if (captured == 'g') {
        if (!globalPaxHarmless(m_capture, m_blockSize))
            refuse(QStringLiteral("a global extended header that changes what is unpacked"));
    }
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

void Count::addRoom(quint64 bytes) { m_bytes = saturatingAdd(m_bytes, bytes); }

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
        m_bytes = saturatingAdd(m_bytes, BlockMap(m_block).add(0, quint64(qMax<qint64>(size, 0))));
        return;
    }
}

Tree ofCompressedTree(const uchar *data, qint64 length, quint64 blockSize, quint64 limit, const QByteArray &nestedName,
                      quint64 inodeLimit)
{
    Totals totals;
    totals.limit = limit;
    totals.inodeLimit = inodeLimit;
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
    out.nestedInodes = totals.nestedInodes;
    out.nameBytes = totals.nameBytes;
    out.nestedNameBytes = totals.nestedNameBytes;
    out.passedLimit = totals.passed;
    out.unreadable = totals.unreadable;
    out.bzip2 = tree.sawBzip2();
    if (!out.unreadable.isEmpty())
        qCDebug(lcUpgrade).noquote() << "archive not weighed:" << out.unreadable;
    return out;
}

bool ofCompressedFile(const QString &file, quint64 blockSize, quint64 limit, Tree *tree, const QByteArray &nestedName,
                      quint64 inodeLimit)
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
    *tree = ofCompressedTree(data, f.size(), blockSize, limit, nestedName, inodeLimit);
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
