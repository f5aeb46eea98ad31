// format_e against two references: a slow one, the exact decimal expansion
// of the double rounded to 16 digits (ties to even), that string rounded at
// its eighth digit half up in magnitude; and the exact path format_e_exact,
// to which format_e must agree character for character wherever its one
// scaling in double arithmetic decides a value.  And shortest, which must
// read back as the same double.
#include "io/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Significant digits (the first one nonzero) and the decimal exponent of the
// first digit.
struct decimal {
    std::string digits;
    int exp;
};

// Multiplies a number held in base-1e9 limbs (lowest first) by f.
void mul(std::vector<std::uint32_t>& n, std::uint32_t f)
{
    std::uint64_t carry = 0;
    for (auto& limb : n) {
        const std::uint64_t t = std::uint64_t{limb} * f + carry;
        limb = static_cast<std::uint32_t>(t % 1000000000u);
        carry = t / 1000000000u;
    }
    while (carry != 0) {
        n.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
        carry /= 1000000000u;
    }
}

// The exact decimal value of a positive finite double: m * 2^e, for e < 0
// written as m * 5^-e * 10^e.
decimal exact(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    std::vector<std::uint32_t> n;
    for (; m != 0; m /= 1000000000u) {
        n.push_back(static_cast<std::uint32_t>(m % 1000000000u));
    }
    for (int k = e; k > 0; k -= 31) {
        mul(n, std::uint32_t{1} << std::min(k, 31));
    }
    static constexpr std::uint32_t pow5[] = {1,      5,       25,       125,       625,       3125,      15625,
                                             78125,  390625,  1953125,  9765625,   48828125,  244140625, 1220703125};
    for (int k = -e; k > 0; k -= 13) {
        mul(n, pow5[std::min(k, 13)]);
    }
    std::string s = std::to_string(n.back());
    for (auto i = n.size() - 1; i-- > 0;) {
        char limb[16];
        std::snprintf(limb, sizeof limb, "%09u", static_cast<unsigned>(n[i]));
        s += limb;
    }
    const int exp = static_cast<int>(s.size()) - 1 + std::min(e, 0);
    s.erase(s.find_last_not_of('0') + 1);
    return {s, exp};
}

// Rounds d to n digits; an exact half goes to even or up in magnitude.
decimal round_to(decimal d, std::size_t n, bool half_even)
{
    if (d.digits.size() <= n) {
        d.digits.resize(n, '0');
        return d;
    }
    const char next = d.digits[n];
    const bool tail = d.digits.find_first_not_of('0', n + 1) != std::string::npos;
    d.digits.resize(n);
    const bool odd = (d.digits[n - 1] - '0') % 2 == 1;
    if (next > '5' || (next == '5' && (tail || odd || !half_even))) {
        auto i = n;
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[--i] = '0';
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exp;
        } else {
            ++d.digits[i - 1];
        }
    }
    return d;
}

std::string slow(double v)
{
    if (v == 0.0) {
        return "0.000000e+000";
    }
    const decimal d = round_to(round_to(exact(std::fabs(v)), 16, true), 7, false);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%c.%se%c%03d", v < 0 ? "-" : "", d.digits[0], d.digits.substr(1).c_str(),
                  d.exp < 0 ? '-' : '+', std::abs(d.exp));
    return buf;
}

std::string fast(double v)
{
    char buf[io::format_max + 8];
    const auto n = io::format_e(v, buf);
    EXPECT_LE(n, io::format_max) << v;
    return std::string(buf, std::min(n, sizeof buf));
}

// The text of the exact path alone.
std::string exact_path(double v)
{
    char buf[io::format_max];
    return std::string(buf, io::format_e_exact(v, buf));
}

double parse(const std::string& s)
{
    return std::strtod(s.c_str(), nullptr);
}

// Checks format_e against a reference (by default the slow one) for v, -v
// and a few neighbours on either side.
void near(double v, int steps = 3, std::string (*reference)(double) = slow)
{
    double lo = v;
    double hi = v;
    for (int i = 0; i <= steps; ++i) {
        for (const double w : {lo, hi, -lo, -hi}) {
            if (std::isfinite(w)) {
                ASSERT_EQ(fast(w), reference(w)) << std::hexfloat << w;
            }
        }
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, std::numeric_limits<double>::infinity());
    }
}

