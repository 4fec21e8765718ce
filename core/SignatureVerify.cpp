/*
 * Checks a detached signature in steps that stop at the first failure, each leaving its reason
 * through the optional why pointer. The file and byte array variants only obtain a pointer and a
 * length, then hand over to the raw pointer verify, where the decision is made. That one loads the
 * key anew on each call, so no key or context is shared between calls. OpenSSL objects are held in
 * unique_ptr with the deleters below, which frees them on every early return.
 */
#include "SignatureVerify.h"

#include "platform/Paths.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// Always returns false, so a bool caller can record the reason and fail in one statement; why may
// be null.
bool refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};

// The key of the PEM file, or null. Public keys are small; a large file is no key.
std::unique_ptr<EVP_PKEY, PkeyFree> loadPublicKey(const QString &keyFile, QString *why)
{
    constexpr qint64 MaxKeyFile = 64 * 1024;
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(why, QStringLiteral("public key %1 cannot be read").arg(keyFile));
        return nullptr;
    }
    // Asking for one byte over the limit tells a full file from an oversized one: 65536 bytes
    // pass, while 65537 are refused without reading the rest.
    const QByteArray pem = file.read(MaxKeyFile + 1);
    if (pem.size() > MaxKeyFile) {
        refuse(why, QStringLiteral("public key %1 is too large").arg(keyFile));
        return nullptr;
    }
    // The BIO reads pem's buffer in place without copying it, so pem must outlive it. The size
    // check above keeps the cast to int lossless.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        refuse(why, QStringLiteral("public key %1 is not a PEM public key").arg(keyFile));
        return nullptr;
    }
    // The PEM reader accepts other key types too, such as RSA, so the type is checked separately.
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
        refuse(why, QStringLiteral("public key %1 is not an Ed25519 key").arg(keyFile));
        return nullptr;
    }
    return key;
}

} // namespace

namespace SignatureVerify {

QString makerKeyFile() { return Paths::app(QStringLiteral("config/upgrade_pub.pem")); }

bool verify(const uchar *message, qsizetype size, const QByteArray &signature, const QString &keyFile, QString *why)
{
    if (signature.size() != SignatureSize)
        return refuse(why, QStringLiteral("signature of %1 bytes, not %2").arg(signature.size()).arg(SignatureSize));
    if (!message && size != 0)
        return refuse(why, QStringLiteral("no message"));
    const auto key = loadPublicKey(keyFile, why);
    // loadPublicKey has already filled in why.
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 signs the message itself, in one pass: no digest is named and no streaming update is allowed.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return refuse(why, QStringLiteral("signature check could not be set up"));
    // Gives OpenSSL a valid pointer for an empty message passed as null; with length 0 the byte is
    // not read.
    static const uchar empty = 0;
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar *>(signature.constData()),
                                    size_t(signature.size()), message ? message : &empty, size_t(size));
    // A mismatch gives 0 and other errors may give a negative value, so only 1 counts as success.
    if (ok != 1)
        return refuse(why, QStringLiteral("signature does not match"));
    return true;
}

bool verify(const QByteArray &message, const QByteArray &signature, const QString &keyFile, QString *why)
{
    return verify(reinterpret_cast<const uchar *>(message.constData()), message.size(), signature, keyFile, why);
}

bool verifyFile(const QString &path, const QByteArray &signature, const QString &keyFile, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, QStringLiteral("%1 cannot be read").arg(path));
    const qint64 size = file.size();
    // A zero-length mapping would fail, yet an empty file can carry a valid signature, so it is
    // checked as an empty message.
    if (size == 0)
        return verify(QByteArray(), signature, keyFile, why);
    const uchar *data = file.map(0, size);
    if (!data)
        return refuse(why, QStringLiteral("%1 cannot be mapped").arg(path));
    const bool ok = verify(data, qsizetype(size), signature, keyFile, why);
    file.unmap(const_cast<uchar *>(data));
    return ok;
}

} // namespace SignatureVerify
