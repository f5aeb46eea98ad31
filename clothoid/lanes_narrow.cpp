// The narrow form of the lockstep series (lanes.h): two lanes to an SSE2
// register on x86-64, where SSE2 is part of the baseline; the plain lanes
// elsewhere.

#include "clothoid/lanes.h"

#ifdef CLOTHOID_REGISTERS

#include "geometry/register_tables.h"
#include "clothoid/register_lanes.h"

namespace clothoid {

namespace {

using narrow_lanes = register_lanes<registers::sse2_x2>;

}  // namespace

}  // namespace clothoid

#else

namespace clothoid {

using narrow_lanes = plain_lanes;

}  // namespace clothoid

#endif

namespace clothoid {

int series_forms::narrow_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
#ifdef CLOTHOID_REGISTERS
    return setups_in<registers::sse2_x2>(a, l, s);
#else
    return plain_setups(a, l, s);
#endif
}

void series_forms::narrow(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                          double (&y)[lockstep])
{
    series_lanes<narrow_lanes>(t, skip, x, y);
}

}  // namespace clothoid
