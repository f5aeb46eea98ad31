// The pieces of the power series that the scalar loop (clothoid.cpp) and
// the lanes (lanes.h) share, so that both form each term the same way.
// Internal to the library: not installed.
#ifndef CLOTHOID_CLOTHOID_SERIES_H
#define CLOTHOID_CLOTHOID_SERIES_H

#include <array>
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

// The series' divisions by its factors c3 and c0 without a divider, where
// the registers have a fused multiply-add (register_lanes.h): x/d as
// fma(x, hi, x lo), hi the double nearest 1/d and lo the double nearest
// 1/d - hi.  That is the double nearest x/d, the division's bits, for any
// integer 1 <= d < 2^50 wherever x/d is finite and at least 2^-969 in
// magnitude:
//  1. Before its one rounding the fma holds S = x hi + RN(x lo), within
//     2^-105 |x/d| of x/d (to a factor 1 + 2^-52): |1/d - hi - lo| <=
//     2^-53 |lo| <= 2^-106 |1/d|, and RN(x lo) is within
//     max(2^-53 |x lo|, 2^-1075) <= 2^-106 |x/d| of x lo.
//  2. x/d lies at least 2^-55 |x/d| / d from every midpoint between two
//     doubles near it.  Write d = 2^s d' with d' odd and x = M 2^E, M an
//     integer below 2^53 (E the exponent of x's last bit).  The midpoints
//     there are odd multiples of 2^(G-1), 2^G the spacing of the doubles
//     on one side of them; as |x/d| <= |x| 2^-s, G <= E - s.  Then
//       x/d - (2j + 1) 2^(G-1) = 2^(G-1) (M 2^(E-s-G+1) - (2j + 1) d') / d',
//     and the bracket is an even integer less an odd one, not 0: the
//     distance is at least 2^(G-1) / d', and 2^G >= 2^-54 |x/d| (the
//     spacing below a power of two is half that above it).
//  3. So for d' < 2^50 no midpoint lies between S and x/d, and rounding S
//     gives what rounding x/d gives.  The same holds at the edge of the
//     range, where the rounding to infinity starts at such a midpoint.
// Beyond the table the series divides.
struct reciprocal {
    double hi;
    double lo;
};

// hi = 1/d rounded once (a constant expression is rounded as at run time,
// to nearest); lo = (1 - hi d)/d rounded once, from the rest 1 - hi d
// worked out exactly without a fused multiply-add: hi is split into a
// head of 26 bits and a tail of 27 (Veltkamp), each product with d (of at
// most 9 bits) is exact, 1 - head d is exact (Sterbenz: head d is within
// 2^-25 of 1), and so is the last difference, whose result 1 - hi d is a
// multiple of hi's last bit below d/2 of them.
constexpr reciprocal reciprocal_of(int d)
{
    const double dv = d;
    const double hi = 1.0 / dv;
    const double c = 134217729.0 * hi;  // 2^27 + 1
    const double head = c - (c - hi);
    const double tail = hi - head;
    const double rest = (1.0 - head * dv) - tail * dv;
    return {hi, rest / dv};
}

// The reciprocals of d = 0 to 511 (0 unused): the series' factors up to
// counter 254, past the terms a tangent angle up to the series limit takes
// (about 65).
inline constexpr int reciprocals = 512;

inline constexpr std::array<reciprocal, reciprocals> reciprocal_table = [] {
    std::array<reciprocal, reciprocals> table{};
    for (int d = 1; d < reciprocals; ++d) {
        table[d] = reciprocal_of(d);
    }
    return table;
}();

}  // namespace clothoid

#endif