TEST(format, literal_cases)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0.000000e+000"},
        {-0.0, "0.000000e+000"},
        {1.0, "1.000000e+000"},
        {-1.0, "-1.000000e+000"},
        {1234.5, "1.234500e+003"},
        {-88.81167, "-8.881167e+001"},
        {0.00125, "1.250000e-003"},
        {1e120, "1.000000e+120"},
        {1e-5, "1.000000e-005"},
        {0.1, "1.000000e-001"},
        {0.30000000000000004, "3.000000e-001"},
        // An exact binary half at the eighth digit goes up, for either sign.
        {0.00048828125, "4.882813e-004"},
        {1234568.5, "1.234569e+006"},
        {-1234568.5, "-1.234569e+006"},
        // The carry of the seventh digit into the exponent, and just below it.
        {9999999.5, "1.000000e+007"},
        {9999999.49, "9.999999e+006"},
        {123456.75, "1.234568e+005"},
        // A half in the 16-digit string carries through all seven digits;
        // the double nearest 9.9999995 lies below it, its 16 digits are
        // 9.999999499999999 and so it does not carry, but the next one does.
        {9.9999995, "9.999999e+000"},
        {std::nextafter(9.9999995, 10.0), "1.000000e+001"},
        {-std::nextafter(9.9999995, 10.0), "-1.000000e+001"},
        {9.99999949999, "9.999999e+000"},
        {9.99999950000001e99, "1.000000e+100"},
        {9.9999995e-100, "1.000000e-099"},
        {std::numeric_limits<double>::max(), "1.797693e+308"},
        {-std::numeric_limits<double>::max(), "-1.797693e+308"},
        {std::numeric_limits<double>::min(), "2.225074e-308"},
        {std::numeric_limits<double>::denorm_min(), "4.940656e-324"},
        {-std::numeric_limits<double>::denorm_min(), "-4.940656e-324"},
        {1e-323, "9.881313e-324"},
        {1e308, "1.000000e+308"},
        {4500.0, "4.500000e+003"},
        {-6.123233995736766e-14, "-6.123234e-014"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fast(c.v), c.text) << std::hexfloat << c.v;
        EXPECT_EQ(slow(c.v), c.text) << std::hexfloat << c.v;
        EXPECT_EQ(exact_path(c.v), c.text) << std::hexfloat << c.v;
    }
}

// The seven digits come from the 16-digit string, not from the binary value:
// 1.2345685 is stored as 1.23456849999999995759..., whose 16 digits end in
// ...8500000000 and so round up.
TEST(format, double_rounding)
{
    const double v = 1.2345685;
    EXPECT_EQ(exact(v).digits.substr(0, 10), "1234568499");
    EXPECT_EQ(fast(v), "1.234569e+000");
    EXPECT_EQ(fast(1.0000025), "1.000003e+000");
    // Just below a binary half: the 16 digits of 1234568.5 - 2^-32 are
    // 1234568.500000000, so it still goes up.
    EXPECT_EQ(fast(std::nextafter(1234568.5, 0.0)), "1.234569e+006");
}

TEST(format, boundaries)
{
    near(0.00048828125);
    near(1234568.5);
    near(9.9999995);
    near(9.99999949999);
    near(std::numeric_limits<double>::max());
    near(std::numeric_limits<double>::min());
    near(std::numeric_limits<double>::denorm_min());
    // The subnormals from the smallest up by factors of two.
    for (double v = std::numeric_limits<double>::denorm_min(); v < std::numeric_limits<double>::min(); v *= 2) {
        near(v, 1);
    }
    for (int k = -323; k <= 308; ++k) {
        near(parse("1e" + std::to_string(k)));
        near(parse("9.9999995e" + std::to_string(k)), 1);
        near(parse("9.9999994999999999e" + std::to_string(k)), 1);
    }
}

