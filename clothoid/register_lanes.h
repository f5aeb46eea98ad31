// The lockstep points in the registers of a table (geometry/registers.h),
// for any width: the set-up of the stations, the series and the scaling,
// each lane's operations those of the scalar routines (clothoid.cpp) in
// their order, but for the series' divisions, which the forms with a fused
// multiply-add take without the divider, with the same bits (divisor).
// Internal to the library: not installed.
//
// Included by the file of each form (lanes_narrow.cpp for SSE2 or one
// double at a time, lanes_wide.cpp for AVX2, lanes_widest.cpp for
// AVX-512) after the target of its instructions is set and the registers'
// table (geometry/register_tables.h) included inside it, so that the
// templates' code is built for that target in that file.
#ifndef CLOTHOID_CLOTHOID_REGISTER_LANES_H
#define CLOTHOID_CLOTHOID_REGISTER_LANES_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "clothoid/clothoid.h"
#include "clothoid/series.h"

namespace clothoid {

// The division of the lanes by a factor d of the series: where the
// registers fuse and d is in the table, fma(x, hi, x lo) (series.h),
// which is x/d for every lane that takes a term.  Such a lane's last term
// is above eps, and so is t (below t = 1 the terms fall from t/3 on), and
// t is at most the series limit: its quotients lie between 1e-22 and
// 1e12, well inside the range the proof in series.h asks for.  The other
// lanes' quotients are thrown away.  Elsewhere x/d itself, by the
// divider, which is slower and has a longer latency.
template <typename r>
struct divisor {
    using reg = typename r::reg;

    explicit divisor(double d)
    {
        const bool listed = d >= 1.0 && d < reciprocals;
        const int i = listed ? static_cast<int>(d) : 0;
        fused = r::fused && listed && i == d;
        by = r::set(d);
        hi = r::set(fused ? reciprocal_table[i].hi : 0.0);
        lo = r::set(fused ? reciprocal_table[i].lo : 0.0);
    }

    reg of(reg x) const
    {
        if constexpr (r::fused) {
            if (fused) {
                return r::fma(x, hi, r::mul(x, lo));
            }
        }
        return r::div(x, by);
    }

    bool fused;
    reg by;
    reg hi;
    reg lo;
};

// The series' lanes in registers of r::width doubles.  Each lane's
// multiplications, divisions (divisor) and additions round as the scalar
// ones do, the comparisons are the same (ordered: false for a NaN), the negation
// flips the sign bit as the scalar one does, and a lane that takes no term
// keeps its sum and its term bit for bit (selected, not added to).  r is
// the table of the register's operations (geometry/registers.h).
template <typename r>
struct register_lanes {
    using reg = typename r::reg;
    static constexpr int regs = lockstep / r::width;

    // x = 1, y = t/3 (divided: t is any double here) and z = -y, or 0
    // where the lane is skipped (bit i of skip for lane i).
    register_lanes(const double (&t)[lockstep], int skip)
    {
        double go[lockstep];
        for (int i = 0; i < lockstep; ++i) {
            go[i] = (skip & (1 << i)) != 0 ? 0.0 : 1.0;
        }
        for (int i = 0; i < regs; ++i) {
            t_[i] = r::load(t + r::width * i);
            x_[i] = r::set(1.0);
            y_[i] = r::div(t_[i], r::set(3.0));
            const typename r::mask on = r::above(r::load(go + r::width * i), r::set(0.5));
            z_[i] = r::pick(on, r::neg(y_[i]), r::set(0.0));
        }
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        const factors c = factors_of(k);
        const reg c1 = r::set(c.c1);
        const divisor<r> c3(c.c3);
        const divisor<r> c0(c.c0);
        const reg low = r::set(eps);
        const reg high = r::set(std::numeric_limits<double>::max());
        reg (&s)[regs] = to_y ? y_ : x_;
        typename r::mask any{};
        for (int i = 0; i < regs; ++i) {
            const reg mag = r::abs(z_[i]);
            const typename r::mask on = r::both(r::above(mag, low), r::at_most(mag, high));
            const reg zn = c0.of(c3.of(r::mul(r::mul(c1, t_[i]), z_[i])));
            s[i] = r::pick(on, r::add(s[i], zn), s[i]);
            z_[i] = r::pick(on, to_y ? r::neg(zn) : zn, z_[i]);
            any = r::either(any, on);
        }
        return r::bits(any) != 0;
    }

    void store(double (&x)[lockstep], double (&y)[lockstep]) const
    {
        for (int i = 0; i < regs; ++i) {
            r::store(x + r::width * i, x_[i]);
            r::store(y + r::width * i, y_[i]);
        }
    }

