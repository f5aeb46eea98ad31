#include "clothoid/clothoid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clothoid::cloth;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Tolerance for a value given to ten significant digits: half a unit of the
// tenth digit, with a little room for the rounding of the reference itself.
double ten_digits(double ref)
{
    if (ref == 0.0) {
        return 0.0;
    }
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(ref))) - 9.0);
    return 0.5 * unit * 1.001;
}

struct worked {
    double a;
    double l;
    double r;  // returned, and cloth.r
    double t;
    double x;
    double y;
    int terms;
};

// The worked examples: values of the series with its stop rule, to ten
// significant digits.
const worked worked_examples[] = {
    {100, 50, 200, 0.125, 49921.93149, 2081.009340, 5},
    {100, 100, 100, 0.5, 97528.76882, 16371.40471, 7},
    {60, 90, 40, 1.125, 79257.63435, 30819.12779, 10},
    {20, 40, 10, 2, 26703.87392, 19952.47426, 13},
    // A negative a reflects the point through the start.
    {-100, 50, 200, 0.125, -49921.93149, -2081.009340, 5},
    // A negative l gives the point of |l| and a negative radius.
    {100, -50, -200, 0.125, 49921.93149, 2081.009340, 5},
    {-100, -50, -200, 0.125, -49921.93149, -2081.009340, 5},
    // t/3 <= 1e-8: no term is added.
    {10, 0.001, 100000, 5e-9, 1, 1.666666667e-9, 0},
};

TEST(clothoid, worked_examples)
{
    for (const worked& w : worked_examples) {
        SCOPED_TRACE(testing::Message() << "a = " << w.a << ", l = " << w.l);
        const double ret = clothoid::clothoid(w.a, w.l);
        EXPECT_NEAR(ret, w.r, ten_digits(w.r));
        EXPECT_EQ(cloth.r, ret);
        EXPECT_EQ(cloth.a, w.a);
        EXPECT_EQ(cloth.l, w.l);
        EXPECT_NEAR(cloth.t, w.t, ten_digits(w.t));
        EXPECT_NEAR(cloth.x, w.x, ten_digits(w.x));
        EXPECT_NEAR(cloth.y, w.y, ten_digits(w.y));
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(clothoid::series_sums(cloth.t, &x, &y), w.terms);
    }
}

// Guards against a series that adds a term when t/3 is already at or below
// the threshold: the point must be (1000|l|, 1000|l| t/3) to the last bit.
TEST(clothoid, tiny_angle_adds_no_term)
{
    for (const double l : {0.001, -0.001, 1e-6}) {
        SCOPED_TRACE(testing::Message() << "l = " << l);
        clothoid::clothoid(10.0, l);
        ASSERT_LE(cloth.t / 3.0, 1e-8);
        const double x = 1000.0 * std::fabs(l);
        EXPECT_NEAR(cloth.x, x, 2.0 * std::nextafter(x, inf) - 2.0 * x);
        const double y = x * cloth.t / 3.0;
        EXPECT_NEAR(cloth.y, y, 2.0 * std::nextafter(y, inf) - 2.0 * y);
    }
}

struct term_count {
    double t;
    int terms;
};

TEST(clothoid, terms_added_by_tangent_angle)
{
    const double pi = std::atan2(0.0, -1.0);
    const term_count counts[] = {{0.01, 3}, {0.1, 4},      {0.5, 7}, {1, 10},  {pi / 2, 12},
                                 {2, 13},   {pi, 17},      {5, 22},  {10, 36}, {20, 64}};
    for (const term_count& c : counts) {
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(clothoid::series_sums(c.t, &x, &y), c.terms) << "t = " << c.t;
    }
}

// Guards against the loop stopping before it has added a term that is
// already below the threshold: for t = 0.01 the third term is 4.6e-11 and
// must be in x.
TEST(clothoid, term_below_threshold_is_still_added)
{
    const double t = 0.01;
    double x = 0.0;
    double y = 0.0;
    ASSERT_EQ(clothoid::series_sums(t, &x, &y), 3);
    const double without = 1.0 - t * t / 10.0;
    EXPECT_NEAR(x - without, t * t * t * t / 216.0, 1e-16);
}

