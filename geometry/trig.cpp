// The fast paths of the tool's sine, cosine and arc tangent (trig.h).
//
// Each computes its value as a double-double yh + yl (an unevaluated sum of
// two doubles) with a bound E on its absolute error, and returns yh when
// the whole interval yh + yl +- E lies closer to yh than to either
// neighbour of yh (Ziv's rounding test): then yh is the correctly rounded
// value.  The kernels' relative error is below 2^-68 (the bounds are
// argued beside each step; the test takes 2^-67, and a result that is a
// power of two is always left open), so the test leaves a sine or cosine
// in about 10,000 (a sincos in about 5,000) to the slow path of
// trig_slow.cpp.
//
// All arithmetic is IEEE double with each operation rounded to nearest,
// and no fused multiply-add (the build says -ffp-contract=off): the error
// terms of two_sum and two_prod below are exact only so.

#include "geometry/trig.h"
#include "geometry/trig_slow.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/trig_fast.h"
#include "geometry/trig_fixed.h"
#include "geometry/trig_lanes.h"
#include "geometry/trig_tables.h"

#include "geometry/registers.h"

// The small helpers below are inlined, so that the compiler sees each
// kernel whole (the two products of the sine and cosine share a split).
#define TRIG_INLINE REGISTER_INLINE

// The registers of the narrow form, of the baseline processor.
#include "geometry/register_tables.h"

namespace trig {

namespace {

#include "geometry/trig_kernel.h"

#ifdef CLOTHOID_REGISTERS
#include "geometry/trig_group.h"

// Four lanes in two SSE2 registers: the two chains of operations are
// independent, so the processor overlaps them (with more, the values no
// longer fit the sixteen registers).
using narrow_group = group<registers::sse2_x2, 2>;
#endif

// sincos(x) by the fast path, with whether each of the wanted results is
// decided (the other is reported decided); the arguments outside the fast
// paths (tiny, infinite, NaN) are decided here.  Where the processor has
// FMA, the kernel's exact products take one fused multiply-add each
// (trig_wide.cpp): the same exact values, so the same bits, sooner.
template <int want>
TRIG_INLINE sin_cos fast_of(double x, bool* s_ok, bool* c_ok)
{
    const double ax = std::fabs(x);
    if (ax >= tiny && ax <= std::numeric_limits<double>::max()) {
        return lane_forms::wide_there() ? lane_forms::wide_one<want>(x, s_ok, c_ok) : one_sincos<want>(x, s_ok, c_ok);
    }
    *s_ok = true;
    *c_ok = true;
    if (ax < tiny) {
        return {x, 1.0};
    }
    // Infinite or NaN: a NaN (for an infinity the invalid operation the C
    // library raises too).
    return {x - x, x - x};
}

}  // namespace

sin_cos fast_path::sincos(double x, bool* s_ok, bool* c_ok)
{
    return fast_of<want_both>(x, s_ok, c_ok);
}

sin_cos sincos(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast_of<want_both>(x, &s_ok, &c_ok);
    return s_ok && c_ok ? r : sincos_slow(x);
}

double sin(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast_of<want_sin>(x, &s_ok, &c_ok);
    return s_ok ? r.s : sincos_slow(x).s;
}

double cos(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast_of<want_cos>(x, &s_ok, &c_ok);
    return c_ok ? r.c : sincos_slow(x).c;
}

void sincos_lanes(const double* x, double* s, double* c, int n)
{
    constexpr void (*forms[])(const double*, double*, double*, int) = {lane_forms::narrow, lane_forms::wide,
                                                                       lane_forms::widest};
    forms[registers::best()](x, s, c, n);
}

bool lane_forms::wide_there()
{
    return registers::best() >= registers::wide;
}

bool lane_forms::widest_there()
{
    return registers::best() >= registers::widest;
}

void lane_forms::narrow(const double* x, double* s, double* c, int n)
{
#ifdef CLOTHOID_REGISTERS
    lanes_of<narrow_group>(x, s, c, n, group_lookup{});
#else
    for (int i = 0; i < n; ++i) {
        const sin_cos v = sincos(x[i]);
        s[i] = v.s;
        c[i] = v.c;
    }
#endif
}

// ---- arc tangent ------------------------------------------------------------

// The fast path of atan2 (trig_kernel.h), with FMA where the processor has
// it (trig_wide.cpp), the same bits.
double fast_path::atan2(double y, double x, bool* ok)
{
    return lane_forms::wide_there() ? lane_forms::wide_atan2(y, x, ok) : one_atan2(y, x, ok);
}

double atan2(double y, double x)
{
    bool ok = false;
    const double r = fast_path::atan2(y, x, &ok);
    return ok ? r : atan2_slow(y, x);
}

}  // namespace trig
