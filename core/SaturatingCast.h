#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>

// Truncation towards zero, as a cast does, but saturating where a cast would be undefined (NaN, or a value
// outside the target type). The painted widgets turn user-set ranges into pixel and label numbers with these.
inline qint64 truncatedToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

inline int truncatedToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
