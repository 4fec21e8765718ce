#include "CipherVfs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

// How SQLite's files meet the cipher:
// - Main database: whole pages at page-aligned offsets are encrypted on write and decrypted on read. Reads that do
//   not match a page (the 100-byte header read at open, the 16-byte change-counter read) decrypt the pages they
//   touch and copy the requested part. The page size is learnt from page 1.
// - Rollback journal: SQLite writes each record as page number (4 bytes), page image, checksum (4 bytes), and reads
//   it back in the same order; the image that follows a page number is encrypted with that page's key and IV.
//   Headers, page numbers and checksums (SQLite computes them over the plaintext) stay clear.
// - Temporary files of every kind live in memory and never reach the disk. WAL files are refused, and without
//   shared-memory methods SQLite does not offer WAL at all.
// - Memory-mapped reads are never served: xFetch hands out no page, so every read comes through xRead.
// - Every write reaches the real file before the call returns, so a write the file cannot take (a full medium, an
//   I/O error) fails at that write, as it does on SQLite's own files, and SQLite rolls back what depended on it.
//   Nothing is held back to be written at a later call: a failure reported there would reach SQLite where it does
//   not look for one, and the connection would go on with pages the file does not have.

namespace CipherVfs {

struct FileIdentity
{
    dev_t dev = 0;
    ino_t ino = 0;
    std::atomic<uint64_t> generation{0};
    int users = 0;
};

namespace {

constexpr sqlite3_int64 PendingByte = 0x40000000; // SQLite's lock byte offset; its page is never stored

sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_mainMethods;
sqlite3_io_methods g_journalMethods;
sqlite3_io_methods g_passMethods;
sqlite3_io_methods g_memMethods;

struct Pending
{
    bool armed = false;
    std::shared_ptr<CipherCodec> codec;
};
thread_local Pending t_pending;

std::mutex g_registryMutex;
std::map<std::pair<dev_t, ino_t>, FileIdentity *> g_registry;

FileIdentity *acquireIdentity(const char *path)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    FileIdentity *&slot = g_registry[{st.st_dev, st.st_ino}];
    if (!slot) {
        slot = new FileIdentity;
        slot->dev = st.st_dev;
        slot->ino = st.st_ino;
    }
    ++slot->users;
    return slot;
}

void releaseIdentity(FileIdentity *identity)
{
    if (!identity)
        return;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    if (--identity->users == 0) {
        g_registry.erase({identity->dev, identity->ino});
        delete identity;
    }
}

struct CipherFile
{
    sqlite3_file base;
    void *state;
};

// SQLite allocates files 8-byte aligned; the real file follows ours at a multiple of 8.
static_assert(sizeof(CipherFile) % 8 == 0, "real file misaligned");

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + sizeof(CipherFile));
}

template<typename T>
T *stateOf(sqlite3_file *f)
{
    return static_cast<T *>(reinterpret_cast<CipherFile *>(f)->state);
}

// What the operating system refused of this thread's calls on the files (see CipherVfs::osFailures()).
thread_local uint64_t t_osFailures = 0;
thread_local int t_osErrno = 0;

// Notes a call on a real file, or on the real VFS, that failed in the operating system: an I/O error other than a
// read that found the file shorter, or a delete of a file that is not there, and an open of a file the system
// refused (not one of a name that holds no file: missing, a folder, a link loop). Returns rc.
int os(int rc)
{
    const int error = errno;
    const bool noFile = error == ENOENT || error == EISDIR || error == ENOTDIR || error == ELOOP;
    const bool refused = ((rc & 0xff) == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ
                          && rc != SQLITE_IOERR_DELETE_NOENT && rc != SQLITE_IOERR_NOMEM)
                         || ((rc & 0xff) == SQLITE_CANTOPEN && !noFile);
    if (refused) {
        ++t_osFailures;
        t_osErrno = error;
    }
    return rc;
}

uint32_t getBe32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t lockBytePage(int pageSize)
{
    return uint32_t(PendingByte / pageSize) + 1;
}

// ---- plain forwarding, shared by every kind of on-disk file -------------------------------------------------

