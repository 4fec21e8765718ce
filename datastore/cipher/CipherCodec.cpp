#include "CipherCodec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Algorithms are fetched once: an implicit fetch on every page would cost more than the page's encryption.
struct Algorithms
{
    EVP_CIPHER *aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_MD *sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
};

const Algorithms &algorithms()
{
    static const Algorithms algos;
    if (!algos.aes || !algos.sha256 || !algos.md5)
        throw std::runtime_error("OpenSSL lacks AES-256-CBC, SHA-256 or MD5");
    return algos;
}

const uint8_t Padding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                             0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                             0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
const char Magic[16] = "SQLite format 3"; // with its terminating zero: 16 bytes

bool digest(EVP_MD_CTX *ctx, const EVP_MD *md, const void *data, size_t len, uint8_t *out)
{
    unsigned int outLen = 0;
    return EVP_DigestInit_ex2(ctx, md, nullptr) == 1 && EVP_DigestUpdate(ctx, data, len) == 1
        && EVP_DigestFinal_ex(ctx, out, &outLen) == 1;
}

void putLe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

struct MdCtx
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    ~MdCtx() { EVP_MD_CTX_free(ctx); }
};

} // namespace

CipherCodec::Key CipherCodec::deriveKey(const QByteArray &passphrase)
{
    uint8_t padded[32];
    const int n = qMin(int(passphrase.size()), 32);
    std::memcpy(padded, passphrase.constData(), size_t(n));
    std::memcpy(padded + n, Padding, size_t(32 - n));
    Key d{};
    MdCtx md;
    const EVP_MD *sha = algorithms().sha256;
    bool ok = md.ctx && digest(md.ctx, sha, padded, sizeof padded, d.data());
    for (int i = 0; ok && i < 4001; ++i)
        ok = digest(md.ctx, sha, d.data(), d.size(), d.data());
    OPENSSL_cleanse(padded, sizeof padded);
    if (!ok)
        throw std::runtime_error("SHA-256 failed");
    return d;
}

CipherCodec::Key CipherCodec::pageKey(const Key &key, uint32_t pgno)
{
    uint8_t input[40];
    std::memcpy(input, key.data(), 32);
    putLe32(input + 32, pgno);
    std::memcpy(input + 36, "sAlT", 4);
    Key out{};
    MdCtx md;
    const bool ok = md.ctx && digest(md.ctx, algorithms().sha256, input, sizeof input, out.data());
    OPENSSL_cleanse(input, sizeof input);
    if (!ok)
        throw std::runtime_error("SHA-256 failed");
    return out;
}

namespace {

void ivSeed(uint32_t pgno, uint8_t *seed)
{
    int64_t z = int64_t(pgno) + 1;
    for (int i = 0; i < 4; ++i) {
        const int64_t k = z / 52774;
        z = 40692 * (z - 52774 * k) - 3791 * k;
        if (z < 0)
            z += 2147483399;
        putLe32(seed + 4 * i, uint32_t(z));
    }
}

// IVs depend on the page number alone: every connection shares one table of them, filled a chunk at a time
// as pages are first touched (4096 pages, 64 KiB, per chunk; databases up to 1 GiB of 1 KiB pages are covered,
// beyond that IVs are computed each time).
constexpr uint32_t IvChunkPages = 4096;
constexpr uint32_t IvChunks = 256;
std::atomic<const uint8_t *> g_ivChunks[IvChunks];
std::mutex g_ivMutex;

void computeIv(EVP_MD_CTX *ctx, uint32_t pgno, uint8_t *iv)
{
    uint8_t seed[16];
    ivSeed(pgno, seed);
    if (!digest(ctx, algorithms().md5, seed, sizeof seed, iv))
        throw std::runtime_error("MD5 failed");
}

void derivePageKey(EVP_MD_CTX *ctx, const uint8_t *key, uint32_t pgno, uint8_t *out)
{
    uint8_t input[40];
    std::memcpy(input, key, 32);
    putLe32(input + 32, pgno);
    std::memcpy(input + 36, "sAlT", 4);
    const bool ok = digest(ctx, algorithms().sha256, input, sizeof input, out);
    OPENSSL_cleanse(input, sizeof input);
    if (!ok)
        throw std::runtime_error("SHA-256 failed");
}

} // namespace

