// Frame transforms and rectangular/polar conversion.
//
// Each routine leaves its result in a global record.  The tests fill the
// record with a sentinel before the call, so a field the routine should have
// written but did not shows up as the sentinel, and a field it should have
// left alone is checked against the sentinel.
#include "geometry/geometry.h"
#include "by_name.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace {

using geometry::henkan;
using geometry::pol;

constexpr double pi = 3.141592653589793;  // the double nearest pi
constexpr double half_pi = 1.5707963267948966;
// cos of the double nearest pi/2: pi/2 minus that double.
constexpr double cos_half_pi = 6.123233995736766e-17;
constexpr double sentinel = -777.25;

// The records as the program starts them.  They are initialised before
// any code runs (constant initialisation), and this copy is taken in the
// dynamic initialisation of this file, before main and so before any test
// can call a routine.
const geometry::henkan_rec henkan_at_start = geometry::henkan;
const geometry::pol_rec pol_at_start = geometry::pol;
const geometry::crs_rec crs_at_start = geometry::crs;

TEST(geometry, records_are_zero_at_program_start)
{
    for (const double v : {henkan_at_start.x, henkan_at_start.y, pol_at_start.a, pol_at_start.l, pol_at_start.x,
                           pol_at_start.y, crs_at_start.x, crs_at_start.y}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), 0U) << v;
    }
}

void fill_pol(double v)
{
    pol = {v, v, v, v};
}

void fill_henkan(double v)
{
    henkan = {v, v};
}

// ---------------------------------------------------------------- pola

struct pola_case {
    const char* name;
    double x;
    double y;
    double a;    // expected angle
    double l;    // expected length
    double tol;  // allowed error of the angle; 0 asks for the exact value
};

std::ostream& operator<<(std::ostream& os, const pola_case& c)
{
    return os << c.name;
}

class pola_table : public testing::TestWithParam<pola_case> {};

TEST_P(pola_table, fills_all_four_fields)
{
    const pola_case& c = GetParam();
    fill_pol(sentinel);
    const double r = geometry::pola(c.x, c.y);
    EXPECT_EQ(pol.x, c.x);
    EXPECT_EQ(pol.y, c.y);
    EXPECT_EQ(std::signbit(pol.x), std::signbit(c.x)) << "x is copied as given";
    EXPECT_EQ(std::signbit(pol.y), std::signbit(c.y)) << "y is copied as given";
    if (c.tol == 0.0) {
        EXPECT_EQ(pol.a, c.a);
    } else {
        EXPECT_NEAR(pol.a, c.a, c.tol);
    }
    EXPECT_EQ(pol.l, c.l);
    EXPECT_EQ(r, pol.a);
}

INSTANTIATE_TEST_SUITE_P(
    geometry, pola_table,
    testing::Values(
        // The zero vector: angle 0, and atan2 never sees two zeros.
        pola_case{"zero", 0.0, 0.0, 0.0, 0.0, 0.0},
        pola_case{"three_four", 3.0, 4.0, 0.9272952180016122, 5.0, 4e-16},
        pola_case{"minus_three_minus_four", -3.0, -4.0, -2.214297435588181, 5.0, 8e-16},
        // Negative x axis: +pi, whichever sign the zero y carries; the -pi
        // of atan2(-0, -3) must not leak through.
        pola_case{"minus_three_zero", -3.0, 0.0, pi, 3.0, 0.0},
        pola_case{"minus_three_minus_zero", -3.0, -0.0, pi, 3.0, 0.0},
        // -0 counts as x >= 0: angle 0, not the pi atan2(0, -0) would give.
        pola_case{"minus_zero_zero", -0.0, 0.0, 0.0, 0.0, 0.0},
        pola_case{"zero_minus_zero", 0.0, -0.0, 0.0, 0.0, 0.0},
        pola_case{"positive_x_axis", 7.0, 0.0, 0.0, 7.0, 0.0},
        pola_case{"zero_two", 0.0, 2.0, half_pi, 2.0, 0.0},
        pola_case{"zero_minus_two", 0.0, -2.0, -half_pi, 2.0, 0.0},
        pola_case{"third_quadrant_near_minus_pi", -1.0, -1e-300, -pi, 1.0, 0.0}),
    by_name());

