// The widest form of the lockstep series (lanes.h): the lanes eight to an
// AVX-512 register, where the processor and its system have AVX-512F and
// DQ (asked at run time: registers::best).  The
// operations of the narrow and the wide form, lane for lane, in their
// order: the same bits.  As in the wide form, the series' divisions are
// taken from a fused multiply-add (register_lanes.h: divisor) and no other
// is formed: every operation is named by its intrinsic (and the build says
// -ffp-contract=off).

#include "clothoid/lanes.h"

#ifdef CLOTHOID_WIDE_REGISTERS

#include <cstdint>
#include <limits>

REGISTER_TARGET("avx2,fma,avx512f,avx512dq")

// Inside the target, as in lanes_wide.cpp.
#define CLOTHOID_WANT_AVX512_X8 1
#include "geometry/register_tables.h"
#include "clothoid/register_lanes.h"

int clothoid::series_forms::widest_points(double a, const double (&l)[lockstep], lockstep_points& out)
{
    return points_in<registers::avx512_x8>(a, l, out);
}

void clothoid::series_forms::widest(const double (&t)[lockstep], const bool (&skip)[lockstep],
                                    double (&x)[lockstep], double (&y)[lockstep])
{
    series_in<registers::avx512_x8>(t, skip, x, y);
}

int clothoid::series_forms::widest_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
    return setups_in<registers::avx512_x8>(a, l, s);
}

void clothoid::series_forms::widest_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep])
{
    quotients_in<registers::avx512_x8>(x, d, q);
}

REGISTER_END_TARGET

#else

int clothoid::series_forms::widest_points(double a, const double (&l)[lockstep], lockstep_points& out)
{
    return wide_points(a, l, out);
}

void clothoid::series_forms::widest(const double (&t)[lockstep], const bool (&skip)[lockstep],
                                    double (&x)[lockstep], double (&y)[lockstep])
{
    wide(t, skip, x, y);
}

int clothoid::series_forms::widest_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
    return wide_setups(a, l, s);
}

void clothoid::series_forms::widest_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep])
{
    wide_quotients(x, d, q);
}

#endif