// The page keys of one key, filled slot by slot as pages are first touched, by whichever connection gets there
// first: a slot is claimed (1), written, then published (2); a reader that finds it unpublished derives the key
// for itself.
class CipherCodec::PageKeys
{
public:
    static constexpr uint32_t ChunkPages = 4096;
    static constexpr uint32_t Chunks = 256;

    // The table of `key`, shared with the connections that use it now. The table of the key asked for last
    // also outlives its connections, since the program closes and reopens its database under the same key.
    static std::shared_ptr<PageKeys> forKey(const Key &key)
    {
        static std::mutex mutex;
        static std::vector<std::weak_ptr<PageKeys>> tables;
        static std::shared_ptr<PageKeys> lastAsked;
        std::lock_guard<std::mutex> lock(mutex);
        tables.erase(std::remove_if(tables.begin(), tables.end(), [](const auto &t) { return t.expired(); }),
                     tables.end());
        std::shared_ptr<PageKeys> found;
        for (const std::weak_ptr<PageKeys> &weak : tables) {
            std::shared_ptr<PageKeys> table = weak.lock();
            if (table && CRYPTO_memcmp(table->m_key.data(), key.data(), key.size()) == 0) {
                found = table;
                break;
            }
        }
        if (!found) {
            found = std::make_shared<PageKeys>(key);
            tables.push_back(found);
        }
        lastAsked = found;
        return found;
    }

    explicit PageKeys(const Key &key) : m_key(key) {}
    ~PageKeys()
    {
        for (std::atomic<Chunk *> &c : m_chunks) {
            if (Chunk *chunk = c.load()) {
                OPENSSL_cleanse(chunk->keys, sizeof chunk->keys);
                delete chunk;
            }
        }
        OPENSSL_cleanse(m_key.data(), m_key.size());
    }

    // The key of page pgno: from the table, or derived into `scratch` (32 bytes) when not published yet.
    const uint8_t *get(EVP_MD_CTX *ctx, uint32_t pgno, uint8_t *scratch)
    {
        const uint32_t index = pgno / ChunkPages;
        if (index >= Chunks) {
            derivePageKey(ctx, m_key.data(), pgno, scratch);
            return scratch;
        }
        Chunk *chunk = m_chunks[index].load(std::memory_order_acquire);
        if (!chunk) {
            auto *fresh = new Chunk;
            if (m_chunks[index].compare_exchange_strong(chunk, fresh, std::memory_order_acq_rel))
                chunk = fresh;
            else
                delete fresh;
        }
        const uint32_t slot = pgno % ChunkPages;
        if (chunk->state[slot].load(std::memory_order_acquire) == 2)
            return chunk->keys[slot];
        uint8_t expected = 0;
        if (!chunk->state[slot].compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            derivePageKey(ctx, m_key.data(), pgno, scratch);
            return scratch;
        }
        derivePageKey(ctx, m_key.data(), pgno, chunk->keys[slot]);
        chunk->state[slot].store(2, std::memory_order_release);
        return chunk->keys[slot];
    }

private:
    struct Chunk
    {
        std::atomic<uint8_t> state[ChunkPages] = {};
        uint8_t keys[ChunkPages][32];
    };
    Key m_key;
    std::atomic<Chunk *> m_chunks[Chunks] = {};
};

const uint8_t *CipherCodec::ivOf(uint32_t pgno)
{
    const uint32_t chunk = pgno / IvChunkPages;
    if (chunk >= IvChunks) {
        computeIv(m_md, pgno, m_farIv);
        return m_farIv;
    }
    const uint8_t *table = g_ivChunks[chunk].load(std::memory_order_acquire);
    if (!table) {
        std::lock_guard<std::mutex> lock(g_ivMutex);
        table = g_ivChunks[chunk].load(std::memory_order_relaxed);
        if (!table) {
            auto *fresh = new uint8_t[IvChunkPages * 16]; // kept for the life of the process
            for (uint32_t i = 0; i < IvChunkPages; ++i)
                computeIv(m_md, chunk * IvChunkPages + i, fresh + 16 * i);
            g_ivChunks[chunk].store(fresh, std::memory_order_release);
            table = fresh;
        }
    }
    return table + 16 * (pgno % IvChunkPages);
}

CipherCodec::Iv CipherCodec::pageIv(uint32_t pgno)
{
    uint8_t seed[16];
    ivSeed(pgno, seed);
    Iv iv{};
    MdCtx md;
    if (!md.ctx || !digest(md.ctx, algorithms().md5, seed, sizeof seed, iv.data()))
        throw std::runtime_error("MD5 failed");
    return iv;
}