// ---------------------------------------------------------------- rec

struct rec_case {
    const char* name;
    double l;
    double a;
    double x;
    double y;
    double tol;  // allowed error of x and y
};

std::ostream& operator<<(std::ostream& os, const rec_case& c)
{
    return os << c.name;
}

class rec_table : public testing::TestWithParam<rec_case> {};

TEST_P(rec_table, writes_x_and_y_only)
{
    const rec_case& c = GetParam();
    pol = {sentinel, -sentinel, sentinel, sentinel};
    geometry::rec(c.l, c.a);
    EXPECT_NEAR(pol.x, c.x, c.tol);
    EXPECT_NEAR(pol.y, c.y, c.tol);
    EXPECT_EQ(pol.a, sentinel) << "rec must leave the angle alone";
    EXPECT_EQ(pol.l, -sentinel) << "rec must leave the length alone";
}

INSTANTIATE_TEST_SUITE_P(
    geometry, rec_table,
    testing::Values(
        rec_case{"along_x", 5.0, 0.0, 5.0, 0.0, 0.0},
        rec_case{"three_four", 5.0, 0.9272952180016122, 3.0, 4.0, 1e-15},
        // A negative length points the other way, direction a + pi.
        rec_case{"negative_length", -5.0, 0.9272952180016122, -3.0, -4.0, 1e-15},
        rec_case{"angle_pi", 2.0, pi, -2.0, 0.0, 1e-15},
        // Angles are not normalised.
        rec_case{"angle_beyond_two_pi", 5.0, 0.9272952180016122 + 4.0 * pi, 3.0, 4.0, 1e-14}),
    by_name());

// At the double nearest pi/2 the cosine is not 0 but about 6.1e-17, so x
// keeps a residue of 6.1e-17 times the length (the sign follows l).
TEST(geometry_rec, half_pi_leaves_a_residue_in_x)
{
    struct row {
        double l;
        double y;
    };
    for (const row r : {row{2.0, 2.0}, row{-10.0, -10.0}, row{1.0, 1.0}}) {
        SCOPED_TRACE(r.l);
        geometry::rec(r.l, half_pi);
        EXPECT_EQ(pol.y, r.y);
        EXPECT_NE(pol.x, 0.0);
        EXPECT_NEAR(pol.x, cos_half_pi * r.l, 1e-10 * std::fabs(cos_half_pi * r.l));
    }
}

// After pola, rec overwrites the rectangular pair but the angle and length
// stay those pola left.
TEST(geometry_rec, keeps_what_pola_left)
{
    geometry::pola(3.0, 4.0);
    const double a = pol.a;
    geometry::rec(2.0, half_pi);
    EXPECT_EQ(pol.a, a);
    EXPECT_EQ(pol.l, 5.0);
    EXPECT_EQ(pol.y, 2.0);
    EXPECT_NEAR(pol.x, 2.0 * cos_half_pi, 1e-25);
}

// ---------------------------------------------------------------- transforms

struct transform_case {
    const char* name;
    bool outward;  // true: lw_henkan (local to outer); false: wl_henkan
    double a;
    double x0;
    double y0;
    double x;
    double y;
    double hx;   // expected henkan.x
    double hy;   // expected henkan.y
    double tol;  // allowed error; 0 asks for the exact value
};

std::ostream& operator<<(std::ostream& os, const transform_case& c)
{
    return os << c.name;
}

class transform_table : public testing::TestWithParam<transform_case> {};

TEST_P(transform_table, writes_both_fields)
{
    const transform_case& c = GetParam();
    fill_henkan(std::numeric_limits<double>::quiet_NaN());
    if (c.outward) {
        geometry::lw_henkan(c.a, c.x0, c.y0, c.x, c.y);
    } else {
        geometry::wl_henkan(c.a, c.x0, c.y0, c.x, c.y);
    }
    if (c.tol == 0.0) {
        EXPECT_EQ(henkan.x, c.hx);
        EXPECT_EQ(henkan.y, c.hy);
    } else {
        EXPECT_NEAR(henkan.x, c.hx, c.tol);
        EXPECT_NEAR(henkan.y, c.hy, c.tol);
    }
}

