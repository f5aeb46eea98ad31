// The wide form of the lockstep series (lanes.h): the lanes four to an AVX2
// register, where the processor has AVX2 (asked at run time: wide_there).
// Every lane operation is the IEEE operation of the scalar loop, in its
// order (the multiplications, the two divisions, the addition, the
// comparisons, the sign flip of the negation); AVX2 only makes the
// registers twice as wide, so the bits are those of the narrow form.  No
// fused multiply-add is enabled here, so none can be formed.
//
// Built only by g++ and clang for x86-64, where a target pragma lets one
// translation unit hold code for a processor beyond the build's baseline.

#include "clothoid/lanes.h"

#if defined(CLOTHOID_SSE2_LANES) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace clothoid {

namespace {

// sse2_lanes with four lanes to a register.
struct avx2_lanes {
    static constexpr int regs = lockstep / 4;

    avx2_lanes(const double (&t)[lockstep], const double (&z)[lockstep], const double (&x)[lockstep],
               const double (&y)[lockstep])
    {
        for (int i = 0; i < regs; ++i) {
            t_[i] = _mm256_loadu_pd(t + 4 * i);
            z_[i] = _mm256_loadu_pd(z + 4 * i);
            x_[i] = _mm256_loadu_pd(x + 4 * i);
            y_[i] = _mm256_loadu_pd(y + 4 * i);
        }
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        const factors c = factors_of(k);
        const __m256d c1 = _mm256_set1_pd(c.c1);
        const __m256d c3 = _mm256_set1_pd(c.c3);
        const __m256d c0 = _mm256_set1_pd(c.c0);
        const __m256d sign = _mm256_set1_pd(-0.0);
        const __m256d low = _mm256_set1_pd(eps);
        const __m256d high = _mm256_set1_pd(std::numeric_limits<double>::max());
        __m256d (&s)[regs] = to_y ? y_ : x_;
        __m256d any = _mm256_setzero_pd();
        for (int i = 0; i < regs; ++i) {
            const __m256d mag = _mm256_andnot_pd(sign, z_[i]);
            // Ordered and quiet, as the scalar > and <=: false for a NaN.
            const __m256d on =
                _mm256_and_pd(_mm256_cmp_pd(mag, low, _CMP_GT_OQ), _mm256_cmp_pd(mag, high, _CMP_LE_OQ));
            const __m256d zn =
                _mm256_div_pd(_mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(c1, t_[i]), z_[i]), c3), c0);
            s[i] = _mm256_blendv_pd(s[i], _mm256_add_pd(s[i], zn), on);
            z_[i] = _mm256_blendv_pd(z_[i], to_y ? _mm256_xor_pd(zn, sign) : zn, on);
            any = _mm256_or_pd(any, on);
        }
        return _mm256_movemask_pd(any) != 0;
    }

    void store(double (&x)[lockstep], double (&y)[lockstep]) const
    {
        for (int i = 0; i < regs; ++i) {
            _mm256_storeu_pd(x + 4 * i, x_[i]);
            _mm256_storeu_pd(y + 4 * i, y_[i]);
        }
    }

    __m256d t_[regs];
    __m256d z_[regs];
    __m256d x_[regs];
    __m256d y_[regs];
};

}  // namespace

// Flattened: series_lanes and the passes are inlined here, inside the AVX2
// target, rather than called from code built for the baseline.
__attribute__((flatten)) void series_forms::wide(const double (&t)[lockstep], const bool (&skip)[lockstep],
                                                 double (&x)[lockstep], double (&y)[lockstep])
{
    series_lanes<avx2_lanes>(t, skip, x, y);
}

}  // namespace clothoid

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace clothoid {

bool series_forms::wide_there()
{
    return __builtin_cpu_supports("avx2");
}

}  // namespace clothoid

#else

namespace clothoid {

bool series_forms::wide_there()
{
    return false;
}

void series_forms::wide(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                        double (&y)[lockstep])
{
    narrow(t, skip, x, y);
}

}  // namespace clothoid

#endif
