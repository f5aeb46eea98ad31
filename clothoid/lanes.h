// series_sums for lockstep tangent angles at once (evaluate_lockstep), in
// lanes: plain arrays for any processor, SSE2 registers on x86-64
// (lanes_narrow.cpp), and AVX2 and AVX-512 registers where the processor
// has them (lanes_wide.cpp, lanes_widest.cpp), the register forms written
// once in register_lanes.h.
// Internal to the library: not installed.
#ifndef CLOTHOID_CLOTHOID_LANES_H
#define CLOTHOID_CLOTHOID_LANES_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "clothoid/clothoid.h"
#include "clothoid/series.h"

// On x86-64 (CLOTHOID_REGISTERS), SSE2 is always there, and the scalar
// double arithmetic is SSE2 too: the lockstep series takes it directly,
// two lanes a register.  Elsewhere, or built with CLOTHOID_PORTABLE_LANES,
// the plain loops.
#include "geometry/registers.h"

namespace clothoid {

// One pass of series_sums in every lane: the term of counter k formed
// where the last term is still above the threshold and added to s (x for
// an even power, y for an odd one), the same operations in the same order
// as the scalar loop.  A lane that has reached the threshold keeps its sums
// and its last term, and so keeps failing the test.  Returns whether any
// lane took a term.  Written without branches, so that the compiler can
// turn each loop over the lanes into vector arithmetic.
template <bool to_y>
inline bool pass(std::int16_t k, const double (&t)[lockstep], double (&z)[lockstep], double (&s)[lockstep])
{
    const factors c = factors_of(k);
    bool any = false;
    for (int i = 0; i < lockstep; ++i) {
        const bool on = going(z[i]);
        const double zn = (((c.c1 * t[i]) * z[i]) / c.c3) / c.c0;
        s[i] = on ? s[i] + zn : s[i];
        z[i] = on ? (to_y ? -zn : zn) : z[i];
        any |= on;
    }
    return any;
}

// series_sums for lockstep tangent angles at once.  The counter, the switch
// and so the three factors are the same in every lane, as every lane starts
// at k = 1.  A lane marked in skip starts with z = 0 and takes no term.
// The lanes start (x = 1, y = t/3, z = -y) in their own registers.
template <typename lanes>
void series_lanes(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                  double (&y)[lockstep])
{
    lanes v(t, skip);
    // Two passes a round: the even power of counter k to x, the odd one of
    // k + 1 to y, as the scalar loop alternates them.
    for (std::int16_t k = 1;; k = static_cast<std::int16_t>(k + 2)) {
        if (!v.template pass<false>(k)) {
            break;
        }
        if (!v.template pass<true>(static_cast<std::int16_t>(k + 1))) {
            break;
        }
    }
    v.store(x, y);
}

// The lanes as plain arrays, for any processor.
struct plain_lanes {
    plain_lanes(const double (&t)[lockstep], const bool (&skip)[lockstep]) : t_(t)
    {
        for (int i = 0; i < lockstep; ++i) {
            x_[i] = 1.0;
            y_[i] = t[i] / 3.0;
            z_[i] = skip[i] ? 0.0 : -y_[i];
        }
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        return clothoid::pass<to_y>(k, t_, z_, to_y ? y_ : x_);
    }

    void store(double (&x)[lockstep], double (&y)[lockstep]) const
    {
        for (int i = 0; i < lockstep; ++i) {
            x[i] = x_[i];
            y[i] = y_[i];
        }
    }

    const double (&t_)[lockstep];
    double z_[lockstep];
    double x_[lockstep];
    double y_[lockstep];
};

// The set-up of lockstep stations in lanes, for each lane of l: the radius
// r = a^2/l, the tangent angle t = (l/2)/r, ul = sqrt(2|t|) and the scale
// a ul, setup_of's operations in its order (evaluate_lockstep).
struct setup_lanes {
    double r[lockstep];
    double t[lockstep];
    double ul[lockstep];
    double scale[lockstep];
};

// The set-up in plain lanes, for any processor: the operations of
// setups_in (register_lanes.h) one lane at a time.
inline int plain_setups(double a, const double (&l)[lockstep], setup_lanes& s)
{
    int normal_bits = 0;
    for (int i = 0; i < lockstep; ++i) {
        s.r[i] = (a * a) / l[i];
        s.t[i] = (l[i] * 0.5) / s.r[i];
        s.ul[i] = std::sqrt(2.0 * std::fabs(s.t[i]));
        s.scale[i] = a * s.ul[i];
        normal_bits |= static_cast<int>(std::isnormal(s.r[i]) && std::isnormal(s.t[i])) << i;
    }
    return normal_bits;
}

// The points of lockstep stations in lanes: r, t, x and y of
// evaluate(a, l[i]) in lane i (evaluate_lanes).
struct lockstep_points {
    double r[lockstep];
    double t[lockstep];
    double x[lockstep];
    double y[lockstep];
};

// evaluate_lockstep's points in lanes, for the loops that go on with them
// lane by lane (points/place.cpp): lane i < n that of evaluate(a, l[i]),
// the same bits; the lanes from n on hold 0.  Touches no global.
void evaluate_lanes(double a, const double* l, int n, lockstep_points& out);

// The forms of the lockstep series, each the same bits: evaluate_lockstep
// takes the widest one the processor has; the tests call each.
struct series_forms {
    // Two lanes to an SSE2 register on x86-64, the plain lanes elsewhere
    // (lanes_narrow.cpp).
    static void narrow(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                       double (&y)[lockstep]);

    // The set-up of the lanes of l into s in each form's registers (the
    // plain lanes elsewhere), with bit i set where lane i's radius and
    // tangent angle are normal doubles; a lane whose a^2, radius or t is
    // not is set up again by setup_of, which takes another way there.
    static int narrow_setups(double a, const double (&l)[lockstep], setup_lanes& s);
    static int wide_setups(double a, const double (&l)[lockstep], setup_lanes& s);
    static int widest_setups(double a, const double (&l)[lockstep], setup_lanes& s);

    // Four lanes to an AVX2 register; only where wide_there().
    static bool wide_there() { return registers::best() >= registers::wide; }
    static void wide(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                     double (&y)[lockstep]);

    // Eight lanes to an AVX-512 register (lanes_widest.cpp); only where
    // widest_there().
    static bool widest_there() { return registers::best() >= registers::widest; }
    static void widest(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                       double (&y)[lockstep]);

    // x[i]/d in every lane by the series' division of the wide and the
    // widest form (register_lanes.h: divisor), for the tests; where a form
    // is not there, by the next narrower one, and the plain division.
    static void wide_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep]);
    static void widest_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep]);
};

}  // namespace clothoid

#endif
