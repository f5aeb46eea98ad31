// The pieces of the power series that the scalar loop (clothoid.cpp) and
// the lanes (lanes.h) share, so that both form each term the same way.
// Internal to the library: not installed.
#ifndef CLOTHOID_CLOTHOID_SERIES_H
#define CLOTHOID_CLOTHOID_SERIES_H

#include <cmath>
#include <cstdint>
#include <limits>

namespace clothoid {

// Stop threshold of the series: the loop ends right after the first term of
// magnitude 1e-8 or less has been added.
inline constexpr double eps = 1e-8;

// The loop goes on while the term formed last is above the threshold and
// finite: an infinite z would otherwise stay above the threshold for ever.
inline bool going(double z)
{
    return std::fabs(z) > eps && std::fabs(z) <= std::numeric_limits<double>::max();
}

// The factors of the term formed with counter k, in 16-bit arithmetic.
struct factors {
    double c1;  // 2k + 1
    double c3;  // 2k + 3
    double c0;  // k + 1
};

inline factors factors_of(std::int16_t k)
{
    return {static_cast<double>(static_cast<std::int16_t>(2 * k + 1)),
            static_cast<double>(static_cast<std::int16_t>(2 * k + 3)),
            static_cast<double>(static_cast<std::int16_t>(k + 1))};
}

}  // namespace clothoid

#endif