// Both zero cases return 0, clear six fields and leave xm and dr as the call
// before left them.
TEST(clothoid, degenerate_keeps_centre)
{
    const double args[][2] = {{0.0, 50.0}, {100.0, 0.0}, {0.0, 0.0}, {-0.0, 50.0}};
    for (const auto& arg : args) {
        SCOPED_TRACE(testing::Message() << "a = " << arg[0] << ", l = " << arg[1]);
        clothoid::clothoid(60.0, 90.0);
        const double xm = cloth.xm;
        const double dr = cloth.dr;
        ASSERT_NE(xm, 0.0);
        ASSERT_NE(dr, 0.0);
        EXPECT_EQ(clothoid::clothoid(arg[0], arg[1]), 0.0);
        EXPECT_EQ(cloth.a, 0.0);
        EXPECT_EQ(cloth.l, 0.0);
        EXPECT_EQ(cloth.r, 0.0);
        EXPECT_EQ(cloth.t, 0.0);
        EXPECT_EQ(cloth.x, 0.0);
        EXPECT_EQ(cloth.y, 0.0);
        EXPECT_EQ(cloth.xm, xm);
        EXPECT_EQ(cloth.dr, dr);
    }
}

struct centre {
    double a;
    double l;
    double xm;  // exact clothoid, drawing units
    double dr;
};

// The centre of curvature in drawing units (the radius times 1000, like x
// and y).  The references are those of the exact clothoid; the series is
// within 3e-9 of the arc length of it, far inside the tolerance, which
// still catches a radius left in the length unit or of the wrong sign.
TEST(clothoid, centre_of_curvature)
{
    const centre centres[] = {
        {100, 100, 49586.2149596142, 4129.66092660733},
        {60, 90, 43166.930619425, 8066.18846174375},
        {20, 40, 17610.8996576299, 5791.005861037},
        // A negative a reflects the centre through the start as well.
        {-100, 100, -49586.2149596142, -4129.66092660733},
        // A negative l gives the centre of |l|.
        {60, -90, 43166.930619425, 8066.18846174375},
    };
    for (const centre& c : centres) {
        SCOPED_TRACE(testing::Message() << "a = " << c.a << ", l = " << c.l);
        clothoid::clothoid(c.a, c.l);
        EXPECT_NEAR(cloth.xm, c.xm, 1e-3);
        EXPECT_NEAR(cloth.dr, c.dr, 1e-3);
    }
}

// The bits of a double, so that -0 and 0 count as different.
std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// A point of clothoid(a, l) up to the tangent angle 20 and the series sums
// of its angle, written by tests/data/make_series.py.
struct series_point {
    double a;
    double l;
    double r;
    double t;
    int terms;
    double sx;  // X/L
    double sy;  // Y/L
    double x;
    double y;
};

// The first n fields of each line of a file of tests/data that is neither
// empty nor a comment (#).
std::vector<std::vector<std::string>> data_rows(const std::string& path, std::size_t n)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::vector<std::string> row(n);
        for (std::string& field : row) {
            fields >> field;
        }
        if (fields.fail()) {
            ADD_FAILURE() << path << ": not a row of " << n << " fields: " << line;
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<series_point> read_series(const std::string& path)
{
    // Hexadecimal floats, which strtod reads exactly.
    const auto hex = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    std::vector<series_point> rows;
    for (const auto& f : data_rows(path, 9)) {
        rows.push_back({hex(f[0]), hex(f[1]), hex(f[2]), hex(f[3]), std::stoi(f[4]), hex(f[5]), hex(f[6]), hex(f[7]),
                        hex(f[8])});
    }
    return rows;
}

const std::vector<series_point>& series_points()
{
    static const std::vector<series_point> rows = read_series(CLOTHOID_TEST_DATA "/series_ref.txt");
    return rows;
}

// Checks clothoid(a, l), clothoid(a, -l) and the series sums of the tangent
// angle against the stored bits.
void expect_series_point(const series_point& p)
{
    SCOPED_TRACE(testing::Message() << std::hexfloat << "a = " << p.a << ", l = " << p.l);
    EXPECT_EQ(bits(clothoid::clothoid(p.a, p.l)), bits(p.r));
    EXPECT_EQ(bits(cloth.t), bits(p.t));
    EXPECT_EQ(bits(cloth.x), bits(p.x));
    EXPECT_EQ(bits(cloth.y), bits(p.y));
    // A negative l gives the point of |l| and a negative radius.
    EXPECT_EQ(bits(clothoid::clothoid(p.a, -p.l)), bits(-p.r));
    EXPECT_EQ(bits(cloth.t), bits(p.t));
    EXPECT_EQ(bits(cloth.x), bits(p.x));
    EXPECT_EQ(bits(cloth.y), bits(p.y));
    double xs = 0.0;
    double ys = 0.0;
    EXPECT_EQ(clothoid::series_sums(p.t, &xs, &ys), p.terms);
    EXPECT_EQ(bits(xs), bits(p.sx));
    EXPECT_EQ(bits(ys), bits(p.sy));
}

// Guards against the large-angle evaluation reaching into t <= 20, or any
// change of the series' arithmetic there: every point up to t = 20 is the
// series' to the last bit.  The points: t = i/20 from 0.05 to 20 for
// a = 1, 37, -2.5 and 1e-3, a few short arcs and t = 20 itself.
TEST(clothoid, series_decides_up_to_twenty)
{
    const std::vector<series_point>& rows = series_points();
    ASSERT_FALSE(rows.empty());
    double top = 0.0;
    for (const series_point& p : rows) {
        expect_series_point(p);
        top = std::fmax(top, p.t);
    }
    EXPECT_EQ(top, 20.0);
}

struct reference {
    double t;
    double x;
    double y;
};

std::vector<reference> read_reference(const std::string& path)
{
    std::vector<reference> rows;
    for (const auto& f : data_rows(path, 3)) {
        rows.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[2])});
    }
    return rows;
}

