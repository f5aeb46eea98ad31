// The tool's own sine, cosine and arc tangent: correctly rounded against
// the stored reference (tests/data/make_trig.py, mpmath), the fast path
// against the slow one on random arguments, the lanes against the scalar.

#include "geometry/trig.h"
#include "geometry/trig_slow.h"
#include "geometry/trig_lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace {

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// The same double, a NaN matching any NaN.
bool same(double got, double want)
{
    return std::isnan(want) ? std::isnan(got) : bits(got) == bits(want);
}

std::string hex(double v)
{
    std::ostringstream s;
    s << std::hexfloat << v;
    return s.str();
}

struct row {
    std::string fn;
    double a;
    double b;  // atan2: x
    double want;
};

std::vector<row> reference()
{
    std::vector<row> rows;
    std::ifstream in(CLOTHOID_TEST_DATA "/trig_ref.txt");
    std::string line;
    const auto num = [](const std::string& t) { return std::strtod(t.c_str(), nullptr); };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream f(line);
        std::string fn;
        std::string a;
        std::string b;
        std::string c;
        f >> fn >> a >> b;
        if (fn == "atan2") {
            f >> c;
            rows.push_back({fn, num(a), num(b), num(c)});
        } else {
            rows.push_back({fn, num(a), 0.0, num(b)});
        }
    }
    return rows;
}

using lane_form = void (*)(const double*, double*, double*, int);

// The forms of the lanes this processor runs: the one sincos_lanes takes,
// the narrow one, and the wide one where the processor has it.
std::vector<std::pair<const char*, lane_form>> lane_forms()
{
    std::vector<std::pair<const char*, lane_form>> forms = {{"sincos_lanes", trig::sincos_lanes},
                                                            {"narrow", trig::lane_forms::narrow}};
    if (trig::lane_forms::wide_there()) {
        forms.emplace_back("wide", trig::lane_forms::wide);
    }
    return forms;
}

