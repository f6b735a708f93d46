#pragma once
// Rounding, and conversions of doubles to integers that hold for every double: beyond an integer
// type's range the result saturates at that end, and NaN gives 0. Stored or received numbers can
// hold anything, so no double reaches an integer any other way.

#include <cmath>
#include <concepts>
#include <limits>

namespace pendra {

// The nearest whole number, halves upward (2.5 → 3, −2.5 → −2); exact for every double,
// unlike floor(x + 0.5), which turns 0.49999999999999994 into 1.
inline double roundHalfUp(double value)
{
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;  // the difference is exact for every finite double
}

template <std::integral T>
T saturatingCast(double value)
{
    if (std::isnan(value))
        return 0;
    // Both ends are exact doubles or round up to the next power of two, which is already out of range.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// The common cases: a rounded count and a pixel size.
inline long long roundedInteger(double value)
{
    return saturatingCast<long long>(roundHalfUp(value));
}
inline int roundedInt(double value)
{
    return saturatingCast<int>(roundHalfUp(value));
}
inline int ceiledInt(double value)
{
    return saturatingCast<int>(std::ceil(value));
}

}  // namespace pendra