int fwdClose(sqlite3_file *f)
{
    sqlite3_file *r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int fwdRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 off)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xRead(r, buf, amt, off));
}
int fwdWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 off)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xWrite(r, buf, amt, off));
}
int fwdTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xTruncate(r, size));
}
int fwdSync(sqlite3_file *f, int flags)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xSync(r, flags));
}
int fwdFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xFileSize(r, size));
}
int fwdLock(sqlite3_file *f, int level)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xLock(r, level));
}
int fwdUnlock(sqlite3_file *f, int level)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xUnlock(r, level));
}
int fwdCheckReservedLock(sqlite3_file *f, int *out)
{
    sqlite3_file *r = realOf(f);
    return os(r->pMethods->xCheckReservedLock(r, out));
}
int fwdFileControl(sqlite3_file *f, int op, void *arg)
{
    sqlite3_file *r = realOf(f);
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        // Mapped pages would be raw ciphertext (or bypass the journal's encryption): never map.
        *static_cast<sqlite3_int64 *>(arg) = 0;
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA) {
        char **args = static_cast<char **>(arg);
        static const char *const keyPragmas[] = {"key", "rekey", "hexkey", "hexrekey", "textkey", "textrekey"};
        for (const char *name : keyPragmas) {
            if (sqlite3_stricmp(args[1], name) == 0) {
                args[0] = sqlite3_mprintf("keys are not accepted in SQL; use the cipher API");
                return SQLITE_ERROR;
            }
        }
    }
    const int rc = r->pMethods->xFileControl(r, op, arg);
    if (op == SQLITE_FCNTL_VFSNAME && rc == SQLITE_OK)
        *static_cast<char **>(arg) = sqlite3_mprintf("%s/%z", g_vfs.zName, *static_cast<char **>(arg));
    return rc;
}
int fwdSectorSize(sqlite3_file *f)
{
    sqlite3_file *r = realOf(f);
    return r->pMethods->xSectorSize(r);
}
int fwdDeviceCharacteristics(sqlite3_file *f)
{
    sqlite3_file *r = realOf(f);
    // Batch-atomic writes would let SQLite skip the rollback journal that a crash or a re-key relies on.
    return r->pMethods->xDeviceCharacteristics(r) & ~SQLITE_IOCAP_BATCH_ATOMIC;
}
int noFetch(sqlite3_file *, sqlite3_int64, int, void **pp)
{
    *pp = nullptr;
    return SQLITE_OK;
}
int noUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

// ---- main database ------------------------------------------------------------------------------------------

// Learns the page size from page 1 on disk; 0 when the file is empty or the key does not open it. A read the
// operating system refused is no answer: *failed gets its code, since a guessed page size would decode garbage, and
// SQLite would take the file for one that is no database.
int detectPageSize(MainState &s, sqlite3_file *r, int *failed)
{
    uint8_t raw[32];
    const int rc = os(r->pMethods->xRead(r, raw, sizeof raw, 0));
    if (rc != SQLITE_OK) {
        if (rc != SQLITE_IOERR_SHORT_READ)
            *failed = rc;
        return 0;
    }
    CipherCodec *codec = s.readCodec(1);
    const int size = codec ? codec->pageSizeOfRawHeader(raw) : CipherCodec::headerPageSize(raw);
    if (size)
        s.pageSize = size;
    return size;
}

void decodePage(MainState &s, uint32_t pgno, uint8_t *data, int pageSize)
{
    CipherCodec *codec = s.readCodec(pgno);
    if (!codec)
        return;
    if (pgno == 1)
        codec->decodePage1(data, data, pageSize); // a key that does not fit leaves garbage: SQLITE_NOTADB
    else
        codec->decrypt(pgno, data, data, pageSize);
}

// Read-ahead: at most this many bytes at once, started by a read at most this many pages past or before the last
// one (a b-tree's pages lie in ascending order with other trees' pages between them, and the quick check walks
// them from the last to the first).
constexpr int AheadBytes = 64 * 1024;
constexpr int AheadMaxGap = 8;
constexpr int AheadAfterSteps = 4;

void dropAhead(MainState &s)
{
    s.aheadLen = 0;
}