    reg t_[regs];
    reg z_[regs];
    reg x_[regs];
    reg y_[regs];
};

// The set-up of the lanes of l in the registers of r (series_forms):
// setup_of's operations, in its order, for every lane.  l/2 is taken as
// l * 0.5, the same exact value and so the same rounding (for subnormal
// halves too), without a division.
template <typename r>
int setups_in(double a, const double (&l)[lockstep], setup_lanes& s)
{
    using reg = typename r::reg;
    const reg aa = r::set(a * a);
    const reg low = r::set(std::numeric_limits<double>::min());
    const reg high = r::set(std::numeric_limits<double>::max());
    int normal_bits = 0;
    for (int i = 0; i < lockstep; i += r::width) {
        const reg lw = r::load(l + i);
        const reg rv = r::div(aa, lw);
        const reg t = r::div(r::mul(lw, r::set(0.5)), rv);
        const reg ul = r::sqrt(r::mul(r::set(2.0), r::abs(t)));
        const reg mr = r::abs(rv);
        const reg mt = r::abs(t);
        const typename r::mask normal = r::both(r::both(r::at_least(mr, low), r::at_most(mr, high)),
                                                r::both(r::at_least(mt, low), r::at_most(mt, high)));
        normal_bits |= r::bits(normal) << i;
        r::store(s.r + i, rv);
        r::store(s.t + i, t);
        r::store(s.ul + i, ul);
        r::store(s.scale + i, r::mul(r::set(a), ul));
    }
    return normal_bits;
}

// x[i]/d in every lane, by the division of the series in the registers
// of r (the tests hold it to the division).
template <typename r>
void quotients_in(const double (&x)[lockstep], double d, double (&q)[lockstep])
{
    const divisor<r> by(d);
    for (int i = 0; i < lockstep; i += r::width) {
        r::store(q + i, by.of(r::load(x + i)));
    }
}

// series_lanes in the registers of r, flattened: series_lanes and the
// passes inlined here, inside the target of the file that includes this,
// rather than called from code built for the baseline.
template <typename r>
REGISTER_FLATTEN inline void series_in(const double (&t)[lockstep], const bool (&skip)[lockstep],
                                       double (&x)[lockstep], double (&y)[lockstep])
{
    int bits = 0;
    for (int i = 0; i < lockstep; ++i) {
        bits |= static_cast<int>(skip[i]) << i;
    }
    series_lanes<register_lanes<r>>(t, bits, x, y);
}

// evaluate_lanes in the registers of r, flattened as series_in: the
// set-up, the series and the scaling of scaled(), lane for lane, for l
// with 0 in the lanes past the stations.  A zero lane (l = 0, or a = 0)
// is set up from l = 1, which keeps its divisions clear of 0/0, takes no
// term, and is set to 0 (its point outright, as evaluate() gives it, not
// its scale of 0 times its sums of 1 and 0).  Returns the lanes left to
// evaluate() itself, bit i for lane i: those whose a^2, radius or t is no
// normal double (setup_of takes another way there) and those beyond the
// series limit (fresnel_sums); they take no term here either.
template <typename r>
REGISTER_FLATTEN inline int points_in(double a, const double (&l)[lockstep], lockstep_points& out)
{
    using reg = typename r::reg;
    using mask = typename r::mask;
    constexpr int all = (1 << lockstep) - 1;
    constexpr int regs = lockstep / r::width;
    const mask no_a = r::equal(r::set(a), r::set(0.0));
    double lv[lockstep];
    mask zeros[regs];
    int zero = 0;
    for (int i = 0; i < regs; ++i) {
        const reg li = r::load(l + r::width * i);
        zeros[i] = r::either(r::equal(li, r::set(0.0)), no_a);
        zero |= r::bits(zeros[i]) << (r::width * i);
        r::store(lv + r::width * i, r::pick(zeros[i], r::set(1.0), li));
    }
    setup_lanes s;
    const int normal = setups_in<r>(a, lv, s) & (std::isnormal(a * a) ? all : 0);
    int far = 0;
    for (int i = 0; i < lockstep; i += r::width) {
        far |= r::bits(r::above(r::load(s.t + i), r::set(series_limit))) << i;
    }
    const int rare = (far | (all & ~normal)) & ~zero;
    double x[lockstep];
    double y[lockstep];
    series_lanes<register_lanes<r>>(s.t, rare | zero, x, y);
    // scaled(), and 0 in the zero lanes.
    for (int i = 0; i < regs; ++i) {
        const int at = r::width * i;
        const mask z = zeros[i];
        const reg scale = r::load(s.scale + at);
        const reg thousand = r::set(1000.0);
        r::store(out.r + at, r::pick(z, r::set(0.0), r::load(s.r + at)));
        r::store(out.t + at, r::pick(z, r::set(0.0), r::load(s.t + at)));
        r::store(out.x + at, r::pick(z, r::set(0.0), r::mul(r::mul(scale, r::load(x + at)), thousand)));
        r::store(out.y + at, r::pick(z, r::set(0.0), r::mul(r::mul(scale, r::load(y + at)), thousand)));
    }
    return rare;
}

}  // namespace clothoid

#endif
