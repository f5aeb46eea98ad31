// Multi-word fixed-point arithmetic for the slow paths of the sine, cosine
// and arc tangent (trig_slow.cpp), and the exact argument reduction that
// the fast path of large arguments shares with them (trig.cpp).  Internal
// to the library.
//
// A number is an array of n + 1 32-bit limbs, limb 0 the integer part and
// limb i the bits of weight 2^(-32 i): a fixed-point number with 32 n
// fraction bits.  Every operation truncates, so each one's error is below
// a small count of units of the last limb ("a unit", u = 2^(-32 n)); the
// comments give the count.
#ifndef CLOTHOID_GEOMETRY_TRIG_FIXED_H
#define CLOTHOID_GEOMETRY_TRIG_FIXED_H

#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry/trig_tables.h"

namespace trig::fixed_point {

template <int n>
struct fixed {
    std::uint32_t w[n + 1] = {};
};

template <int n>
fixed<n> constant(const std::uint32_t (&limbs)[40])
{
    fixed<n> r;
    for (int i = 0; i <= n; ++i) {
        r.w[i] = limbs[i];
    }
    return r;
}

template <int n>
bool is_zero(const fixed<n>& a)
{
    for (int i = 0; i <= n; ++i) {
        if (a.w[i] != 0) {
            return false;
        }
    }
    return true;
}

template <int n>
bool less(const fixed<n>& a, const fixed<n>& b)
{
    for (int i = 0; i <= n; ++i) {
        if (a.w[i] != b.w[i]) {
            return a.w[i] < b.w[i];
        }
    }
    return false;
}

// a + b, or a + (2^(32 (n + 1)) - 1 - b) + 1 where complement is set,
// limb by limb from the lowest, the carry out of limb 0 dropped: the sum
// or the difference modulo 2^(32 (n + 1)) (two's complement).
template <int n>
fixed<n> sum_of(const fixed<n>& a, const fixed<n>& b, bool complement)
{
    fixed<n> r;
    std::uint64_t carry = complement ? 1 : 0;
    for (int i = n; i >= 0; --i) {
        const std::uint32_t bw = complement ? ~b.w[i] : b.w[i];
        const std::uint64_t s = std::uint64_t{a.w[i]} + bw + carry;
        r.w[i] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
    }
    return r;
}

// a + b, exact (no carry out of limb 0 for the values here, all below 4).
template <int n>
fixed<n> add(const fixed<n>& a, const fixed<n>& b)
{
    return sum_of(a, b, false);
}

// a - b for a >= b, exact.
template <int n>
fixed<n> sub(const fixed<n>& a, const fixed<n>& b)
{
    return sum_of(a, b, true);
}

// |a - b| and whether a < b.
template <int n>
fixed<n> distance(const fixed<n>& a, const fixed<n>& b, bool* negative)
{
    *negative = less(a, b);
    return *negative ? sub(b, a) : sub(a, b);
}

// The columns of a product, each a sum of 32-bit halves of the limbs'
// products: the high half of each column carried into the one above,
// from the lowest, so that every column after the first holds 32 bits.
template <int n>
void carry_columns(std::uint64_t (&col)[n + 3])
{
    for (int c = n + 2; c > 0; --c) {
        col[c - 1] += col[c] >> 32;
        col[c] &= 0xffffffffu;
    }
}

// a * b for a * b < 2^32, truncated: less than 2 units below the exact
// product.  The 64-bit products of limbs i and j fall into columns i + j
// (low half) and i + j - 1 (high half); columns beyond n + 2 are left out,
// which loses less than (n + 1) 2^(-32 (n + 1)), and the two guard columns
// are cut off at the end, less than a unit.
template <int n>
fixed<n> mul(const fixed<n>& a, const fixed<n>& b)
{
    std::uint64_t col[n + 3] = {};
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n && i + j <= n + 2; ++j) {
            const std::uint64_t p = std::uint64_t{a.w[i]} * b.w[j];
            col[i + j] += p & 0xffffffffu;
            if (i + j > 0) {
                col[i + j - 1] += p >> 32;
            }
        }
    }
    carry_columns<n>(col);
    fixed<n> r;
    for (int i = 0; i <= n; ++i) {
        r.w[i] = static_cast<std::uint32_t>(col[i]);
    }
    return r;
}