// Copies the whole page at `off` from the read-ahead bytes, reading the next run of pages first when this read
// ends a few short steps in a row in the same direction: a walk through one tree. Reads that alternate between
// two places (an index and its rows) or hop about one neighbourhood (the rows of a date) read their pages alone.
// False when the page has to be read alone.
bool readAhead(MainState &s, sqlite3_file *r, uint8_t *out, int pageSize, sqlite3_int64 off)
{
    const sqlite3_int64 last = s.lastReadOff;
    const sqlite3_int64 gap = sqlite3_int64(AheadMaxGap) * pageSize;
    const int step = last < 0 || off == last || off - last > gap || last - off > gap ? 0 : off > last ? 1 : -1;
    s.steps = step == 0 ? 0 : step == s.lastStep ? s.steps + 1 : 1;
    const bool walking = s.steps >= AheadAfterSteps;
    s.lastReadOff = off;
    s.lastStep = step;
    if (s.lockLevel < SQLITE_LOCK_SHARED)
        return false;
    if (off >= s.aheadOff && off + pageSize <= s.aheadOff + s.aheadLen) {
        std::memcpy(out, s.ahead.data() + (off - s.aheadOff), size_t(pageSize));
        return true;
    }
    if (!walking)
        return false;
    sqlite3_int64 size = 0;
    if (os(r->pMethods->xFileSize(r, &size)) != SQLITE_OK)
        return false;
    const sqlite3_int64 whole = std::max<sqlite3_int64>(AheadBytes / pageSize, 1) * pageSize;
    // Forward the run starts at this page, backward it ends with it.
    const sqlite3_int64 from = off > last ? off : std::max<sqlite3_int64>(0, off + pageSize - whole);
    const sqlite3_int64 len = std::min(whole, (size - from) / pageSize * pageSize);
    if (len <= pageSize || off + pageSize > from + len)
        return false;
    s.aheadLen = 0;
    if (s.ahead.size() < size_t(whole))
        s.ahead.resize(size_t(whole));
    if (os(r->pMethods->xRead(r, s.ahead.data(), int(len), from)) != SQLITE_OK)
        return false;
    s.aheadOff = from;
    s.aheadLen = int(len);
    std::memcpy(out, s.ahead.data() + (off - from), size_t(pageSize));
    return true;
}

int mainClose(sqlite3_file *f)
{
    MainState *s = stateOf<MainState>(f);
    const int rc = fwdClose(f);
    releaseIdentity(s->identity);
    delete s;
    return rc;
}

int mainRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 off)
{
    MainState &s = *stateOf<MainState>(f);
    sqlite3_file *r = realOf(f);
    if (!s.transforms()) {
        const int rc = os(r->pMethods->xRead(r, buf, amt, off));
        if (rc == SQLITE_OK && off == 0 && amt >= 18) {
            if (const int size = CipherCodec::headerPageSize(static_cast<uint8_t *>(buf)))
                s.pageSize = size;
        }
        return rc;
    }

    int failed = SQLITE_OK;
    int pageSize = s.pageSize ? s.pageSize : detectPageSize(s, r, &failed);
    if (failed != SQLITE_OK)
        return failed;
    if (!pageSize) {
        // An empty file, or a key that does not open it: decode as well as a guess allows. SQLite then finds no
        // database header and reports SQLITE_NOTADB (or, for an empty file, sees nothing at all).
        pageSize = (CipherCodec::isValidPageSize(amt) && off % amt == 0) ? amt : 1024;
    }

    uint8_t *out = static_cast<uint8_t *>(buf);
    if (amt == pageSize && off % pageSize == 0) {
        if (readAhead(s, r, out, pageSize, off)) {
            decodePage(s, uint32_t(off / pageSize) + 1, out, pageSize);
            return SQLITE_OK;
        }
        const int rc = os(r->pMethods->xRead(r, out, amt, off));
        if (rc == SQLITE_OK)
            decodePage(s, uint32_t(off / pageSize) + 1, out, pageSize);
        else if (rc == SQLITE_IOERR_SHORT_READ)
            std::memset(out, 0, size_t(amt)); // a page cut short by the end of the file holds nothing usable
        return rc;
    }

    // Partial or multi-page reads go through whole pages.
    if (s.scratch.size() < size_t(pageSize))
        s.scratch.resize(size_t(pageSize));
    uint8_t *page = s.scratch.data();
    bool shortRead = false;
    for (sqlite3_int64 index = off / pageSize; index * pageSize < off + amt; ++index) {
        const sqlite3_int64 pageOff = index * pageSize;
        const int rc = os(r->pMethods->xRead(r, page, pageSize, pageOff));
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(page, 0, size_t(pageSize));
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            return rc;
        } else {
            decodePage(s, uint32_t(index) + 1, page, pageSize);
        }
        const sqlite3_int64 from = std::max(off, pageOff);
        const sqlite3_int64 to = std::min(off + amt, pageOff + pageSize);
        std::memcpy(out + (from - off), page + (from - pageOff), size_t(to - from));
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int mainWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 off)
{
    MainState &s = *stateOf<MainState>(f);
    sqlite3_file *r = realOf(f);
    dropAhead(s);
    if (s.stale())
        return SQLITE_NOTADB;
    const uint8_t *in = static_cast<const uint8_t *>(buf);
    if (!s.transforms()) {
        if (off == 0 && amt >= 18) {
            if (const int size = CipherCodec::headerPageSize(in))
                s.pageSize = size;
        }
        return os(r->pMethods->xWrite(r, buf, amt, off));
    }

    // An encrypted database keeps its page size. SQLite changes it (VACUUM after PRAGMA page_size) by writing
    // the new pages in slices of the old size, which would encrypt them in the wrong units: the write of page 1
    // announcing the new size fails, and the transaction is rolled back.
    if (off == 0 && amt >= 18) {
        const int declared = CipherCodec::headerPageSize(in);
        if (!s.pageSize)
            s.pageSize = declared;
        else if (declared && declared != s.pageSize)
            return SQLITE_IOERR_WRITE;
    }
    // SQLite writes a database only in whole pages; anything else would have to go out unencrypted.
    const int pageSize = s.pageSize;
    if (!pageSize || amt != pageSize || off % pageSize != 0)
        return SQLITE_IOERR_WRITE;
    const uint32_t pgno = uint32_t(off / pageSize) + 1;
    CipherCodec *codec = s.writeCodec(pgno);
    if (!codec)
        return os(r->pMethods->xWrite(r, buf, amt, off));
    if (s.scratch.size() < size_t(pageSize))
        s.scratch.resize(size_t(pageSize));
    uint8_t *out = s.scratch.data();
    if (!codec->encrypt(pgno, in, out, pageSize))
        return SQLITE_IOERR_WRITE;
    if (s.mode == MainState::Mode::Normal)
        s.remember(pgno, codec, in, out, pageSize);
    return os(r->pMethods->xWrite(r, out, amt, off));
}

int mainTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    MainState &s = *stateOf<MainState>(f);
    dropAhead(s);
    if (s.stale())
        return SQLITE_NOTADB;
    const int rc = fwdTruncate(f, size);
    if (rc == SQLITE_OK && size == 0 && !s.transforms())
        s.pageSize = 0; // a plain database may be written anew at another page size; an encrypted one may not
    return rc;
}

int mainLock(sqlite3_file *f, int level)
{
    MainState &s = *stateOf<MainState>(f);
    // A connection still holding the key from before a re-key elsewhere starts no transaction at all.
    if (level == SQLITE_LOCK_SHARED && s.stale())
        return SQLITE_NOTADB;
    const int rc = fwdLock(f, level);
    if (rc == SQLITE_OK)
        s.lockLevel = std::max(s.lockLevel, level);
    return rc;
}

int mainUnlock(sqlite3_file *f, int level)
{
    MainState &s = *stateOf<MainState>(f);
    // Once the lock is down to none, another connection may write the file; before it is lowered at all,
    // another may read it.
    dropAhead(s);
    s.lockLevel = std::min(s.lockLevel, level);
    return fwdUnlock(f, level);
}

// ---- rollback journal ---------------------------------------------------------------------------------------

struct JournalState
{
    MainState *main = nullptr; // null: the journal of a file the shim does not encrypt
    sqlite3_int64 writePgnoOff = -1;
    uint32_t writePgno = 0;
    sqlite3_int64 lastImageEnd = -1;
    sqlite3_int64 readPgnoOff = -1;
    uint32_t readPgno = 0;
    std::vector<uint8_t> scratch;
};

bool isImage(uint32_t pgno, int amt)
{
    return pgno != 0 && CipherCodec::isValidPageSize(amt) && pgno != lockBytePage(amt);
}

int journalClose(sqlite3_file *f)
{
    JournalState *s = stateOf<JournalState>(f);
    const int rc = fwdClose(f);
    delete s;
    return rc;
}

int journalWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 off)
{
    JournalState &s = *stateOf<JournalState>(f);
    sqlite3_file *r = realOf(f);
    const uint8_t *in = static_cast<const uint8_t *>(buf);
    if (amt == 4) {
        // The 4 bytes right after an image are its checksum; any other 4-byte write is a record's page number.
        if (off == s.lastImageEnd) {
            s.writePgnoOff = -1;
        } else {
            s.writePgnoOff = off;
            s.writePgno = getBe32(in);
        }
        return os(r->pMethods->xWrite(r, buf, amt, off));
    }
    const bool image = s.writePgnoOff == off - 4 && isImage(s.writePgno, amt);
    s.writePgnoOff = -1;
    if (image)
        s.lastImageEnd = off + amt;
    CipherCodec *codec = s.main ? s.main->journalCodec() : nullptr;
    if (!image || !codec)
        return os(r->pMethods->xWrite(r, buf, amt, off));
    if (s.main->mode == MainState::Mode::Normal) {
        if (const uint8_t *cipher = s.main->knownCipher(s.writePgno, codec, in, amt))
            return os(r->pMethods->xWrite(r, cipher, amt, off));
    }
    if (s.scratch.size() < size_t(amt))
        s.scratch.resize(size_t(amt));
    uint8_t *out = s.scratch.data();
    if (!codec->encrypt(s.writePgno, in, out, amt))
        return SQLITE_IOERR_WRITE;
    return os(r->pMethods->xWrite(r, out, amt, off));
}

int journalRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 off)
{
    JournalState &s = *stateOf<JournalState>(f);
    sqlite3_file *r = realOf(f);
    const int rc = os(r->pMethods->xRead(r, buf, amt, off));
    uint8_t *out = static_cast<uint8_t *>(buf);
    if (amt == 4) {
        s.readPgnoOff = rc == SQLITE_OK ? off : -1;
        s.readPgno = getBe32(out);
        return rc;
    }
    const bool image = s.readPgnoOff == off - 4 && isImage(s.readPgno, amt);
    s.readPgnoOff = -1;
    CipherCodec *codec = s.main ? s.main->journalCodec() : nullptr;
    if (rc != SQLITE_OK || !image || !codec)
        return rc;
    if (s.readPgno == 1)
        codec->decodePage1(out, out, amt);
    else
        codec->decrypt(s.readPgno, out, out, amt);
    return rc;
}

const uint8_t JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Whether a rollback journal may be played back under `codec` (null: plain), i.e. whether it was written under
// that key: SQLITE_OK when it may, SQLITE_NOTADB when it was written under another key, or the I/O error of a read
// the operating system refused (what could not be read proves no key). Page 1 decides: its original image is in the
// journal when the transaction changed it (a re-key always does, first), and otherwise page 1 in the database is
// still as it was before the transaction. A journal that SQLite would not play back (no header yet, or no pages to
// restore) fits any key.
int journalFitsKey(sqlite3_file *journal, sqlite3_file *database, CipherCodec *codec)
{
    // A read that found the file shorter is what the file holds; any other failure is the medium's.
    const auto refused = [](int rc) { return rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ; };
    sqlite3_int64 size = 0;
    int rc = os(journal->pMethods->xFileSize(journal, &size));
    if (rc != SQLITE_OK)
        return rc;
    if (size < 28)
        return SQLITE_OK;
    uint8_t header[28];
    rc = os(journal->pMethods->xRead(journal, header, sizeof header, 0));
    if (refused(rc))
        return rc;
    if (rc != SQLITE_OK || std::memcmp(header, JournalMagic, 8) != 0)
        return SQLITE_OK;
    const uint32_t originalPages = getBe32(header + 16);
    const uint32_t sectorSize = getBe32(header + 20);
    const int pageSize = int(getBe32(header + 24));
    if (!CipherCodec::isValidPageSize(pageSize) || sectorSize < 32 || sectorSize > 65536
        || (sectorSize & (sectorSize - 1)) != 0)
        return SQLITE_OK;

    auto fits = [&](uint8_t *page) {
        const bool ok = codec ? codec->decodePage1(page, page, pageSize) : CipherCodec::hasSqliteMagic(page);
        return ok ? SQLITE_OK : SQLITE_NOTADB;
    };
    std::vector<uint8_t> page(static_cast<size_t>(pageSize));
    const sqlite3_int64 recordSize = pageSize + 8;
    sqlite3_int64 headerOff = 0;
    while (headerOff + 28 <= size) {
        rc = os(journal->pMethods->xRead(journal, header, sizeof header, headerOff));
        if (refused(rc))
            return rc;
        if (rc != SQLITE_OK || std::memcmp(header, JournalMagic, 8) != 0)
            break;
        const uint32_t nRec = getBe32(header + 8);
        sqlite3_int64 rec = headerOff + sectorSize;
        const sqlite3_int64 count = nRec == 0xffffffffu ? (size - rec) / recordSize : sqlite3_int64(nRec);
        for (sqlite3_int64 i = 0; i < count && rec + recordSize <= size; ++i, rec += recordSize) {
            uint8_t pgno[4];
            rc = os(journal->pMethods->xRead(journal, pgno, 4, rec));
            if (rc != SQLITE_OK)
                return refused(rc) ? rc : SQLITE_NOTADB;
            if (getBe32(pgno) == 1) {
                rc = os(journal->pMethods->xRead(journal, page.data(), pageSize, rec + 4));
                if (rc != SQLITE_OK)
                    return refused(rc) ? rc : SQLITE_NOTADB;
                return fits(page.data());
            }
        }
        if (nRec == 0xffffffffu)
            break;
        headerOff = ((rec + sectorSize - 1) / sectorSize) * sectorSize;
    }
    if (originalPages == 0)
        return SQLITE_OK; // rolling back means emptying the file: nothing depends on the key
    rc = os(database->pMethods->xRead(database, page.data(), pageSize, 0));
    if (rc == SQLITE_IOERR_SHORT_READ)
        return SQLITE_OK;
    return rc == SQLITE_OK ? fits(page.data()) : rc;
}

