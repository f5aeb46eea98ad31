// series_sums for lockstep tangent angles at once (evaluate_lockstep), in
// lanes: plain arrays for any processor, SSE2 registers on x86-64, and AVX2
// registers where the processor has them (lanes_wide.cpp).
// Internal to the library: not installed.
#ifndef CLOTHOID_CLOTHOID_LANES_H
#define CLOTHOID_CLOTHOID_LANES_H

#include <cstdint>
#include <limits>

#include "clothoid/clothoid.h"
#include "clothoid/series.h"

// On x86-64, SSE2 is always there (and the scalar double arithmetic is SSE2
// too): the lockstep series takes it directly, two lanes a register.
// Elsewhere, or built with CLOTHOID_PORTABLE_LANES, the plain loops.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_M_ARM64EC) && !defined(CLOTHOID_PORTABLE_LANES)
#define CLOTHOID_SSE2_LANES 1
#include <emmintrin.h>
#endif

namespace clothoid {

// One pass of series_sums in every lane: the term of counter k formed
// where the last term is still above the threshold and added to s (x for
// an even power, y for an odd one), the same operations in the same order
// as the scalar loop.  A lane that has reached the threshold keeps its sums
// and its last term, and so keeps failing the test.  Returns whether any
// lane took a term.  Written without branches, so that the compiler can
// turn each loop over the lanes into vector arithmetic.
template <bool to_y>
inline bool pass(std::int16_t k, const double (&t)[lockstep], double (&z)[lockstep], double (&s)[lockstep])
{
    const factors c = factors_of(k);
    bool any = false;
    for (int i = 0; i < lockstep; ++i) {
        const bool on = going(z[i]);
        const double zn = (((c.c1 * t[i]) * z[i]) / c.c3) / c.c0;
        s[i] = on ? s[i] + zn : s[i];
        z[i] = on ? (to_y ? -zn : zn) : z[i];
        any |= on;
    }
    return any;
}

// series_sums for lockstep tangent angles at once.  The counter, the switch
// and so the three factors are the same in every lane, as every lane starts
// at k = 1.  A lane marked in skip starts with z = 0 and takes no term.
template <typename lanes>
void series_lanes(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                  double (&y)[lockstep])
{
    double z[lockstep];
    for (int i = 0; i < lockstep; ++i) {
        x[i] = 1.0;
        y[i] = t[i] / 3.0;
        z[i] = skip[i] ? 0.0 : -y[i];
    }
    lanes v(t, z, x, y);
    // Two passes a round: the even power of counter k to x, the odd one of
    // k + 1 to y, as the scalar loop alternates them.
    for (std::int16_t k = 1;; k = static_cast<std::int16_t>(k + 2)) {
        if (!v.template pass<false>(k)) {
            break;
        }
        if (!v.template pass<true>(static_cast<std::int16_t>(k + 1))) {
            break;
        }
    }
    v.store(x, y);
}

// The lanes as plain arrays, for any processor: the sums and terms in
// place.
struct plain_lanes {
    plain_lanes(const double (&t)[lockstep], double (&z)[lockstep], double (&x)[lockstep], double (&y)[lockstep])
        : t_(t), z_(z), x_(x), y_(y)
    {
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        return clothoid::pass<to_y>(k, t_, z_, to_y ? y_ : x_);
    }

    void store(double (&)[lockstep], double (&)[lockstep]) const {}

    const double (&t_)[lockstep];
    double (&z_)[lockstep];
    double (&x_)[lockstep];
    double (&y_)[lockstep];
};

#ifdef CLOTHOID_SSE2_LANES
// The lanes two to an SSE2 register: pass() of plain_lanes, operation for
// operation.  Each lane's multiplications, divisions and additions round
// as the scalar ones do, the comparisons are the same (false for a NaN),
// the negation flips the sign bit as the scalar one does, and a lane that
// takes no term keeps its sum and its term bit for bit (selected, not
// added to).
struct sse2_lanes {
    static constexpr int regs = lockstep / 2;

    sse2_lanes(const double (&t)[lockstep], const double (&z)[lockstep], const double (&x)[lockstep],
               const double (&y)[lockstep])
    {
        for (int i = 0; i < regs; ++i) {
            t_[i] = _mm_loadu_pd(t + 2 * i);
            z_[i] = _mm_loadu_pd(z + 2 * i);
            x_[i] = _mm_loadu_pd(x + 2 * i);
            y_[i] = _mm_loadu_pd(y + 2 * i);
        }
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        const factors c = factors_of(k);
        const __m128d c1 = _mm_set1_pd(c.c1);
        const __m128d c3 = _mm_set1_pd(c.c3);
        const __m128d c0 = _mm_set1_pd(c.c0);
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d low = _mm_set1_pd(eps);
        const __m128d high = _mm_set1_pd(std::numeric_limits<double>::max());
        __m128d (&s)[regs] = to_y ? y_ : x_;
        __m128d any = _mm_setzero_pd();
        for (int i = 0; i < regs; ++i) {
            const __m128d mag = _mm_andnot_pd(sign, z_[i]);
            const __m128d on = _mm_and_pd(_mm_cmpgt_pd(mag, low), _mm_cmple_pd(mag, high));
            const __m128d zn = _mm_div_pd(_mm_div_pd(_mm_mul_pd(_mm_mul_pd(c1, t_[i]), z_[i]), c3), c0);
            s[i] = pick(on, _mm_add_pd(s[i], zn), s[i]);
            z_[i] = pick(on, to_y ? _mm_xor_pd(zn, sign) : zn, z_[i]);
            any = _mm_or_pd(any, on);
        }
        return _mm_movemask_pd(any) != 0;
    }

    void store(double (&x)[lockstep], double (&y)[lockstep]) const
    {
        for (int i = 0; i < regs; ++i) {
            _mm_storeu_pd(x + 2 * i, x_[i]);
            _mm_storeu_pd(y + 2 * i, y_[i]);
        }
    }

    // a where on is set, b elsewhere.
    static __m128d pick(__m128d on, __m128d a, __m128d b)
    {
        return _mm_or_pd(_mm_and_pd(on, a), _mm_andnot_pd(on, b));
    }

    __m128d t_[regs];
    __m128d z_[regs];
    __m128d x_[regs];
    __m128d y_[regs];
};
using fast_lanes = sse2_lanes;
#else
using fast_lanes = plain_lanes;
#endif

// The forms of the lockstep series, each the same bits: evaluate_lockstep
// takes the wide one where the processor has it (wide_there), the narrow
// one (fast_lanes) elsewhere; the tests call each.
struct series_forms {
    static void narrow(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                       double (&y)[lockstep])
    {
        series_lanes<fast_lanes>(t, skip, x, y);
    }

    // Four lanes to an AVX2 register; only where wide_there().
    static bool wide_there();
    static void wide(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                     double (&y)[lockstep]);
};

}  // namespace clothoid

#endif
