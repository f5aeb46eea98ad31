// format_e decides most values by one scaling in double arithmetic; these
// cases hold it to the exact path, format_e_exact, character for character.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/format.h"

namespace {

std::string fast_text(double v)
{
    char buf[driver::format_max];
    return std::string(buf, driver::format_e(v, buf));
}

std::string exact_text(double v)
{
    char buf[driver::format_max];
    return std::string(buf, driver::format_e_exact(v, buf));
}

// The double nearest the decimal text.
double parse(const std::string& text)
{
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Compares v, -v and their neighbours up to four steps away on both sides.
void expect_same_around(double v)
{
    double lo = v;
    double hi = v;
    for (int i = 0; i <= 4; ++i) {
        for (const double w : {lo, hi, -lo, -hi}) {
            if (std::isfinite(w)) {
                ASSERT_EQ(fast_text(w), exact_text(w)) << std::hexfloat << w;
            }
        }
        lo = std::nextafter(lo, -INFINITY);
        hi = std::nextafter(hi, INFINITY);
    }
}

TEST(format_fast, known_numbers)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1234.5, "1.234500e+003"},          {-88.81167, "-8.881167e+001"},
        {0.00125, "1.250000e-003"},         {1e120, "1.000000e+120"},
        {0.00048828125, "4.882813e-004"},   {1234568.5, "1.234569e+006"},
        {1e-5, "1.000000e-005"},            {-6.123233995736766e-14, "-6.123234e-014"},
        {9999999.5, "1.000000e+007"},       {9999999.49, "9.999999e+006"},
        {0.0, "0.000000e+000"},             {-0.0, "0.000000e+000"},
        {5e-324, "4.940656e-324"},          {1.7976931348623157e308, "1.797693e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fast_text(c.v), c.text) << c.v;
        EXPECT_EQ(exact_text(c.v), c.text) << c.v;
    }
}

// A fast path that misjudges the error of its scaling writes a wrong seventh
// digit for values right at a half of the seventh digit.
TEST(format_fast, halves_of_the_seventh_digit)
{
    std::mt19937_64 gen(1);
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    std::uniform_int_distribution<int> exponents(-20, 32);
    char text[40];
    for (int i = 0; i < 20000; ++i) {
        const int n = digits(gen);
        const int e = exponents(gen);
        // n.5 at the eighth digit, and the same with the 16-digit rounding
        // just deciding the half: ...4999999995 and ...5000000005.
        for (const char* tail : {"5", "49999999950", "49999999949", "50000000005"}) {
            std::snprintf(text, sizeof text, "%d.%06d%se%d", n / 1000000, n % 1000000, tail, e);
            expect_same_around(parse(text));
        }
    }
}

// The carry of 9.9999995 into the exponent, and the choice of the exponent
// itself, next to every power of ten in and beyond the range of the fast path.
TEST(format_fast, powers_of_ten)
{
    char text[40];
    for (int e = -30; e <= 40; ++e) {
        for (const char* mantissa : {"1", "9.9999995", "9.9999997", "9.999999", "1.0000005"}) {
            std::snprintf(text, sizeof text, "%se%d", mantissa, e);
            expect_same_around(parse(text));
        }
    }
}

TEST(format_fast, random_values)
{
    std::mt19937_64 gen(2);
    // Values of the point list: uniform in the decimal exponent around the
    // range of the fast path.
    std::uniform_real_distribution<double> decades(-18.0, 31.0);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::pow(10.0, decades(gen));
        ASSERT_EQ(fast_text(v), exact_text(v)) << std::hexfloat << v;
        ASSERT_EQ(fast_text(-v), exact_text(-v)) << std::hexfloat << -v;
    }
    // Any bit pattern of a finite double, subnormals included.
    for (int i = 0; i < 100000; ++i) {
        const double v = std::bit_cast<double>(gen());
        if (std::isfinite(v)) {
            ASSERT_EQ(fast_text(v), exact_text(v)) << std::hexfloat << v;
        }
    }
}

}  // namespace
