#pragma once

#include <QtGlobal>

#include <cmath>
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
// stored to float once, as the rules expect. This is the one conversion from
// double to float, stored numbers included: a value beyond the float range
// saturates at the largest float of its sign, NaN becomes 0. A plain
// float(double) would turn a stored 1e308 into infinity, and the figures
// formed from it into "inf" and "nan" on screen.
inline float toSingle(double value)
{
    constexpr double largest = double(std::numeric_limits<float>::max());
    if (std::isnan(value))
        return 0.0f;
    if (value > largest)
        return std::numeric_limits<float>::max();
    if (value < -largest)
        return -std::numeric_limits<float>::max();
    return float(value);
}