// The handover itself: t = 20 exactly is the series' and the next double
// above is not.
TEST(clothoid, handover_at_twenty)
{
    // A pair (a, l) whose tangent angle comes out as 20 exactly, and one
    // whose angle is just above.
    double at = 0.0;
    double above = 0.0;
    double l = std::sqrt(40.0);
    for (int i = 0; i < 16; ++i) {
        l = std::nextafter(l, 0.0);
    }
    for (int i = 0; i < 64 && (at == 0.0 || above == 0.0); ++i) {
        const double t = (l / 2.0) / (1.0 / l);
        if (t == 20.0 && at == 0.0) {
            at = l;
        }
        if (t > 20.0 && above == 0.0) {
            above = l;
        }
        l = std::nextafter(l, inf);
    }
    ASSERT_NE(at, 0.0);
    ASSERT_NE(above, 0.0);

    const std::vector<series_point>& rows = series_points();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const series_point& p) { return p.a == 1.0 && p.l == at; });
    ASSERT_NE(row, rows.end()) << "no stored point for l = " << std::hexfloat << at;
    expect_series_point(*row);
    clothoid::clothoid(1.0, at);
    EXPECT_EQ(cloth.t, 20.0);

    // Just above 20 the point is the exact one, to double precision, where
    // the series stays some 1e-9 off: the 36-digit sums of that angle.
    clothoid::clothoid(1.0, above);
    ASSERT_GT(cloth.t, 20.0);
    const std::vector<reference> exact = read_reference(CLOTHOID_TEST_DATA "/fresnel_ref.txt");
    const auto ref = std::find_if(exact.begin(), exact.end(), [](const reference& r) { return r.t == cloth.t; });
    ASSERT_NE(ref, exact.end()) << "no 36-digit sums for t = " << cloth.t;
    const double size = std::hypot(ref->x, ref->y);
    EXPECT_LE(std::fabs(cloth.x / (1000.0 * above) - ref->x), 1e-14 * size);
    EXPECT_LE(std::fabs(cloth.y / (1000.0 * above) - ref->y), 1e-14 * size);
    // ... while the series at that angle is not.
    double x = 0.0;
    double y = 0.0;
    clothoid::series_sums(cloth.t, &x, &y);
    EXPECT_GT(std::fmax(std::fabs(x - ref->x), std::fabs(y - ref->y)), 1e-12 * size);
}

// Guards against the lost digits of the series beyond t = 20: both sums
// within 1e-14 of the size of the point, from just above 20 to 1e300 and a
// few angles beyond, up to the largest double, against 36-digit values.
TEST(clothoid, large_angle_sums_to_double_precision)
{
    const std::vector<reference> rows = read_reference(CLOTHOID_TEST_DATA "/fresnel_ref.txt");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().t, std::nextafter(20.0, inf));
    EXPECT_GE(rows.back().t, 1e300);
    double worst = 0.0;
    for (const reference& row : rows) {
        SCOPED_TRACE(testing::Message() << "t = " << row.t);
        double x = 0.0;
        double y = 0.0;
        clothoid::fresnel_sums(row.t, &x, &y);
        const double size = std::hypot(row.x, row.y);
        EXPECT_LE(std::fabs(x - row.x), 1e-14 * size);
        EXPECT_LE(std::fabs(y - row.y), 1e-14 * size);
        worst = std::fmax(worst, std::fmax(std::fabs(x - row.x), std::fabs(y - row.y)) / size);
    }
    RecordProperty("worst_relative_error", testing::PrintToString(worst));
}

