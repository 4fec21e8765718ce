/*
 * Turns an access code into a salted PBKDF2 text for storage and tests an entered code against
 * such a text. hash() draws a new salt, derives a digest and joins prefix, iteration count, salt
 * and digest with colons. check() takes those four fields apart strictly, then derives again with
 * the salt and count it found. Both use derive(), so the same code, salt and count give the same
 * digest.
 */
#include "AccessCode.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
const char *const Prefix = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

// Returns an empty array if OpenSSL reports failure; both callers test for that.
QByteArray derive(const QByteArray &code, const QByteArray &salt, int iterations)
{
    QByteArray out(HashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(code.constData(), int(code.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

// Strict hex of an exact length: QByteArray::fromHex would skip characters it does not know.
bool parseHex(const QString &text, int bytes, QByteArray *out)
{
    // A 16-byte salt must be exactly 32 characters.
    if (text.size() != bytes * 2)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    *out = QByteArray::fromHex(text.toLatin1());
    return true;
}

// Decimal digits only (no sign, blank or exponent), within 1..MaxIterations.
bool parseIterations(const QString &text, int *out)
{
    // At most seven digits, so the largest value, 9999999, cannot overflow toInt().
    if (text.isEmpty() || text.size() > 7)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int n = text.toInt();
    if (n < 1 || n > AccessCode::MaxIterations)
        return false;
    *out = n;
    return true;
}
} // namespace

namespace AccessCode {

QString hash(const QString &code, int iterations)
{
    // The same range that parseIterations() accepts on the way back.
    if (iterations < 1 || iterations > MaxIterations)
        return QString();
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return QString();
    const QByteArray digest = derive(code.toUtf8(), salt, iterations);
    if (digest.isEmpty())
        return QString();
    return QStringLiteral("%1:%2:%3:%4")
        .arg(QLatin1String(Prefix))
        .arg(iterations)
        .arg(QLatin1String(salt.toHex()), QLatin1String(digest.toHex()));
}

Result check(const QString &stored, const QString &text)
{
    const QStringList parts = stored.split(QLatin1Char(':'));
    int iterations = 0;
    QByteArray salt;
    QByteArray expected;
    if (parts.size() != 4 || parts.at(0) != QLatin1String(Prefix) || !parseIterations(parts.at(1), &iterations)
        || !parseHex(parts.at(2), SaltBytes, &salt) || !parseHex(parts.at(3), HashBytes, &expected))
        return Result::Unusable;
    const QByteArray digest = derive(text.toUtf8(), salt, iterations);
    // A failed derivation is empty and must not reach the comparison, which reads 32 bytes.
    if (digest.size() != HashBytes)
        return Result::Mismatch;
    // CRYPTO_memcmp takes the same time wherever the digests differ.
    return CRYPTO_memcmp(digest.constData(), expected.constData(), HashBytes) == 0 ? Result::Match : Result::Mismatch;
}

} // namespace AccessCode
