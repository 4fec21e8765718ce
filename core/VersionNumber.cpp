#include "VersionNumber.h"

#include <QStringList>

namespace VersionNumber {

namespace {
// 100^9 is the largest power of 100 below 2^63.
const int MaxExponent = 9;

bool weighted(qint64 part, int exponent, qint64 *out)
{
    if (part == 0) {
        *out = 0;
        return true;
    }
    // Any non-zero part at a higher position is out of range, whatever the length of the text: no loop over it.
    if (exponent > MaxExponent)
        return false;
    qint64 value = part;
    for (int i = 0; i < exponent; ++i) {
        if (__builtin_mul_overflow(value, qint64(100), &value))
            return false;
    }
    *out = value;
    return true;
}
} // namespace

std::optional<qint64> of(const QString &dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const qsizetype n = parts.size();
    qint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        const int part = parts.at(i).toInt(&ok, 10);
        const qsizetype exponent = n - 1 - i;
        qint64 term = 0;
        if (!weighted(ok ? part : 0, exponent > MaxExponent ? MaxExponent + 1 : int(exponent), &term))
            return std::nullopt;
        if (__builtin_add_overflow(sum, term, &sum))
            return std::nullopt;
    }
    return sum;
}

bool isNewer(const QString &candidateDotted, const QString &currentDotted)
{
    const std::optional<qint64> candidate = of(candidateDotted);
    const std::optional<qint64> current = of(currentDotted);
    return candidate && current && *candidate > *current;
}

} // namespace VersionNumber