// Eight-digit decimals over the normal range, first digit 1 to 4: there the
// double lies within 2^-53 of the decimal in relative terms, less than half a
// unit of the 16th digit, so its 16-digit string is the decimal padded with
// zeros and the expected text follows from rounding the eight digits alone.
// (With a larger first digit the double can fall below a half: 9.9999995 is
// 9.999999499999999.)
TEST(format, eight_digit_decimals)
{
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> digits(10000000, 44999999);
    std::uniform_int_distribution<int> exps(-307, 307);
    for (int i = 0; i < 20000; ++i) {
        const int n = digits(rng);
        const int x = exps(rng);
        const std::string s = std::to_string(n);
        const double v = parse(s.substr(0, 1) + "." + s.substr(1) + "e" + std::to_string(x));
        const std::string t = std::to_string((n + 5) / 10);
        char want[32];
        std::snprintf(want, sizeof want, "%c.%se%c%03d", t[0], t.substr(1).c_str(), x < 0 ? '-' : '+', std::abs(x));
        ASSERT_EQ(fast(v), want) << s << "e" << x;
    }
}

TEST(format, random_doubles)
{
    std::mt19937_64 rng(42);
    // Bit patterns over the whole finite range, subnormals included.
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t bits = rng();
        if (i % 16 == 0) {
            bits &= 0x800fffffffffffffu;  // a subnormal
        }
        const double v = std::bit_cast<double>(bits);
        if (std::isfinite(v)) {
            ASSERT_EQ(fast(v), slow(v)) << std::hexfloat << v;
        }
    }
    // Drawing magnitudes, 1e-3 to 1e7, of either sign.
    std::uniform_real_distribution<double> decade(-3.0, 7.0);
    for (int i = 0; i < 150000; ++i) {
        const double v = std::pow(10.0, decade(rng)) * (i % 2 == 0 ? 1 : -1);
        ASSERT_EQ(fast(v), slow(v)) << std::hexfloat << v;
    }
    // Coordinates with few decimals, where the 16-digit string often ends in
    // a 5 and zeros at the eighth digit.
    std::uniform_int_distribution<std::int64_t> whole(0, 9999999999);
    std::uniform_int_distribution<int> places(0, 9);
    for (int i = 0; i < 100000; ++i) {
        const double v = parse(std::to_string(whole(rng)) + "e-" + std::to_string(places(rng)));
        ASSERT_EQ(fast(v), slow(v)) << std::hexfloat << v;
    }
}

// ---- format_e against the exact path alone, where the fast path decides.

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
            near(parse(text), 4, exact_path);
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
            near(parse(text), 4, exact_path);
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
        ASSERT_EQ(fast(v), exact_path(v)) << std::hexfloat << v;
        ASSERT_EQ(fast(-v), exact_path(-v)) << std::hexfloat << -v;
    }
    // Any bit pattern of a finite double, subnormals included.
    for (int i = 0; i < 100000; ++i) {
        const double v = std::bit_cast<double>(gen());
        if (std::isfinite(v)) {
            ASSERT_EQ(fast(v), exact_path(v)) << std::hexfloat << v;
        }
    }
}

// ---- format_pair: both numbers of a line at once.

// The text of the pair from the slow reference.
std::string slow_pair(double a, double b)
{
    return slow(a) + " " + slow(b);
}

// format_pair's text, and a check that it wrote nothing past pair_max: the
// bytes behind are filled before and looked at after.
std::string pair(double a, double b)
{
    char buf[io::pair_max + 8];
    std::memset(buf, '#', sizeof buf);
    const std::size_t n = io::format_pair(a, b, buf);
    EXPECT_LE(n, io::pair_max) << std::hexfloat << a << " " << b;
    for (std::size_t i = io::pair_max; i < sizeof buf; ++i) {
        EXPECT_EQ(buf[i], '#') << "written past pair_max, " << std::hexfloat << a << " " << b;
    }
    return std::string(buf, std::min(n, sizeof buf));
}

