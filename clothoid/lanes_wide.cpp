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

#ifdef CLOTHOID_WIDE_REGISTERS

#include <cstdint>
#include <limits>

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Here, inside the target, so that the registers' operations and the
// template's code are built for AVX2.
#define CLOTHOID_WANT_AVX2_X4 1
#include "geometry/register_tables.h"
#include "clothoid/register_lanes.h"

namespace clothoid {

namespace {

using avx2_lanes = register_lanes<registers::avx2_x4>;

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
