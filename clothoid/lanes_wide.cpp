// The wide form of the lockstep series (lanes.h): the lanes four to an AVX2
// register, where the processor has AVX2 and FMA (asked at run time:
// registers::best).
// Every lane operation is the IEEE operation of the scalar loop, in its
// order (the multiplications, the addition, the comparisons, the sign flip
// of the negation), but for the two divisions, which are taken from a
// fused multiply-add with the same bits (register_lanes.h: divisor); AVX2
// only makes the registers twice as wide, so the bits are those of the
// narrow form.  No other fused multiply-add is formed: every operation is
// named by its intrinsic (and the build says -ffp-contract=off).
//
// Built only by g++ and clang for x86-64, where a target pragma lets one
// translation unit hold code for a processor beyond the build's baseline.

#include "clothoid/lanes.h"

#ifdef CLOTHOID_WIDE_REGISTERS

#include <cstdint>
#include <limits>

REGISTER_TARGET("avx2,fma")

// Here, inside the target, so that the registers' operations and the
// template's code are built for AVX2 and FMA.
#define CLOTHOID_WANT_AVX2_X4 1
#include "geometry/register_tables.h"
#include "clothoid/register_lanes.h"

int clothoid::series_forms::wide_points(double a, const double (&l)[lockstep], lockstep_points& out)
{
    return points_in<registers::avx2_x4>(a, l, out);
}

void clothoid::series_forms::wide(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                                  double (&y)[lockstep])
{
    series_in<registers::avx2_x4>(t, skip, x, y);
}

int clothoid::series_forms::wide_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
    return setups_in<registers::avx2_x4>(a, l, s);
}

void clothoid::series_forms::wide_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep])
{
    quotients_in<registers::avx2_x4>(x, d, q);
}

REGISTER_END_TARGET

#else

int clothoid::series_forms::wide_points(double a, const double (&l)[lockstep], lockstep_points& out)
{
    return narrow_points(a, l, out);
}

void clothoid::series_forms::wide(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                                  double (&y)[lockstep])
{
    narrow(t, skip, x, y);
}

int clothoid::series_forms::wide_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
    return narrow_setups(a, l, s);
}

void clothoid::series_forms::wide_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep])
{
    for (int i = 0; i < lockstep; ++i) {
        q[i] = x[i] / d;
    }
}

#endif