// a / d, truncated: less than a unit below the exact quotient.
template <int n>
fixed<n> div(const fixed<n>& a, std::uint32_t d)
{
    fixed<n> r;
    std::uint64_t rem = 0;
    for (int i = 0; i <= n; ++i) {
        const std::uint64_t cur = (rem << 32) | a.w[i];
        r.w[i] = static_cast<std::uint32_t>(cur / d);
        rem = cur % d;
    }
    return r;
}

// The fixed-point number of a double v with 0 <= v < 2^32: exact for the
// bits of v at or above 2^(-32 n), the rest cut off.
template <int n>
fixed<n> of_double(double v)
{
    fixed<n> r;
    double rest = v;
    for (int i = 0; i <= n && rest > 0.0; ++i) {
        const double limb = std::floor(rest);  // exact
        r.w[i] = static_cast<std::uint32_t>(limb);
        rest = (rest - limb) * 4294967296.0;  // exact: the bits move up
    }
    return r;
}

// 2^e as a double, for a normal result.
inline double pow2(int e)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// The double nearest the value of a, ties to even, for a of at least
// 2^-1000 (all the values rounded here are normal).
template <int n>
double nearest(const fixed<n>& a)
{
    int i = 0;
    while (i <= n && a.w[i] == 0) {
        ++i;
    }
    if (i > n) {
        return 0.0;
    }
    // The 64 bits from the leading one on, and whether any bit below them
    // is set.
    const int lz = std::countl_zero(a.w[i]);
    auto limb = [&](int k) -> std::uint64_t { return k <= n ? a.w[k] : 0; };
    std::uint64_t top = (limb(i) << 32) | limb(i + 1);
    std::uint64_t next = limb(i + 2);
    std::uint64_t window = lz == 0 ? top : (top << lz) | (next >> (32 - lz));
    bool sticky = lz == 0 ? next != 0 : (next & ((std::uint64_t{1} << (32 - lz)) - 1)) != 0;
    for (int k = i + 3; k <= n; ++k) {
        sticky = sticky || a.w[k] != 0;
    }
    std::uint64_t mant = window >> 11;
    const bool half = ((window >> 10) & 1) != 0;
    sticky = sticky || (window & 0x3ff) != 0;
    // The leading bit has the weight 2^(31 - lz - 32 i).
    int e = 31 - lz - 32 * i - 52;
    if (half && (sticky || (mant & 1) != 0)) {
        ++mant;
        if (mant >> 53 != 0) {
            mant >>= 1;
            ++e;
        }
    }
    return static_cast<double>(mant) * pow2(e);
}

// The double of a fixed-point value v whose error is less than err units,
// when (v - err, v + err) rounds to one double: that double, with the
// sign; otherwise 0 (never a result of these functions: all are at least
// 2^-62 in magnitude).
template <int n>
double settled(const fixed<n>& v, std::uint32_t err, bool negative)
{
    fixed<n> e;
    e.w[n] = err;
    if (less(v, e)) {
        return 0.0;
    }
    const double lo = nearest(sub(v, e));
    const double hi = nearest(add(v, e));
    if (lo != hi) {
        return 0.0;
    }
    return negative ? -lo : lo;
}

// sin r and cos r of 0 <= r < 1 whose error is below er units, by their
// Taylor series: each term from the one before it by one product and one
// quotient, the partial sums alternating and all positive (r < 1).  Each
// term's error is below 3 units plus the error it inherits, scaled down by
// r^2 / ((2k)(2k + 1)) < 1/6, so below er + 3 units for the first and
// below 4 units from the second on; with fewer than 100 terms (the term
// falls below a unit after at most 70 even at 1024 bits) each sum is
// within er + 400 units.
template <int n>
void series(const fixed<n>& r, fixed<n>* s, fixed<n>* c)
{
    const fixed<n> r2 = mul(r, r);
    fixed<n> ts = r;
    fixed<n> sum_s = r;
    fixed<n> tc;
    tc.w[0] = 1;
    fixed<n> sum_c = tc;
    for (std::uint32_t k = 1; !is_zero(ts) || !is_zero(tc); ++k) {
        ts = div(mul(ts, r2), (2 * k) * (2 * k + 1));
        tc = div(mul(tc, r2), (2 * k - 1) * (2 * k));
        sum_s = (k & 1) != 0 ? sub(sum_s, ts) : add(sum_s, ts);
        sum_c = (k & 1) != 0 ? sub(sum_c, tc) : add(sum_c, tc);
    }
    *s = sum_s;
    *c = sum_c;
}

