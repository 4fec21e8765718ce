#pragma once

// Key pairs made in the test process with OpenSSL, their public halves as PEM files, and detached signatures as
// "openssl pkeyutl -sign -rawin" makes them. No private key is ever stored.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

class SigningKey
{
public:
    // "ED25519" for the maker's kind of key; another algorithm name ("X25519", "ED448") for a wrong kind.
    explicit SigningKey(const char *algorithm = "ED25519") : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm)) {}
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    bool isValid() const { return m_key != nullptr; }

    QByteArray publicPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        QByteArray out;
        if (bio && PEM_write_bio_PUBKEY(bio, m_key) == 1) {
            char *data = nullptr;
            const long size = BIO_get_mem_data(bio, &data);
            out = QByteArray(data, int(size));
        }
        BIO_free(bio);
        return out;
    }
    bool writePublicPem(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(publicPem()) > 0;
    }

    // The detached signature of the message (64 bytes for Ed25519); empty when the key cannot sign.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        size_t size = 0;
        const auto *data = reinterpret_cast<const unsigned char *>(message.constData());
        if (ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key) == 1
            && EVP_DigestSign(ctx, nullptr, &size, data, size_t(message.size())) == 1) {
            signature.resize(qsizetype(size));
            if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size, data,
                               size_t(message.size())) == 1)
                signature.resize(qsizetype(size));
            else
                signature.clear();
        }
        EVP_MD_CTX_free(ctx);
        return signature;
    }

private:
    EVP_PKEY *m_key;
};