// ---- temporary files, in memory -----------------------------------------------------------------------------

struct MemState
{
    std::vector<uint8_t> data;
};

int memClose(sqlite3_file *f)
{
    delete stateOf<MemState>(f);
    return SQLITE_OK;
}
int memRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 off)
{
    const std::vector<uint8_t> &d = stateOf<MemState>(f)->data;
    uint8_t *out = static_cast<uint8_t *>(buf);
    const sqlite3_int64 have = std::max<sqlite3_int64>(0, std::min<sqlite3_int64>(amt, sqlite3_int64(d.size()) - off));
    if (have > 0)
        std::memcpy(out, d.data() + off, size_t(have));
    if (have == amt)
        return SQLITE_OK;
    std::memset(out + have, 0, size_t(amt - have));
    return SQLITE_IOERR_SHORT_READ;
}
int memWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 off)
{
    std::vector<uint8_t> &d = stateOf<MemState>(f)->data;
    try {
        if (size_t(off + amt) > d.size())
            d.resize(size_t(off + amt));
    } catch (const std::bad_alloc &) {
        return SQLITE_IOERR_NOMEM;
    }
    std::memcpy(d.data() + off, buf, size_t(amt));
    return SQLITE_OK;
}
int memTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    std::vector<uint8_t> &d = stateOf<MemState>(f)->data;
    if (size_t(size) < d.size())
        d.resize(size_t(size));
    return SQLITE_OK;
}
int memSync(sqlite3_file *, int)
{
    return SQLITE_OK;
}
int memFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    *size = sqlite3_int64(stateOf<MemState>(f)->data.size());
    return SQLITE_OK;
}
int memLock(sqlite3_file *, int)
{
    return SQLITE_OK;
}
int memCheckReservedLock(sqlite3_file *, int *out)
{
    *out = 0;
    return SQLITE_OK;
}
int memFileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}
int memSectorSize(sqlite3_file *)
{
    return 512;
}
int memDeviceCharacteristics(sqlite3_file *)
{
    return 0;
}

// ---- the VFS ------------------------------------------------------------------------------------------------

