// The tool's own sine, cosine and arc tangent: correctly rounded against
// the stored reference (tests/data/make_trig.py, mpmath) and on the hardest
// cases (tests/data/make_trig_hard.py), the rounding test of the fast path
// neither looser nor tighter than its bound, the fast path against the slow
// one on random arguments, the lanes against the scalar.

#include "geometry/trig.h"
#include "geometry/trig_fast.h"
#include "geometry/trig_slow.h"
#include "geometry/trig_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The rows of a file of tests/data (a range's name after the value is
// left out).
std::vector<row> reference(const char* name = "trig_ref.txt")
{
    std::vector<row> rows;
    std::ifstream in(std::string(CLOTHOID_TEST_DATA "/") + name);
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
// the narrow one, and the wide and the widest one where the processor has
// them (lanes.widest_forms_on_boundary_values says when it has not).
std::vector<std::pair<const char*, lane_form>> lane_forms()
{
    std::vector<std::pair<const char*, lane_form>> forms = {{"sincos_lanes", trig::sincos_lanes},
                                                            {"narrow", trig::lane_forms::narrow}};
    if (trig::lane_forms::wide_there()) {
        forms.emplace_back("wide", trig::lane_forms::wide);
    }
    if (trig::lane_forms::widest_there()) {
        forms.emplace_back("widest", trig::lane_forms::widest);
    }
    return forms;
}

// Each row through sin, cos, sincos and atan2 (for a sine both sin and
// sincos' sine, ...): the number of results that are not the stored
// value, the first 20 of them reported.
int scalar_wrong(const std::vector<row>& rows)
{
    int wrong = 0;
    for (const row& r : rows) {
        double got = 0.0;
        double also = 0.0;
        if (r.fn == "sin") {
            got = trig::sin(r.a);
            also = trig::sincos(r.a).s;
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
    return wrong;
}

// Every stored case, through sin, cos, sincos, the lanes and atan2: the
// correctly rounded value, bit for bit (at the multiples of pi/2, for
// 6381956970095103 * 2^797, at tangent angles to 1e300, for ties of
// subnormal arc tangents, ...).
TEST(trig, correctly_rounded_on_the_reference)
{
    const std::vector<row> rows = reference();
    ASSERT_GT(rows.size(), 13000u);
    EXPECT_EQ(scalar_wrong(rows), 0);
    std::vector<double> xs;
    std::vector<double> want_s;
    for (const row& r : rows) {
        if (r.fn == "sin") {
            xs.push_back(r.a);
            want_s.push_back(r.want);
        }
    }
    // The lanes, a call's worth at a time, in each form.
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

// The hardest cases, values within the fast path's error bound of a
// midpoint between two doubles (found by tests/data/find_hard_trig.cpp,
// judged by mpmath): the rounding test, not the kernel, decides them.
// Every path gives the correctly rounded value: sin, cos, sincos, atan2,
// and each form of the lanes, both with the lanes of a group all within
// pi/4 (the reduction left out) and with each case among arguments that
// need the reduction.
TEST(trig, correctly_rounded_on_the_hardest_cases)
{
    const std::vector<row> rows = reference("trig_hard.txt");
    ASSERT_GT(rows.size(), 1500u);
    EXPECT_EQ(scalar_wrong(rows), 0);
    std::vector<double> xs;
    std::vector<double> want_s;
    std::vector<double> want_c;
    for (const row& r : rows) {
        if (r.fn != "atan2") {
            xs.push_back(r.a);
            want_s.push_back(r.fn == "sin" ? r.want : trig::sin(r.a));
            want_c.push_back(r.fn == "cos" ? r.want : trig::cos(r.a));
        }
    }
    for (const auto& [name, form] : lane_forms()) {
        // A call's worth in a row (the file keeps a range together), and
        // each one alone among arguments beyond pi/4.
        for (std::size_t i = 0; i < xs.size(); ++i) {
            double in[trig::lanes];
            for (int k = 0; k < trig::lanes; ++k) {
                const double beyond[] = {3.0, -2.0, 7.0, 1e5};
                in[k] = beyond[k % 4];
            }
            const std::size_t start = i - i % trig::lanes;
            const int n = static_cast<int>(std::min<std::size_t>(trig::lanes, xs.size() - start));
            for (int pass = 0; pass < 2; ++pass) {
                double s[trig::lanes];
                double c[trig::lanes];
                const int j = static_cast<int>(i % trig::lanes);
                if (pass == 0) {
                    if (j != 0) {
                        continue;
                    }
                    form(&xs[start], s, c, n);
                    for (int k = 0; k < n; ++k) {
                        EXPECT_TRUE(same(s[k], want_s[start + k]) && same(c[k], want_c[start + k]))
                            << name << " " << hex(xs[start + k]) << ": " << hex(s[k]) << " " << hex(c[k]);
                    }
                } else {
                    in[j] = xs[i];
                    form(in, s, c, trig::lanes);
                    EXPECT_TRUE(same(s[j], want_s[i]) && same(c[j], want_c[i]))
                        << name << " among others, " << hex(xs[i]) << ": " << hex(s[j]) << " " << hex(c[j]);
                }
            }
        }
    }
}

// Where the fast path's double-double lies on the wrong side of the
// midpoint, its high part is a wrong result, and the rounding test must
// leave it open: with the test made looser (a full ulp in place of half of
// one, say) these cases come out wrong.  There are such cases in the
// stored ones for each function (a search that finds none, or a kernel that
// changed its last bits, would take this test's teeth: then the search
// is to be run again).
TEST(trig, rounding_test_leaves_open_what_the_kernel_gets_wrong)
{
    int wrong_sin = 0;
    int wrong_cos = 0;
    int wrong_atan2 = 0;
    for (const row& r : reference("trig_hard.txt")) {
        bool ok = false;
        double fast = 0.0;
        if (r.fn == "atan2") {
            fast = trig::fast_path::atan2(r.a, r.b, &ok);
        } else {
            bool s_ok = false;
            bool c_ok = false;
            const trig::sin_cos f = trig::fast_path::sincos(r.a, &s_ok, &c_ok);
            fast = r.fn == "sin" ? f.s : f.c;
            ok = r.fn == "sin" ? s_ok : c_ok;
        }
        if (!same(fast, r.want)) {
            EXPECT_FALSE(ok) << r.fn << "(" << hex(r.a) << (r.fn == "atan2" ? ", " + hex(r.b) : "") << "): the fast "
                             << hex(fast) << " passed the rounding test, want " << hex(r.want);
            (r.fn == "sin" ? wrong_sin : r.fn == "cos" ? wrong_cos : wrong_atan2) += 1;
        }
    }
    EXPECT_GE(wrong_sin, 100);
    EXPECT_GE(wrong_cos, 100);
    EXPECT_GE(wrong_atan2, 25);
}

// The bound of the rounding test's interval, for the value y of the fast
// path: e = 2^-67 |y| (1 + 2^-20) + red for sin and cos (red the
// reduction's bound: 0 within pi/4, |k| 2^-118 up to 2^20, 2^-118 beyond),
// and 2^-66 theta + 2^-104 for atan2 (trig_kernel.h, trig.cpp).  For a
// value uniform within its ulp the test leaves it open with probability
// 2 e / ulp (|yl| beyond ulp/2 - e), and always where y is a power of two.
double open_chance(double y, double e)
{
    const double a = std::fabs(y);
    const double binade = std::ldexp(1.0, std::ilogb(a));
    return a == binade ? 1.0 : std::min(1.0, 2.0 * e / (binade * 0x1p-52));
}

// How often the rounding test leaves a result open, on random arguments of
// every range of the fast path, against the count its bound predicts: a
// test made tighter than the bound needs (taking the slow path more often
// than the error analysis calls for) or looser shows as a count far off the
// prediction.  The counts are Poisson-distributed, so a few standard
// deviations allow for chance: at 2^21 arguments a range, some 180 opens
// are expected for each function, and a margin of twice or half the bound
// moves them by about 13 standard deviations.
TEST(trig, rounding_test_is_as_tight_as_its_bound)
{
    std::mt19937_64 g(30);
    constexpr int n = 1 << 21;
    const double quarter = 0.7853981633974483;
    struct span {
        const char* name;
        double lo;
        double hi;
    };
    const span spans[] = {{"within pi/4", 0x1p-8, quarter}, {"to 2^20", quarter, 0x1p20}, {"beyond 2^20", 0x1p20, 0x1p1000}};
    for (const span& sp : spans) {
        double expect_s = 0.0;
        double expect_c = 0.0;
        int open_s = 0;
        int open_c = 0;
        for (int i = 0; i < n; ++i) {
            const double u = static_cast<double>(g() >> 11) * 0x1p-53;
            const double x = sp.hi < 1e10 ? sp.lo + (sp.hi - sp.lo) * u : sp.lo * std::exp2(u * std::log2(sp.hi / sp.lo));
            bool s_ok = false;
            bool c_ok = false;
            const trig::sin_cos f = trig::fast_path::sincos(x, &s_ok, &c_ok);
            const double k = std::nearbyint(x * 0.6366197723675814);
            const double red = x <= quarter ? 0.0 : x < 0x1p20 ? k * 0x1p-118 : 0x1p-118;
            expect_s += open_chance(f.s, std::fabs(f.s) * 0x1p-67 * (1.0 + 0x1p-20) + red);
            expect_c += open_chance(f.c, std::fabs(f.c) * 0x1p-67 * (1.0 + 0x1p-20) + red);
            open_s += s_ok ? 0 : 1;
            open_c += c_ok ? 0 : 1;
        }
        EXPECT_NEAR(open_s, expect_s, 5.0 * std::sqrt(expect_s)) << "sin " << sp.name;
        EXPECT_NEAR(open_c, expect_c, 5.0 * std::sqrt(expect_c)) << "cos " << sp.name;
        EXPECT_GT(expect_s, 100.0) << sp.name;
    }
    double expect = 0.0;
    int open = 0;
    for (int i = 0; i < n; ++i) {
        const double y = random_double(g, -200, 200);
        const int e = std::ilogb(y) + static_cast<int>(g() % 21) - 10;
        const double x = std::ldexp(random_double(g, 0, 0), e);
        bool ok = false;
        const double phi = trig::fast_path::atan2(y, x, &ok);
        const double theta = std::atan(std::min(std::fabs(x), std::fabs(y)) / std::max(std::fabs(x), std::fabs(y)));
        expect += open_chance(phi, theta * 0x1p-66 * (1.0 + 0x1p-20) + 0x1p-104 * (1.0 + 0x1p-20));
        open += ok ? 0 : 1;
    }
    EXPECT_NEAR(open, expect, 5.0 * std::sqrt(expect)) << "atan2";
    EXPECT_GT(expect, 100.0);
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