// Every stored case, through sin, cos, sincos, the lanes and atan2: the
// correctly rounded value, bit for bit (at the multiples of pi/2, for
// 6381956970095103 * 2^797, at tangent angles to 1e300, for ties of
// subnormal arc tangents, ...).
TEST(trig, correctly_rounded_on_the_reference)
{
    const std::vector<row> rows = reference();
    ASSERT_GT(rows.size(), 13000u);
    int wrong = 0;
    std::vector<double> xs;
    std::vector<double> want_s;
    for (const row& r : rows) {
        double got = 0.0;
        double also = 0.0;
        if (r.fn == "sin") {
            got = trig::sin(r.a);
            also = trig::sincos(r.a).s;
            xs.push_back(r.a);
            want_s.push_back(r.want);
        } else if (r.fn == "cos") {
            got = trig::cos(r.a);
            also = trig::sincos(r.a).c;
        } else {
            got = trig::atan2(r.a, r.b);
            also = got;
        }
        if (!same(got, r.want) || !same(also, r.want)) {
            if (++wrong <= 20) {
                ADD_FAILURE() << r.fn << "(" << hex(r.a) << (r.fn == "atan2" ? ", " + hex(r.b) : "") << ") = " << hex(got)
                              << " / " << hex(also) << ", want " << hex(r.want);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The lanes, eight at a time, in each form.
    for (const auto& [name, form] : lane_forms()) {
        for (std::size_t i = 0; i + trig::lanes <= xs.size(); i += trig::lanes) {
            double s[trig::lanes];
            double c[trig::lanes];
            form(&xs[i], s, c, trig::lanes);
            for (int j = 0; j < trig::lanes; ++j) {
                ASSERT_TRUE(same(s[j], want_s[i + j])) << name << " " << hex(xs[i + j]);
                ASSERT_TRUE(same(c[j], trig::cos(xs[i + j]))) << name << " " << hex(xs[i + j]);
            }
        }
    }
}

// A random double of magnitude 2^lo to 2^hi, uniform in the exponent.
double random_double(std::mt19937_64& g, int lo, int hi)
{
    std::uniform_int_distribution<int> e(lo, hi);
    const double m = 1.0 + static_cast<double>(g() >> 12) * 0x1p-52;
    const double v = std::ldexp(m, e(g));
    return (g() & 1) != 0 ? -v : v;
}

// The fast path against the slow one on arguments of every size, and
// where the tool's arguments lie: a fault of either (a wrong table entry,
// a reduction off by a bit, a rounding test too lax) shows as a
// difference.  Also sin odd and cos even, which the station's turn relies on.
TEST(trig, fast_path_is_the_slow_path)
{
    std::mt19937_64 g(19);
    std::uniform_real_distribution<double> angle(0.0, 25.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = i % 2 == 0 ? random_double(g, -27, 1023) : angle(g);
        const trig::sin_cos fast = trig::sincos(x);
        const trig::sin_cos slow = trig::sincos_slow(x);
        ASSERT_EQ(bits(fast.s), bits(slow.s)) << "sin " << hex(x);
        ASSERT_EQ(bits(fast.c), bits(slow.c)) << "cos " << hex(x);
        ASSERT_EQ(bits(trig::sin(-x)), bits(-fast.s)) << hex(x);
        ASSERT_EQ(bits(trig::cos(-x)), bits(fast.c)) << hex(x);
    }
    for (int i = 0; i < 3000; ++i) {
        const double y = random_double(g, -1000, 1000);
        const int spread = i % 3 == 0 ? 60 : 3;
        const int e = std::ilogb(y) + static_cast<int>(g() % (2 * spread + 1)) - spread;
        const double x = std::ldexp(random_double(g, 0, 0), e < 1023 ? e : 1023);
        ASSERT_EQ(bits(trig::atan2(y, x)), bits(trig::atan2_slow(y, x))) << hex(y) << " " << hex(x);
    }
}

// The lanes give the scalar bits for every count and every kind of
// argument in any lane: tiny, moderate, beyond 2^20, infinite, NaN, zero.
TEST(trig, lanes_are_the_scalar_bits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double mixed[] = {0.5, 1e-30, 3.0, 1e6, -2.5, inf, 1.5707963267948966, nan, 0.0, -0.0, 19.99, 1e300,
                            0x1p-27, 0x1p20, -7.0, 100.0};
    for (const auto& [name, form] : lane_forms()) {
        for (int n = 1; n <= trig::lanes; ++n) {
            for (int start = 0; start + n <= 16; ++start) {
                double s[trig::lanes];
                double c[trig::lanes];
                form(mixed + start, s, c, n);
                for (int j = 0; j < n; ++j) {
                    const double x = mixed[start + j];
                    EXPECT_TRUE(same(s[j], trig::sin(x))) << name << ", " << n << " lanes, " << hex(x);
                    EXPECT_TRUE(same(c[j], trig::cos(x))) << name << ", " << n << " lanes, " << hex(x);
                }
            }
        }
    }
}

// The wide form's products take their errors from fused multiply-adds, the
// narrow form's from Dekker's split: the same bits on many random
// arguments of the fast path, within pi/4 in every lane (no reduction) and
// up to 2^20.
TEST(trig, lane_forms_agree_on_random_arguments)
{
    std::mt19937_64 g(2026);
    for (int i = 0; i < 40000; ++i) {
        double x[trig::lanes];
        for (double& v : x) {
            v = i % 2 == 0 ? random_double(g, -27, -2) : random_double(g, -27, 19);
        }
        double s[trig::lanes];
        double c[trig::lanes];
        for (const auto& [name, form] : lane_forms()) {
            form(x, s, c, trig::lanes);
            for (int j = 0; j < trig::lanes; ++j) {
                const trig::sin_cos want = trig::sincos(x[j]);
                ASSERT_EQ(bits(s[j]), bits(want.s)) << name << " sin " << hex(x[j]);
                ASSERT_EQ(bits(c[j]), bits(want.c)) << name << " cos " << hex(x[j]);
            }
        }
    }
}

}  // namespace