INSTANTIATE_TEST_SUITE_P(
    geometry, transform_table,
    testing::Values(
        // At a = 0 both are pure shifts, exact.
        transform_case{"lw_shift", true, 0.0, 5.0, 6.0, 1.0, 2.0, 6.0, 8.0, 0.0},
        transform_case{"wl_shift", false, 0.0, 5.0, 6.0, 1.0, 2.0, -4.0, -4.0, 0.0},
        // Quarter turn: the local x axis is the outer y axis.  The x residue
        // 10 + 6.1e-17 rounds to 10, so the result is exact.
        transform_case{"lw_quarter_turn", true, half_pi, 10.0, 20.0, 1.0, 0.0, 10.0, 21.0, 0.0},
        // The local y axis points along the outer -x axis (a turn by +a).
        transform_case{"lw_quarter_turn_y", true, half_pi, 0.0, 0.0, 0.0, 1.0, -1.0, 0.0, 1e-15},
        transform_case{"wl_quarter_turn_y", false, half_pi, 0.0, 0.0, -1.0, 0.0, 0.0, 1.0, 1e-15},
        transform_case{"lw_half_turn", true, pi, 1.0, 1.0, 2.0, 3.0, -1.0, -2.0, 1e-15},
        transform_case{"wl_half_turn", false, pi, 1.0, 1.0, -1.0, -2.0, 2.0, 3.0, 1e-15},
        transform_case{"lw_half_radian", true, 0.5, 100.0, 200.0, 3.0, 4.0, 100.7150455, 204.9486069, 1e-7},
        transform_case{"lw_minus_half_radian", true, -0.5, 0.0, 0.0, 3.0, 4.0,
                       3.0 * 0.8775825618903728 + 4.0 * 0.479425538604203,
                       -3.0 * 0.479425538604203 + 4.0 * 0.8775825618903728, 1e-15}),
    by_name());

// Back into the quarter-turned frame the cosine residue shows up in y:
// 6.1e-17, not 0.
TEST(geometry_wl_henkan, quarter_turn_keeps_the_cosine_residue)
{
    geometry::wl_henkan(half_pi, 10.0, 20.0, 10.0, 21.0);
    EXPECT_EQ(henkan.x, 1.0);
    EXPECT_NE(henkan.y, 0.0);
    EXPECT_NEAR(henkan.y, cos_half_pi, 1e-10 * cos_half_pi);
}

// There and back: for one frame the two transforms undo each other, to a few
// units in the fifteenth digit, in both orders and for angles of any size.
struct frame {
    double a;
    double x0;
    double y0;
};

TEST(geometry_transforms, there_and_back)
{
    const frame frames[] = {
        {0.5, 100.0, 200.0}, {-0.5, 100.0, 200.0}, {2.5, -3.0, 7.0},
        {-3.0, 0.0, 0.0},    {0.5 + 20.0 * pi, 100.0, 200.0}, {half_pi, 10.0, 20.0},
    };
    for (const frame& f : frames) {
        SCOPED_TRACE(f.a);
        geometry::lw_henkan(f.a, f.x0, f.y0, 3.0, 4.0);
        geometry::wl_henkan(f.a, f.x0, f.y0, henkan.x, henkan.y);
        EXPECT_NEAR(henkan.x, 3.0, 5e-14);
        EXPECT_NEAR(henkan.y, 4.0, 5e-14);

        geometry::wl_henkan(f.a, f.x0, f.y0, 103.0, 204.0);
        geometry::lw_henkan(f.a, f.x0, f.y0, henkan.x, henkan.y);
        EXPECT_NEAR(henkan.x, 103.0, 5e-13);
        EXPECT_NEAR(henkan.y, 204.0, 5e-13);
    }
}

}  // namespace
