// The narrow form of the lockstep points (lanes.h): two lanes to an SSE2
// register on x86-64, where SSE2 is part of the baseline; one double at a
// time elsewhere.

#include "clothoid/lanes.h"

#include "geometry/register_tables.h"
#include "clothoid/register_lanes.h"

namespace clothoid {

namespace {

#ifdef CLOTHOID_REGISTERS
using narrow_table = registers::sse2_x2;
#else
using narrow_table = registers::plain_x1;
#endif

}  // namespace

int series_forms::narrow_points(double a, const double (&l)[lockstep], lockstep_points& out)
{
    return points_in<narrow_table>(a, l, out);
}

int series_forms::narrow_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
    return setups_in<narrow_table>(a, l, s);
}

void series_forms::narrow(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                          double (&y)[lockstep])
{
    series_in<narrow_table>(t, skip, x, y);
}

}  // namespace clothoid
