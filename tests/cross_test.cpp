// Crossing point of two lines.
//
// Before every call the records crs and pol are filled with sentinels and
// henkan with NaN, so the tests see which records the call writes: crs only
// on a return of 1, henkan always, pol never.
#include "geometry/geometry.h"
#include "by_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using geometry::crs;
using geometry::henkan;
using geometry::pol;

constexpr double sentinel = -777.25;

struct cross_case {
    const char* name;
    double a1x, a1y, a2x, a2y;
    double b1x, b1y, b2x, b2y;
    int ret;
    // ret 1: the crossing, in crs and henkan.
    // ret 0: b2 in the frame of line A, left in henkan.
    double x, y;
    double tol;  // allowed error of x and y
};

std::ostream& operator<<(std::ostream& os, const cross_case& c)
{
    return os << c.name;
}

int call(const cross_case& c)
{
    crs = {sentinel, -sentinel};
    pol = {sentinel, sentinel, sentinel, sentinel};
    henkan = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return geometry::cross(c.a1x, c.a1y, c.a2x, c.a2y, c.b1x, c.b1y, c.b2x, c.b2y);
}

void expect_pol_untouched()
{
    EXPECT_EQ(pol.a, sentinel);
    EXPECT_EQ(pol.l, sentinel);
    EXPECT_EQ(pol.x, sentinel);
    EXPECT_EQ(pol.y, sentinel);
}

class cross_table : public testing::TestWithParam<cross_case> {};

TEST_P(cross_table, result_and_records)
{
    const cross_case& c = GetParam();
    const int r = call(c);
    ASSERT_EQ(r, c.ret);
    if (r == 1) {
        EXPECT_NEAR(crs.x, c.x, c.tol);
        EXPECT_NEAR(crs.y, c.y, c.tol);
        // henkan holds the crossing as well: crs is a copy of it.
        EXPECT_EQ(henkan.x, crs.x);
        EXPECT_EQ(henkan.y, crs.y);
    } else {
        // A call without a crossing leaves the crossing of the call before.
        EXPECT_EQ(crs.x, sentinel) << "no crossing: crs must be left alone";
        EXPECT_EQ(crs.y, -sentinel) << "no crossing: crs must be left alone";
        // henkan keeps b2 in the frame of line A.
        EXPECT_NEAR(henkan.x, c.x, c.tol);
        EXPECT_NEAR(henkan.y, c.y, c.tol);
    }
    expect_pol_untouched();
}

INSTANTIATE_TEST_SUITE_P(
    geometry, cross_table,
    testing::Values(
        // Crossings.
        cross_case{"perpendicular", 0, 0, 10, 0, 5, -5, 5, 5, 1, 5, 0, 1e-15},
        cross_case{"diagonals", 1, 1, 3, 3, 0, 4, 4, 0, 1, 2, 2, 1e-14},
        cross_case{"outside_b1_b2", 0, 0, 4, 0, 1, 1, 2, 3, 1, 0.5, 0, 1e-15},
        // Line A running the other way (direction pi) finds the same point.
        cross_case{"line_a_reversed", 10, 0, 0, 0, 5, -5, 5, 5, 1, 5, 0, 1e-14},
        // Line A away from the origin: the frame is shifted to a1.
        cross_case{"vertical_a_off_origin", 2, 1, 2, 5, 0, 0, 4, 2, 1, 2, 1, 1e-14},
        // b1 on line A: y1 is 0 and the crossing is b1.
        cross_case{"b1_on_line_a", 0, 0, 10, 0, 4, 0, 7, 3, 1, 4, 0, 0},
        // a1 equal to a2: line A runs through a1 along the x axis.
        cross_case{"a1_equals_a2", 0, 0, 0, 0, 1, -1, 1, 1, 1, 1, 0, 1e-15},
        cross_case{"a1_equals_a2_off_origin", 3, 2, 3, 2, 0, 0, 4, 4, 1, 2, 2, 1e-15},

        // No crossing; henkan holds b2 in the frame of A (here the input frame).
        cross_case{"parallel_same_direction", 0, 0, 1, 0, 0, 1, 5, 1, 0, 5, 1, 0},
        cross_case{"parallel_opposite_direction", 0, 0, 1, 0, 5, 1, 0, 1, 0, 0, 1, 0},
        cross_case{"b_on_a_same_direction", 0, 0, 1, 0, 0, 0, 5, 0, 0, 5, 0, 0},
        cross_case{"b_on_a_opposite_direction", 0, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0},
        cross_case{"b1_equals_b2", 0, 0, 10, 0, 3, 3, 3, 3, 0, 3, 3, 0},
        // Guards the sine test: y2 - y1 is the smallest subnormal, not 0, but
        // the direction atan2(5e-324, 1000) underflows to 0 and its sine is 0.
        cross_case{"direction_underflows_to_zero", 0, 0, 1, 0, 0, 0, 1000, 5e-324, 0, 1000, 5e-324,
                   0}),
    by_name());

// Lines that are parallel in exact arithmetic but whose frame of line A is
// not the input frame: the two transformed y values of line B may come out
// equal (0, crs left alone) or differ in the last bit (1, with a crossing at
// least 1e15 from the origin).  Both are outcomes of the exact parallel test;
// which one comes depends on the last bits of sin and cos, so the test takes
// either and checks that each is complete.  With glibc on x86-64 all three
// give 1 (the diagonal one at about (-6.4e15, -6.4e15)).
TEST(geometry_cross, nearly_parallel_gives_no_crossing_or_a_far_one)
{
    const cross_case rows[] = {
        {"diagonal", 0, 0, 1, 1, 0, 1, 1, 2, 0, 0, 0, 0},
        {"vertical", 0, 0, 0, 1, 1, 0, 1, 5, 0, 0, 0, 0},
        {"horizontal_reversed", 1, 0, 0, 0, 0, 1, 5, 1, 0, 0, 0, 0},
    };
    for (const cross_case& c : rows) {
        SCOPED_TRACE(c.name);
        const int r = call(c);
        ASSERT_TRUE(r == 0 || r == 1) << r;
        if (r == 0) {
            EXPECT_EQ(crs.x, sentinel);
            EXPECT_EQ(crs.y, -sentinel);
        } else {
            EXPECT_GE(std::hypot(crs.x, crs.y), 1e15);
            EXPECT_EQ(henkan.x, crs.x);
            EXPECT_EQ(henkan.y, crs.y);
        }
        expect_pol_untouched();
    }
}

}  // namespace