bool CipherCodec::isValidPageSize(int size)
{
    return size >= MinPageSize && size <= MaxPageSize && (size & (size - 1)) == 0;
}

int CipherCodec::headerPageSize(const uint8_t *header)
{
    const int size = (header[16] << 8) | (header[17] << 16);
    return isValidPageSize(size) ? size : 0;
}

bool CipherCodec::hasSqliteMagic(const uint8_t *page)
{
    return std::memcmp(page, Magic, 16) == 0;
}

bool CipherCodec::looksLikeLaterLayout(const uint8_t *raw, int len)
{
    return len >= 24 && headerPageSize(raw) != 0 && raw[21] == 0x40 && raw[22] == 0x20 && raw[23] == 0x20;
}

CipherCodec::CipherCodec(const Key &key)
    : m_key(key)
    , m_pageKeys(PageKeys::forKey(key))
    , m_ctx(EVP_CIPHER_CTX_new())
    , m_md(EVP_MD_CTX_new())
{
    algorithms();
    if (!m_ctx || !m_md)
        throw std::bad_alloc();
}

CipherCodec::~CipherCodec()
{
    EVP_CIPHER_CTX_free(m_ctx);
    EVP_MD_CTX_free(m_md);
    OPENSSL_cleanse(m_key.data(), m_key.size());
    OPENSSL_cleanse(m_farKey, sizeof m_farKey);
}

bool CipherCodec::sameKey(const CipherCodec &other) const
{
    return CRYPTO_memcmp(m_key.data(), other.m_key.data(), m_key.size()) == 0;
}

const uint8_t *CipherCodec::pageKeyOf(uint32_t pgno)
{
    return m_pageKeys->get(m_md, pgno, m_farKey);
}

bool CipherCodec::cbc(const uint8_t *key, const uint8_t *iv, bool enc, const uint8_t *in, uint8_t *out, int len)
{
    // The context keeps its cipher and its padding setting (none: pages are whole blocks) between pages; only
    // key, IV and direction change.
    if (EVP_CipherInit_ex2(m_ctx, m_ctxReady ? nullptr : algorithms().aes, key, iv, enc ? 1 : 0, nullptr) != 1)
        return false;
    if (!m_ctxReady) {
        EVP_CIPHER_CTX_set_padding(m_ctx, 0);
        m_ctxReady = true;
    }
    int outLen = 0;
    return EVP_CipherUpdate(m_ctx, out, &outLen, in, len) == 1 && outLen == len;
}

bool CipherCodec::encrypt(uint32_t pgno, const uint8_t *in, uint8_t *out, int len)
{
    return cbc(pageKeyOf(pgno), ivOf(pgno), true, in, out, len);
}

bool CipherCodec::decrypt(uint32_t pgno, const uint8_t *in, uint8_t *out, int len)
{
    return cbc(pageKeyOf(pgno), ivOf(pgno), false, in, out, len);
}

bool CipherCodec::decodePage1(const uint8_t *in, uint8_t *out, int len)
{
    if (looksLikeLaterLayout(in, len) && headerPageSize(in) == len) {
        // The file holds E1[0..8) E2[0..8) P[16..24) E2[8..): E2 (the encryption of P[16..len)) is recoverable
        // whole, the first half of E1 is not needed because P[0..16) is the fixed header text.
        std::vector<uint8_t> e2(size_t(len - 16));
        std::memcpy(e2.data(), in + 8, 8);
        std::memcpy(e2.data() + 8, in + 24, size_t(len - 24));
        if (cbc(pageKeyOf(1), ivOf(1), false, e2.data(), e2.data(), len - 16)
            && std::memcmp(e2.data(), in + 16, 8) == 0) {
            std::memcpy(out, Magic, 16);
            std::memcpy(out + 16, e2.data(), size_t(len - 16));
            return true;
        }
    }
    return decrypt(1, in, out, len) && hasSqliteMagic(out);
}

int CipherCodec::pageSizeOfRawHeader(const uint8_t *raw32)
{
    uint8_t plain[32];
    if (decrypt(1, raw32, plain, 32) && hasSqliteMagic(plain))
        return headerPageSize(plain);
    // The later layout shows its page size in clear; whether the key fits shows when page 1 is decoded whole.
    return looksLikeLaterLayout(raw32, 32) ? headerPageSize(raw32) : 0;
}
