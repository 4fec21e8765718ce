#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures, checked with OpenSSL against a public key in a PEM file. One maker key signs every
// file that the instrument runs or installs from outside (the data script of a USB stick, upgrade packages), so
// the check is shared. The signature is the 64 raw bytes that "openssl pkeyutl -sign -rawin" writes over the
// file's bytes.
namespace SignatureVerify {

constexpr int SignatureSize = 64;

// The maker's public key: "/app/config/upgrade_pub.pem".
QString makerKeyFile();

// True when signature is a valid Ed25519 signature of the message bytes under the key in keyFile. Anything else
// refuses: a signature that is not 64 bytes, a key file that is missing, unreadable, not PEM or not an Ed25519
// key, or a signature that does not match. When refused and why is given, it receives the reason (never key
// material).
bool verify(const uchar *message, qsizetype size, const QByteArray &signature, const QString &keyFile,
            QString *why = nullptr);
bool verify(const QByteArray &message, const QByteArray &signature, const QString &keyFile, QString *why = nullptr);

// The same over a whole file, mapped rather than read; a file that cannot be opened or mapped refuses.
bool verifyFile(const QString &path, const QByteArray &signature, const QString &keyFile, QString *why = nullptr);

} // namespace SignatureVerify
