#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_md_ctx_st EVP_MD_CTX;

// The wxSQLite3 AES-256 page format: key derivation from a passphrase, per-page key and IV, and the two layouts
// of page 1. One object per key and per connection; it is not thread-safe (SQLite serialises each connection's
// file calls). All cryptography is OpenSSL's.
//
// Deriving a page's key and IV costs about as much as decrypting the page, so both are kept: the IVs (which
// depend on the page number alone) in one table for the process, the page keys in one table per key, shared
// by all connections under that key (32 bytes per page touched, about 3% of the database's size).
class CipherCodec
{
public:
    using Key = std::array<uint8_t, 32>;
    using Iv = std::array<uint8_t, 16>;

    static constexpr int MinPageSize = 512;
    static constexpr int MaxPageSize = 65536;

    // The 32-byte key of a passphrase (its bytes as given; callers pass UTF-8).
    static Key deriveKey(const QByteArray &passphrase);
    static Key pageKey(const Key &key, uint32_t pgno);
    static Iv pageIv(uint32_t pgno);

    static bool isValidPageSize(int size);
    // The page size recorded in a plain database header (bytes 16-17), or 0 when it is not a valid one.
    static int headerPageSize(const uint8_t *header);
    static bool hasSqliteMagic(const uint8_t *page);
    // Whether raw page-1 bytes (at least 24) look like the later layout, whose bytes 16..23 are stored in clear.
    static bool looksLikeLaterLayout(const uint8_t *raw, int len);

    explicit CipherCodec(const Key &key);
    ~CipherCodec();
    CipherCodec(const CipherCodec &) = delete;
    CipherCodec &operator=(const CipherCodec &) = delete;

    bool sameKey(const CipherCodec &other) const;

    // AES-256-CBC over the whole page with the page's key and IV. `in` and `out` may be the same buffer; `len` is
    // a multiple of 16. Page 1 is encrypted whole as well (the early layout, the only one written).
    bool encrypt(uint32_t pgno, const uint8_t *in, uint8_t *out, int len);
    bool decrypt(uint32_t pgno, const uint8_t *in, uint8_t *out, int len);

    // Decodes page 1 in whichever layout it is stored. Returns whether it yields the SQLite header, i.e. whether
    // the key fits; otherwise `out` holds the (meaningless) whole-page decryption.
    bool decodePage1(const uint8_t *in, uint8_t *out, int len);

    // The page size of an encrypted database from the first 32 raw bytes of its file, or 0 when this key does
    // not open it.
    int pageSizeOfRawHeader(const uint8_t *raw32);

private:
    class PageKeys;

    const uint8_t *pageKeyOf(uint32_t pgno);
    const uint8_t *ivOf(uint32_t pgno);
    bool cbc(const uint8_t *key, const uint8_t *iv, bool enc, const uint8_t *in, uint8_t *out, int len);

    Key m_key;
    std::shared_ptr<PageKeys> m_pageKeys; // shared by every codec of the same key
    EVP_CIPHER_CTX *m_ctx = nullptr;
    EVP_MD_CTX *m_md = nullptr;
    bool m_ctxReady = false;
    uint8_t m_farKey[32]; // page keys and IVs of pages beyond the shared tables
    uint8_t m_farIv[16];
};