constexpr int TempKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL
                          | SQLITE_OPEN_TRANSIENT_DB;

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    CipherFile *cf = reinterpret_cast<CipherFile *>(f);
    cf->base.pMethods = nullptr;
    cf->state = nullptr;

    if (flags & TempKinds) {
        // Sorter spills, statement journals and temp tables hold plaintext rows: they stay in memory.
        cf->state = new MemState;
        cf->base.pMethods = &g_memMethods;
        if (outFlags)
            *outFlags = flags;
        return SQLITE_OK;
    }
    if (flags & SQLITE_OPEN_WAL)
        return SQLITE_CANTOPEN;

    // A database file opened other than through CipherDb::open (ATTACH, VACUUM INTO on a connection of the shim)
    // would have no key and take a plaintext copy of the rows: refused.
    if ((flags & SQLITE_OPEN_MAIN_DB) && !t_pending.armed)
        return SQLITE_CANTOPEN;

    sqlite3_file *r = realOf(f);
    std::memset(r, 0, size_t(g_base->szOsFile));
    const int rc = os(g_base->xOpen(g_base, name, r, flags, outFlags));
    if (rc != SQLITE_OK)
        return rc;

    if (flags & SQLITE_OPEN_MAIN_DB) {
        auto *s = new MainState;
        s->current = t_pending.codec;
        t_pending = Pending();
        s->identity = acquireIdentity(name);
        if (s->identity)
            s->generation = s->identity->generation.load();
        cf->state = s;
        cf->base.pMethods = &g_mainMethods;
        return SQLITE_OK;
    }
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
        auto *s = new JournalState;
        sqlite3_file *db = sqlite3_database_file_object(name);
        if (db && db->pMethods == &g_mainMethods) {
            s->main = stateOf<MainState>(db);
            // A hot journal of another key: playing it back would write garbage over good pages. One that could
            // not be read is not played back either, and says so as an I/O error.
            if (const int fit = journalFitsKey(r, realOf(db), s->main->journalCodec()); fit != SQLITE_OK) {
                delete s;
                r->pMethods->xClose(r);
                return fit;
            }
        }
        cf->state = s;
        cf->base.pMethods = &g_journalMethods;
        return SQLITE_OK;
    }
    cf->base.pMethods = &g_passMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return os(g_base->xDelete(g_base, name, syncDir));
}
int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return os(g_base->xAccess(g_base, name, flags, out));
}
int vfsFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_base->xFullPathname(g_base, name, n, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}
void vfsDlError(sqlite3_vfs *, int n, char *msg)
{
    g_base->xDlError(g_base, n, msg);
}
void (*vfsDlSym(sqlite3_vfs *, void *h, const char *sym))(void)
{
    return g_base->xDlSym(g_base, h, sym);
}
void vfsDlClose(sqlite3_vfs *, void *h)
{
    g_base->xDlClose(g_base, h);
}
int vfsRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_base->xRandomness(g_base, n, out);
}
int vfsSleep(sqlite3_vfs *, int us)
{
    return g_base->xSleep(g_base, us);
}
int vfsCurrentTime(sqlite3_vfs *, double *out)
{
    return g_base->xCurrentTime(g_base, out);
}
int vfsGetLastError(sqlite3_vfs *, int n, char *out)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_base->xCurrentTimeInt64(g_base, out);
}

void fillForwarding(sqlite3_io_methods &m)
{
    m = sqlite3_io_methods();
    m.iVersion = 3;
    m.xClose = fwdClose;
    m.xRead = fwdRead;
    m.xWrite = fwdWrite;
    m.xTruncate = fwdTruncate;
    m.xSync = fwdSync;
    m.xFileSize = fwdFileSize;
    m.xLock = fwdLock;
    m.xUnlock = fwdUnlock;
    m.xCheckReservedLock = fwdCheckReservedLock;
    m.xFileControl = fwdFileControl;
    m.xSectorSize = fwdSectorSize;
    m.xDeviceCharacteristics = fwdDeviceCharacteristics;
    // No shared-memory methods: SQLite then never puts a database into WAL mode.
    m.xFetch = noFetch;
    m.xUnfetch = noUnfetch;
}

int registerOnce()
{
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base)
        return SQLITE_ERROR;

    fillForwarding(g_mainMethods);
    g_mainMethods.xClose = mainClose;
    g_mainMethods.xRead = mainRead;
    g_mainMethods.xWrite = mainWrite;
    g_mainMethods.xTruncate = mainTruncate;
    g_mainMethods.xLock = mainLock;
    g_mainMethods.xUnlock = mainUnlock;

    fillForwarding(g_journalMethods);
    g_journalMethods.xClose = journalClose;
    g_journalMethods.xRead = journalRead;
    g_journalMethods.xWrite = journalWrite;

    fillForwarding(g_passMethods);

    g_memMethods = sqlite3_io_methods();
    g_memMethods.iVersion = 1;
    g_memMethods.xClose = memClose;
    g_memMethods.xRead = memRead;
    g_memMethods.xWrite = memWrite;
    g_memMethods.xTruncate = memTruncate;
    g_memMethods.xSync = memSync;
    g_memMethods.xFileSize = memFileSize;
    g_memMethods.xLock = memLock;
    g_memMethods.xUnlock = memLock;
    g_memMethods.xCheckReservedLock = memCheckReservedLock;
    g_memMethods.xFileControl = memFileControl;
    g_memMethods.xSectorSize = memSectorSize;
    g_memMethods.xDeviceCharacteristics = memDeviceCharacteristics;

    g_vfs = sqlite3_vfs();
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(CipherFile)) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = "vetpcr-cipher";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    return sqlite3_vfs_register(&g_vfs, 0);
}

} // namespace