// The point that the series ruined with coordinates of 1e287 is now the
// true one: 1000 sqrt(1400) (0.024074, 0.024284), about (900.8, 908.6).
TEST(clothoid, angle_seven_hundred)
{
    const double l = std::sqrt(1400.0);
    const double r = clothoid::clothoid(1.0, l);
    EXPECT_EQ(r, 1.0 / l);
    EXPECT_NEAR(cloth.t, 700.0, 1e-12);
    const double x = 900.7811454179833723;
    const double y = 908.6425131846747278;
    EXPECT_NEAR(cloth.x, x, 1e-13 * x);
    EXPECT_NEAR(cloth.y, y, 1e-13 * y);
}

struct tiny {
    double a;
    double l;
    double t;  // exact tangent angle of the doubles a and l, or 0 below the doubles
    double x;  // exact clothoid, drawing units (mpmath, 60 digits)
    double y;
};

// Tiny arguments once lost the digits of their point: a subnormal a*a (a
// below 1.5e-154) gave a tangent angle off by percents, an underflowing
// tangent angle a point at 0, and an underflowing a*l the degenerate case.
// Each point is now within the series' 3e-9 of L of the exact clothoid.
TEST(clothoid, tiny_arguments_keep_their_digits)
{
    const tiny cases[] = {
        {1e-161, 2e-161, 2.0, 1.3351936962943367e-158, 9.9762371132542133e-159},
        {-1e-161, -2e-161, 2.0, -1.3351936962943367e-158, -9.9762371132542133e-159},
        {1e-155, 3e-155, 4.4999999999999994, 5.7648924917175978e-153, 9.8635161075101899e-153},
        {1e-160, 1e-165, 5.0000000000000002e-11, 1.0e-162, 1.6666666666666668e-173},
        // t = 5e-601 and 5e-701: x is L itself, y (1.7e-898) below the doubles.
        {1.0, 1e-300, 0.0, 1.0e-297, 0.0},
        {1e150, 1e-200, 0.0, 9.9999999999999998e-198, 0.0},
    };
    for (const tiny& c : cases) {
        SCOPED_TRACE(testing::Message() << "a = " << c.a << ", l = " << c.l);
        clothoid::clothoid(c.a, c.l);
        EXPECT_NEAR(cloth.t, c.t, 1e-15 * c.t);
        const double tol = 3e-9 * 1000.0 * std::fabs(c.l);
        EXPECT_NEAR(cloth.x, c.x, tol);
        EXPECT_NEAR(cloth.y, c.y, tol);
        EXPECT_EQ(cloth.l, c.l);
    }
}

// Guards against a call that hangs or overflows at a huge or infinite
// tangent angle (a tiny A against L).
TEST(clothoid, huge_angles)
{
    // t = 5e299: a finite point, 1000 L sqrt(pi/8)/sqrt(t) (1, 1) to within
    // the 1/(2t) of the end term.
    clothoid::clothoid(1e-150, 1.0);
    EXPECT_DOUBLE_EQ(cloth.t, 5e299);
    const double lead = 1000.0 * 0.62665706865775012560 / std::sqrt(5e299);
    EXPECT_NEAR(cloth.x, lead, 1e-14 * lead);
    EXPECT_NEAR(cloth.y, lead, 1e-14 * lead);

    // t = infinity: the sums take their limit 0.
    double x = 1.0;
    double y = 1.0;
    clothoid::fresnel_sums(inf, &x, &y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    // a^2 underflows to 0, so r = 0 and t = infinity; the point is
    // infinity times 0, and the call returns.
    clothoid::clothoid(1e-200, 1.0);
    EXPECT_EQ(cloth.t, inf);
    EXPECT_FALSE(std::isfinite(cloth.x));
    EXPECT_FALSE(std::isfinite(cloth.y));

    // A NaN arc length gives a NaN point, and the call returns.
    clothoid::clothoid(1.0, nan);
    EXPECT_TRUE(std::isnan(cloth.x));
    EXPECT_TRUE(std::isnan(cloth.y));
}

}  // namespace
