#pragma once

#include <QtGlobal>

#include <limits>

// Stored designs come from other programs too, so any integer field may hold an
// extreme value. Sums and products are formed in 64 bits and saturated, so a
// corrupt record shows odd figures instead of wrapping around.
inline int saturateToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// Weights and costs are single precision: each figure is formed in double and
// stored to float once, as the rules expect.
inline float toSingle(double value)
{
    return float(value);
}
