#pragma once

#include "CipherCodec.h"

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <vector>

// The VFS shim behind CipherDb. Internal to the cipher: CipherDb is the interface the rest of the program uses.
namespace CipherVfs {

const char *name();
int ensureRegistered();

// Which page numbers a file's pages were (re)written with during a re-key, and the shared per-file generation
// that a committed re-key advances.
struct FileIdentity;

// The cipher state of one connection's main database file.
struct MainState
{
    enum class Mode { Normal, Rekeying, Reverting };

    std::shared_ptr<CipherCodec> current; // null: plain file
    Mode mode = Mode::Normal;
    std::shared_ptr<CipherCodec> oldCodec, newCodec;
    std::vector<uint8_t> rewritten; // during a re-key: pages now holding new-key content
    int pageSize = 0;               // 0 until learnt from page 1
    FileIdentity *identity = nullptr;
    uint64_t generation = 0;
    std::vector<uint8_t> scratch;

    // The last pages written, plaintext beside ciphertext, a few slots chosen by page number. When SQLite journals
    // a page before changing it, the image is usually what this connection wrote at an earlier commit: its
    // ciphertext is already known (page key and IV depend on the page number alone), so it is not encrypted again.
    struct KnownPage
    {
        uint32_t pgno = 0; // 0: empty
        const CipherCodec *codec = nullptr;
        std::vector<uint8_t> plain, cipher;
    };
    static constexpr uint32_t KnownSlots = 64;
    std::vector<KnownPage> known;
    void remember(uint32_t pgno, const CipherCodec *codec, const uint8_t *plain, const uint8_t *cipher, int len);
    // The ciphertext of `plain` as page pgno under `codec`, when it is one of the known pages; else null.
    const uint8_t *knownCipher(uint32_t pgno, const CipherCodec *codec, const uint8_t *plain, int len) const;
    void forgetKnown();

    // Raw (still encrypted) bytes of the pages that follow a forward read, so that a scan costs one read of the
    // file per run of pages instead of one per page. Only used while the file holds at least a shared lock, when
    // no other connection can write it; dropped at every write, truncation and unlock of this connection.
    std::vector<uint8_t> ahead;
    int64_t aheadOff = 0;
    int aheadLen = 0;
    int64_t lastReadOff = -1;
    int lastStep = 0; // +1 or -1 when the last read was a short step forward or back from the one before
    int steps = 0;    // short steps in a row in that direction
    int lockLevel = 0;

    bool transforms() const;
    bool stale() const;
    CipherCodec *readCodec(uint32_t pgno) const;
    CipherCodec *writeCodec(uint32_t pgno);
    CipherCodec *journalCodec() const;
};

// The main file state of a connection's "main" database, or null when that file is not served by the shim.
MainState *mainStateOf(sqlite3 *db);

// Re-key bookkeeping, driven by CipherDb::rekey around the transaction that rewrites every page.
void beginRekey(MainState *state, std::shared_ptr<CipherCodec> newCodec, int pageSize, int64_t pageCount);
void revertRekey(MainState *state);
void endRekey(MainState *state, bool committed);

// How many calls this thread made on database files through the shim that the operating system refused (a read,
// write, flush, size query or lock that failed with an I/O error other than a short read; an open refused of a
// file, not of a name that holds none), and the errno of the last of them.
uint64_t osFailures(int *lastErrno = nullptr);

// Arms the key that the next main database opened on this thread takes (null: plain). Undone on destruction.
class PendingKey
{
public:
    explicit PendingKey(std::shared_ptr<CipherCodec> codec);
    ~PendingKey();
    PendingKey(const PendingKey &) = delete;
    PendingKey &operator=(const PendingKey &) = delete;
};

} // namespace CipherVfs
