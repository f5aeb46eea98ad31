// The points of lockstep stations at once (evaluate_lanes): their set-up,
// series_sums and scaling in lanes, one double at a time for any processor,
// SSE2 registers on x86-64 (lanes_narrow.cpp), and AVX2 and AVX-512
// registers where the processor has them (lanes_wide.cpp,
// lanes_widest.cpp), every form written once in register_lanes.h over the
// table of its registers (geometry/register_tables.h).
// Internal to the library: not installed.
#ifndef CLOTHOID_CLOTHOID_LANES_H
#define CLOTHOID_CLOTHOID_LANES_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "clothoid/clothoid.h"
#include "clothoid/series.h"

// On x86-64 (CLOTHOID_REGISTERS), SSE2 is always there, and the scalar
// double arithmetic is SSE2 too: the narrow form takes it directly, two
// lanes a register.  Elsewhere, or built with CLOTHOID_PORTABLE_LANES, one
// double at a time (registers::plain_x1).
#include "geometry/registers.h"

namespace clothoid {

// series_sums for lockstep tangent angles at once.  The counter, the switch
// and so the three factors are the same in every lane, as every lane starts
// at k = 1.  A lane marked in skip (bit i for lane i) starts with z = 0
// and takes no term.
// The lanes start (x = 1, y = t/3, z = -y) in their own registers.
template <typename lanes>
void series_lanes(const double (&t)[lockstep], int skip, double (&x)[lockstep], double (&y)[lockstep])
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

// The set-up of lockstep stations in lanes, for each lane of l: the radius
// r = a^2/l, the tangent angle t = (l/2)/r, ul = sqrt(2|t|) and the scale
// a ul, setup_of's operations in its order (evaluate_lockstep).
struct setup_lanes {
    double r[lockstep];
    double t[lockstep];
    double ul[lockstep];
    double scale[lockstep];
};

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

// The forms of the lockstep points and their parts, each the same bits:
// evaluate_lanes takes the widest one the processor has; the tests call
// each part of each.
struct series_forms {
    // The points of the lanes of l (0 past the stations) into out, with
    // the lanes left to evaluate() (register_lanes.h: points_in).
    static int narrow_points(double a, const double (&l)[lockstep], lockstep_points& out);
    static int wide_points(double a, const double (&l)[lockstep], lockstep_points& out);
    static int widest_points(double a, const double (&l)[lockstep], lockstep_points& out);

    // The series: two lanes to an SSE2 register on x86-64, one double at a
    // time elsewhere (lanes_narrow.cpp).
    static void narrow(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                       double (&y)[lockstep]);

    // The set-up of the lanes of l into s in each form's registers, with
    // bit i set where lane i's radius and tangent angle are normal doubles
    // (a lane whose a^2, radius or t is not is left to evaluate(), whose
    // setup_of takes another way there).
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
    // widest form (register_lanes.h: divisor), for the tests; only where
    // wide_there() and widest_there().
    static void wide_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep]);
    static void widest_quotients(const double (&x)[lockstep], double d, double (&q)[lockstep]);
};

}  // namespace clothoid

#endif
