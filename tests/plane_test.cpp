// The record routines of the plane geometry against the value functions
// they stand over, bit for bit, over random and boundary inputs: a routine
// that swaps x and y, takes another way, or writes a field it should leave
// shows here.  (The values themselves are held to known points in
// geometry_test.cpp.)
#include "geometry/geometry.h"
#include "geometry/plane.h"
#include "geometry/trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using geometry::crs;
using geometry::henkan;
using geometry::pol;

constexpr double pi = 3.141592653589793;
constexpr double sentinel = -777.25;

// The same double, a NaN matching any NaN.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

#define EXPECT_SAME(got, want) EXPECT_TRUE(same((got), (want))) << #got " = " << (got) << ", want " << (want)

// Inputs that reach every branch: the zeros of both signs, the axes, the
// multiples of pi/2, infinities and NaN, numbers from a small grid (so
// that points coincide and lines run parallel), ordinary magnitudes, and
// any bit pattern.
std::vector<double> inputs()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0,    -0.0,  1.0,   -1.0,     3.0,     -4.0,        pi,   -pi,  pi / 2.0,
                             -pi / 2.0, 1e-300, 5e-324, -5e-324, 1e154, 1e300, -1e300, inf, -inf,
                             std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 gen(20261220);
    std::uniform_int_distribution<int> grid(-3, 3);
    std::uniform_real_distribution<double> plain(-1e4, 1e4);
    for (int i = 0; i < 300; ++i) {
        v.push_back(grid(gen));
        v.push_back(plain(gen));
        v.push_back(std::bit_cast<double>(gen()));
    }
    return v;
}

// Five arguments at a time, drawn from inputs().
template <class F>
void over_inputs(int count, F f)
{
    const std::vector<double> v = inputs();
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<std::size_t> pick(0, v.size() - 1);
    for (int i = 0; i < count; ++i) {
        f(v[pick(gen)], v[pick(gen)], v[pick(gen)], v[pick(gen)], v[pick(gen)]);
    }
}

TEST(plane, transform_records_hold_the_values)
{
    over_inputs(20000, [](double a, double x0, double y0, double x, double y) {
        SCOPED_TRACE(testing::Message() << a << " " << x0 << " " << y0 << " " << x << " " << y);
        const geometry::point out = geometry::carry_out(a, x0, y0, x, y);
        henkan = {sentinel, sentinel};
        geometry::lw_henkan(a, x0, y0, x, y);
        EXPECT_SAME(henkan.x, out.x);
        EXPECT_SAME(henkan.y, out.y);

        const geometry::point in = geometry::carry_in(a, x0, y0, x, y);
        henkan = {sentinel, sentinel};
        geometry::wl_henkan(a, x0, y0, x, y);
        EXPECT_SAME(henkan.x, in.x);
        EXPECT_SAME(henkan.y, in.y);
    });
}

TEST(plane, polar_records_hold_the_values)
{
    over_inputs(20000, [](double x, double y, double l, double a, double) {
        SCOPED_TRACE(testing::Message() << x << " " << y << " " << l << " " << a);
        const geometry::polar p = geometry::polar_of(x, y);
        pol = {sentinel, sentinel, sentinel, sentinel};
        EXPECT_SAME(geometry::pola(x, y), p.a);
        EXPECT_SAME(pol.a, p.a);
        EXPECT_SAME(pol.l, p.l);
        EXPECT_SAME(pol.x, x);
        EXPECT_SAME(pol.y, y);

        const geometry::point r = geometry::rectangular(l, a);
        pol = {sentinel, -sentinel, sentinel, sentinel};
        geometry::rec(l, a);
        EXPECT_SAME(pol.x, r.x);
        EXPECT_SAME(pol.y, r.y);
        EXPECT_EQ(pol.a, sentinel) << "rec leaves the angle";
        EXPECT_EQ(pol.l, -sentinel) << "rec leaves the length";
    });
}

// cross returns 1 exactly when crossing has a point, and leaves it in crs
// and henkan; without one, crs keeps what it held and henkan holds b2 in
// the frame of line A.  pol is never touched.
TEST(plane, cross_leaves_the_crossing_in_its_records)
{
    const std::vector<double> v = inputs();
    std::mt19937_64 gen(11);
    // Mostly the grid and plain values, so that parallel and coincident
    // lines come up often; now and then a boundary value or a bit pattern.
    std::uniform_int_distribution<std::size_t> pick(0, v.size() - 1);
    int crossings = 0;
    int none = 0;
    for (int i = 0; i < 20000; ++i) {
        double c[8];
        for (double& d : c) {
            d = v[pick(gen)];
        }
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4] << " "
                                        << c[5] << " " << c[6] << " " << c[7]);
        const std::optional<geometry::point> want = geometry::crossing(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        crs = {sentinel, -sentinel};
        henkan = {sentinel, sentinel};
        pol = {sentinel, sentinel, sentinel, sentinel};
        const int r = geometry::cross(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        ASSERT_EQ(r, want ? 1 : 0);
        if (want) {
            ++crossings;
            EXPECT_SAME(crs.x, want->x);
            EXPECT_SAME(crs.y, want->y);
            EXPECT_SAME(henkan.x, want->x);
            EXPECT_SAME(henkan.y, want->y);
        } else {
            ++none;
            EXPECT_EQ(crs.x, sentinel);
            EXPECT_EQ(crs.y, -sentinel);
            const geometry::point b2 =
                geometry::carry_in(trig::atan2(c[3] - c[1], c[2] - c[0]), c[0], c[1], c[6], c[7]);
            EXPECT_SAME(henkan.x, b2.x);
            EXPECT_SAME(henkan.y, b2.y);
        }
        EXPECT_EQ(pol.a, sentinel);
        EXPECT_EQ(pol.l, sentinel);
        EXPECT_EQ(pol.x, sentinel);
        EXPECT_EQ(pol.y, sentinel);
    }
    // Both outcomes came up often enough to mean something.
    EXPECT_GT(crossings, 1000);
    EXPECT_GT(none, 1000);
}

}  // namespace