// ---- MainState ----------------------------------------------------------------------------------------------

bool MainState::transforms() const
{
    return current || (mode != Mode::Normal && (oldCodec || newCodec));
}

bool MainState::stale() const
{
    return identity && identity->generation.load() != generation;
}

CipherCodec *MainState::readCodec(uint32_t pgno) const
{
    if (mode == Mode::Normal)
        return current.get();
    return (pgno < rewritten.size() && rewritten[pgno]) ? newCodec.get() : oldCodec.get();
}

CipherCodec *MainState::writeCodec(uint32_t pgno)
{
    if (mode == Mode::Normal)
        return current.get();
    if (pgno >= rewritten.size())
        rewritten.resize(size_t(pgno) + 1, 0);
    // Re-keying writes new-key pages; rolling it back restores old-key ones.
    rewritten[pgno] = mode == Mode::Rekeying;
    return mode == Mode::Rekeying ? newCodec.get() : oldCodec.get();
}

void MainState::remember(uint32_t pgno, const CipherCodec *codec, const uint8_t *plain, const uint8_t *cipher,
                         int len)
{
    if (known.empty())
        known.resize(KnownSlots);
    KnownPage &slot = known[pgno % KnownSlots];
    slot.pgno = pgno;
    slot.codec = codec;
    slot.plain.assign(plain, plain + len);
    slot.cipher.assign(cipher, cipher + len);
}

const uint8_t *MainState::knownCipher(uint32_t pgno, const CipherCodec *codec, const uint8_t *plain, int len) const
{
    if (known.empty())
        return nullptr;
    const KnownPage &slot = known[pgno % KnownSlots];
    if (slot.pgno != pgno || slot.codec != codec || slot.plain.size() != size_t(len)
        || std::memcmp(slot.plain.data(), plain, size_t(len)) != 0)
        return nullptr;
    return slot.cipher.data();
}

void MainState::forgetKnown()
{
    known.clear();
}

CipherCodec *MainState::journalCodec() const
{
    // A re-key journals the old-key pages, so that a rollback (here or after a crash) restores them.
    return mode == Mode::Normal ? current.get() : oldCodec.get();
}

// ---- interface ----------------------------------------------------------------------------------------------

const char *name()
{
    return "vetpcr-cipher";
}

int ensureRegistered()
{
    static std::once_flag once;
    static int result = SQLITE_ERROR;
    std::call_once(once, [] { result = registerOnce(); });
    return result;
}

MainState *mainStateOf(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || file->pMethods != &g_mainMethods)
        return nullptr;
    return stateOf<MainState>(file);
}

void beginRekey(MainState *state, std::shared_ptr<CipherCodec> newCodec, int pageSize, int64_t pageCount)
{
    state->forgetKnown();
    state->oldCodec = state->current;
    state->newCodec = std::move(newCodec);
    state->rewritten.assign(size_t(pageCount) + 1, 0);
    state->pageSize = pageSize;
    state->mode = MainState::Mode::Rekeying;
}

void revertRekey(MainState *state)
{
    state->mode = MainState::Mode::Reverting;
}

void endRekey(MainState *state, bool committed)
{
    state->forgetKnown();
    state->current = committed ? state->newCodec : state->oldCodec;
    state->oldCodec.reset();
    state->newCodec.reset();
    state->rewritten.clear();
    state->rewritten.shrink_to_fit();
    state->mode = MainState::Mode::Normal;
    if (committed && state->identity)
        state->generation = ++state->identity->generation;
}

uint64_t osFailures(int *lastErrno)
{
    if (lastErrno)
        *lastErrno = t_osErrno;
    return t_osFailures;
}

PendingKey::PendingKey(std::shared_ptr<CipherCodec> codec)
{
    t_pending.armed = true;
    t_pending.codec = std::move(codec);
}

PendingKey::~PendingKey()
{
    t_pending = Pending();
}

} // namespace CipherVfs
