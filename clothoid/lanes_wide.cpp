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

// Here, inside the target, so that the template's code is built for AVX2.
#include "clothoid/register_lanes.h"

namespace clothoid {

namespace {

// AVX2's registers and operations for register_lanes: four lanes a
// register.  The comparisons ordered and quiet, as the scalar > and <=
// (false for a NaN); the selection by blend, which takes each lane whole.
struct avx2 {
    using reg = __m256d;
    static constexpr int width = 4;
    static reg load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, reg a) { _mm256_storeu_pd(p, a); }
    static reg set(double a) { return _mm256_set1_pd(a); }
    static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
    static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
    static reg div(reg a, reg b) { return _mm256_div_pd(a, b); }
    static reg above(reg a, reg b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static reg at_most(reg a, reg b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static reg both(reg a, reg b) { return _mm256_and_pd(a, b); }
    static reg either(reg a, reg b) { return _mm256_or_pd(a, b); }
    static reg andnot(reg a, reg b) { return _mm256_andnot_pd(a, b); }
    static reg flip(reg a, reg sign) { return _mm256_xor_pd(a, sign); }
    // a where on is set, b elsewhere.
    static reg pick(reg on, reg a, reg b) { return _mm256_blendv_pd(b, a, on); }
    static bool any(reg on) { return _mm256_movemask_pd(on) != 0; }
};

using avx2_lanes = register_lanes<avx2>;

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