// Every pair of values at the edges of the branch-free path and beyond it
// (the decimal exponents around -16 and 6, the choice between the two
// scalings, the carry of 9.9999995, halves at the eighth digit, zeros,
// subnormals, the largest doubles), each of either sign: a selection or a
// mask that mixes up the two numbers or their signs, or a store of one that
// clobbers the other, shows here.
TEST(format_pair, edge_values_in_every_combination)
{
    std::vector<double> v = {0.0,
                             1.0,
                             0.00048828125,
                             1234568.5,
                             123456.75,
                             9.9999995,
                             std::nextafter(9.9999995, 10.0),
                             999999.95,
                             std::nextafter(999999.95, 0.0),
                             1048576.0,
                             std::nextafter(1048576.0, 0.0),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             6.123233995736766e-14};
    for (int k = -18; k <= 8; ++k) {
        for (const char* m : {"1", "9.9999995", "9.999999", "1.0000005", "3.1622776"}) {
            const double d = parse(std::string(m) + "e" + std::to_string(k));
            v.push_back(d);
            v.push_back(std::nextafter(d, 0.0));
            v.push_back(std::nextafter(d, 1e300));
        }
    }
    const std::size_t half = v.size();
    for (std::size_t i = 0; i < half; ++i) {
        v.push_back(-v[i]);
    }
    std::vector<std::string> want;
    for (const double d : v) {
        want.push_back(slow(d));
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (std::size_t j = 0; j < v.size(); ++j) {
            ASSERT_EQ(pair(v[i], v[j]), want[i] + " " + want[j]) << std::hexfloat << v[i] << " " << v[j];
        }
    }
}

TEST(format_pair, random_pairs)
{
    std::mt19937_64 rng(21);
    // Magnitudes of the point list and around the branch-free range, of
    // either sign each.
    std::uniform_real_distribution<double> decade(-18.0, 9.0);
    const auto any = [&] { return std::pow(10.0, decade(rng)) * (rng() % 2 == 0 ? 1 : -1); };
    for (int i = 0; i < 100000; ++i) {
        const double a = any();
        const double b = any();
        ASSERT_EQ(pair(a, b), slow_pair(a, b)) << std::hexfloat << a << " " << b;
    }
    // Halves of the seventh digit, and the same with the 16-digit rounding
    // just deciding the half, in the branch-free range.
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    std::uniform_int_distribution<int> exponents(-16, 5);
    char text[40];
    for (int i = 0; i < 20000; ++i) {
        const int n = digits(rng);
        const char* tails[] = {"5", "49999999950", "49999999949", "50000000005"};
        std::snprintf(text, sizeof text, "%d.%06d%se%d", n / 1000000, n % 1000000, tails[i % 4], exponents(rng));
        const double a = parse(text);
        const double b = any();
        ASSERT_EQ(pair(a, b), slow_pair(a, b)) << std::hexfloat << a << " " << b;
        ASSERT_EQ(pair(b, -a), slow_pair(b, -a)) << std::hexfloat << b << " " << -a;
    }
    // Any bit patterns of finite doubles.
    for (int i = 0; i < 20000; ++i) {
        const double a = std::bit_cast<double>(rng());
        const double b = std::bit_cast<double>(rng());
        if (std::isfinite(a) && std::isfinite(b)) {
            ASSERT_EQ(pair(a, b), slow_pair(a, b)) << std::hexfloat << a << " " << b;
        }
    }
}

// ---- the shortest text ------------------------------------------------------

// Each number reads back as the double written, in no more digits than
// %.17g would take: random bit patterns and the boundaries.
TEST(shortest, reads_back_as_the_same_double)
{
    std::mt19937_64 bits(20261220);
    const double fixed[] = {0.0,
                            -0.0,
                            1.0,
                            0.1,
                            2000.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            9007199254740993.0};
    auto check = [](double v) {
        const std::string s = io::shortest(v);
        const double back = std::strtod(s.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << s;
        char g17[40];
        std::snprintf(g17, sizeof g17, "%.17g", v);
        EXPECT_LE(s.size(), std::strlen(g17)) << s << " " << g17;
    };
    for (const double v : fixed) {
        check(v);
    }
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t b = bits();
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) {
            check(v);
        }
    }
    EXPECT_EQ(io::shortest(2000.0), "2000");
    EXPECT_EQ(io::shortest(-88.81167), "-88.81167");
    EXPECT_EQ(io::shortest(1e300), "1e+300");
    EXPECT_EQ(io::shortest(-0.0), "-0");
    EXPECT_EQ(io::shortest(-std::numeric_limits<double>::infinity()), "-inf");
}

}  // namespace
