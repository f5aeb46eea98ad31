// The narrow form of the lockstep series (lanes.h): two lanes to an SSE2
// register on x86-64, where SSE2 is part of the baseline; the plain lanes
// elsewhere.

#include "clothoid/lanes.h"

#ifdef CLOTHOID_SSE2_LANES

#include "clothoid/register_lanes.h"

namespace clothoid {

namespace {

// SSE2's registers and operations for register_lanes.
struct sse2 {
    using reg = __m128d;
    static constexpr int width = 2;
    static reg load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, reg a) { _mm_storeu_pd(p, a); }
    static reg set(double a) { return _mm_set1_pd(a); }
    static reg add(reg a, reg b) { return _mm_add_pd(a, b); }
    static reg mul(reg a, reg b) { return _mm_mul_pd(a, b); }
    static reg div(reg a, reg b) { return _mm_div_pd(a, b); }
    static reg above(reg a, reg b) { return _mm_cmpgt_pd(a, b); }
    static reg at_most(reg a, reg b) { return _mm_cmple_pd(a, b); }
    static reg both(reg a, reg b) { return _mm_and_pd(a, b); }
    static reg either(reg a, reg b) { return _mm_or_pd(a, b); }
    static reg andnot(reg a, reg b) { return _mm_andnot_pd(a, b); }
    static reg flip(reg a, reg sign) { return _mm_xor_pd(a, sign); }
    // a where on is set, b elsewhere.
    static reg pick(reg on, reg a, reg b) { return _mm_or_pd(_mm_and_pd(on, a), _mm_andnot_pd(on, b)); }
    static bool any(reg on) { return _mm_movemask_pd(on) != 0; }
};

using narrow_lanes = register_lanes<sse2>;

}  // namespace

}  // namespace clothoid

#else

namespace clothoid {

using narrow_lanes = plain_lanes;

}  // namespace clothoid

#endif

namespace clothoid {

void series_forms::narrow(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                          double (&y)[lockstep])
{
    series_lanes<narrow_lanes>(t, skip, x, y);
}

}  // namespace clothoid