// x = m 2^e with the integer m < 2^53: the fraction and the quadrant of
// x 2/pi.  x 2/pi = q + f exactly with q an integer and -1/2 <= f < 1/2;
// returns q mod 4, and |f| in *frac with fewer than 2 units of error (cut
// off), *negative when f < 0.
//
// With e = 32 g + s (0 <= s < 32), m 2^s = M2 2^64 + M1 2^32 + M0 and
// 2/pi = sum T[j] 2^(-32 (j + 1)), the product M_k T[j] has the weight
// 2^(32 (k + g - j - 1)): its low half falls into limb d = j + 1 - k - g
// of the result and its high half into limb d - 1.  Halves of weight 2^32
// and more are multiples of 4 and leave q mod 4 alone: left out.  Halves
// beyond the two guard limbs are left out too, less than 3 2^(-32 (n + 2))
// in all, and the guard limbs are cut off at the end (below a unit).
template <int n>
int reduce(std::uint64_t m, int e, fixed<n>* frac, bool* negative)
{
    const int g = e >= 0 ? e / 32 : -((31 - e) / 32);
    const int s = e - 32 * g;
    const std::uint64_t lo = m << s;                              // the low 64 bits of m 2^s
    const std::uint64_t hi = s == 0 ? 0 : m >> (64 - s);          // the rest
    const std::uint32_t mk[3] = {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(lo >> 32),
                                 static_cast<std::uint32_t>(hi)};
    std::uint64_t col[n + 3] = {};
    constexpr int table = static_cast<int>(sizeof(tables::two_over_pi) / sizeof(tables::two_over_pi[0]));
    // By the limb d of the result (0 to n + 3: j = d - 1 + k + g), a fixed
    // count of steps, which the compiler unrolls; no column takes more than
    // six halves, far below 2^64.
    for (int k = 0; k < 3; ++k) {
        for (int d = 0; d <= n + 3; ++d) {
            const int j = d - 1 + k + g;
            if (j < 0 || j >= table) {
                continue;
            }
            const std::uint64_t p = std::uint64_t{mk[k]} * tables::two_over_pi[j];
            if (d <= n + 2) {
                col[d] += p & 0xffffffffu;
            }
            if (d >= 1) {
                col[d - 1] += p >> 32;
            }
        }
    }
    carry_columns<n>(col);
    fixed<n> f;
    for (int i = 1; i <= n; ++i) {
        f.w[i] = static_cast<std::uint32_t>(col[i]);
    }
    int q = static_cast<int>(col[0] & 3);
    // f >= 1/2: x 2/pi = (q + 1) - (1 - f).
    *negative = (f.w[1] >> 31) != 0;
    if (*negative) {
        fixed<n> one;
        one.w[0] = 1;
        f = sub(one, f);
        q = (q + 1) & 3;
    }
    *frac = f;
    return q;
}

// The integer mantissa and the exponent of a finite nonzero |x|: |x| = m 2^e.
inline void split(double x, std::uint64_t* m, int* e)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {
        *m = frac;
        *e = -1074;
    } else {
        *m = frac | (std::uint64_t{1} << 52);
        *e = biased - 1075;
    }
}

// The same with the integer m normalised, 2^52 <= m < 2^53 (subnormals
// too).
inline void normal_split(double x, std::uint64_t* m, int* e)
{
    split(x, m, e);
    while (*m >> 52 == 0) {
        *m <<= 1;
        --*e;
    }
}

}  // namespace trig::fixed_point

#endif
