// The reentrant evaluation and its lockstep form against the routine with
// the global record: the same bits for every station, whatever its lane and
// the number of stations taken at once.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clothoid/clothoid.h"
#include "clothoid/lanes.h"
#include "geometry/trig.h"
#include "geometry/trig_lanes.h"

namespace {

using clothoid::cloth;
using clothoid::cloth_point;
using clothoid::lockstep;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// The lanes x, y of a series form against series_sums lane by lane: a
// skipped lane keeps its start (1, t/3) bit for bit.
testing::AssertionResult series_lanes_match(const double (&t)[lockstep], const bool (&skip)[lockstep],
                                            const double (&x)[lockstep], const double (&y)[lockstep])
{
    for (int j = 0; j < lockstep; ++j) {
        double wx = 1.0;
        double wy = t[j] / 3.0;
        if (!skip[j]) {
            clothoid::series_sums(t[j], &wx, &wy);
        }
        if (bits(x[j]) != bits(wx) || bits(y[j]) != bits(wy)) {
            return testing::AssertionFailure() << "t " << t[j] << " lane " << j << ": " << x[j] << ", " << y[j]
                                               << " against " << wx << ", " << wy;
        }
    }
    return testing::AssertionSuccess();
}

// The same bits, or both NaN (whose payload is not looked at).
bool same_or_nan(double got, double want)
{
    return std::isnan(want) ? std::isnan(got) : bits(got) == bits(want);
}

std::string show(double a, double l)
{
    std::ostringstream s;
    s.precision(17);
    s << "a " << a << " l " << l;
    return s.str();
}

void expect_same(const cloth_point& got, const cloth_point& want, const std::string& where)
{
    EXPECT_EQ(bits(got.r), bits(want.r)) << where;
    EXPECT_EQ(bits(got.t), bits(want.t)) << where;
    EXPECT_EQ(bits(got.x), bits(want.x)) << where;
    EXPECT_EQ(bits(got.y), bits(want.y)) << where;
}

// Arc lengths at which the tangent angle l^2/(2 a^2) is t, for a = 10.
double at_tangent(double t)
{
    return 10.0 * std::sqrt(2.0 * t);
}

// Stations of every kind the evaluation tells apart: 0 of either sign (the
// degenerate case), a tiny one whose tangent angle is no normal double, no
// term added (t/3 <= 1e-8), a few terms, the longest series (t just below
// 20), the continued fraction beyond 20, a term that overflows (t near 710),
// an infinite and a NaN station, negative stations.
std::vector<double> special_stations()
{
    return {0.0, -0.0, 1e-300, 1e-5, -1e-5, at_tangent(3e-8), at_tangent(0.01), at_tangent(0.5),
            at_tangent(2.0), at_tangent(19.999), at_tangent(20.0), -at_tangent(20.0),
            std::nextafter(at_tangent(20.0), inf), at_tangent(25.0), at_tangent(700.0),
            at_tangent(715.0), at_tangent(1e6), inf, -inf, nan, -at_tangent(5.0)};
}

// The routine with the global record is a layer over evaluate(): a field
// it works out on its own, or a step done in another order, shows here.
TEST(evaluate, same_bits_as_clothoid)
{
    for (const double a : {10.0, -10.0, 1e-3, 1e120, 1e-170}) {
        for (const double l : special_stations()) {
            const cloth_point p = clothoid::evaluate(a, l);
            const double r = clothoid::clothoid(a, l);
            const std::string where = show(a, l);
            EXPECT_EQ(bits(r), bits(p.r)) << where;
            expect_same({cloth.r, cloth.t, cloth.x, cloth.y}, p, where);
        }
    }
}

// The degenerate case: all four are 0, and clothoid() leaves the centre of
// curvature of the call before.
TEST(evaluate, degenerate_case_is_zero)
{
    clothoid::clothoid(100.0, 50.0);
    const double xm = cloth.xm;
    const double dr = cloth.dr;
    for (const auto& [a, l] : {std::pair{0.0, 50.0}, {100.0, 0.0}, {100.0, -0.0}, {-0.0, -3.0}}) {
        const cloth_point p = clothoid::evaluate(a, l);
        expect_same(p, {0.0, 0.0, 0.0, 0.0}, show(a, l));
        clothoid::clothoid(a, l);
        EXPECT_EQ(bits(cloth.xm), bits(xm));
        EXPECT_EQ(bits(cloth.dr), bits(dr));
    }
}

// Runs evaluate_lockstep over l in groups of n and holds each station to
// evaluate().
void expect_lockstep_same(double a, const std::vector<double>& l, int n)
{
    std::vector<cloth_point> out(l.size());
    for (std::size_t i = 0; i < l.size(); i += static_cast<std::size_t>(n)) {
        const int m = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), l.size() - i));
        clothoid::evaluate_lockstep(a, &l[i], &out[i], m);
    }
    for (std::size_t i = 0; i < l.size(); ++i) {
        expect_same(out[i], clothoid::evaluate(a, l[i]), show(a, l[i]) + " n " + std::to_string(n));
    }
}

// Each special station in every lane of a group, beside stations of other
// kinds: a lane that goes on adding after its own series has stopped, that
// takes a term of its neighbour's, or that reads past the n stations given,
// gives other bits.
TEST(lockstep, every_lane_count_same_bits_as_evaluate)
{
    const std::vector<double> special = special_stations();
    // 1e-170: a^2 below the normal doubles, the tangent angle from |l|/|a|.
    for (const double a : {10.0, -10.0, 0.0, 1e-170}) {
        for (int n = 1; n <= lockstep; ++n) {
            for (std::size_t shift = 0; shift < static_cast<std::size_t>(n); ++shift) {
                std::vector<double> l(shift, at_tangent(7.0));
                l.insert(l.end(), special.begin(), special.end());
                expect_lockstep_same(a, l, n);
            }
        }
    }
}

// Neighbouring stations as a run steps through them, and random stations
// whose series are of very different lengths, in groups of every size.
TEST(lockstep, runs_and_random_stations_same_bits_as_evaluate)
{
    std::vector<double> run;
    for (double l = 0.0; l < 63.245; l += 0.013) {
        run.push_back(l);
    }
    std::mt19937_64 gen(14);
    std::uniform_real_distribution<double> tangent(0.0, 30.0);
    std::uniform_real_distribution<double> decade(-3.0, 3.0);
    std::vector<double> scattered;
    for (int i = 0; i < 3000; ++i) {
        scattered.push_back(std::pow(10.0, decade(gen)) * std::sqrt(2.0 * tangent(gen)) * (i % 5 == 0 ? -1.0 : 1.0));
    }
    for (int n = 1; n <= lockstep; ++n) {
        expect_lockstep_same(10.0, run, n);
        expect_lockstep_same(1.0, scattered, n);
    }
}

// Each form of the lockstep series against the scalar series, lane by
// lane, whatever the machine's choice: evaluate_lockstep runs only one of
// them here.  Tangent angles of every length of series, a term that
// overflows, NaN, and lanes marked to take no term.
TEST(lockstep, every_series_form_same_bits_as_series_sums)
{
    using clothoid::series_forms;
    std::vector<double> angles = {0.0, 1e-300, 3e-8, 0.01, 0.5, 2.0, 7.0, 19.999, 20.0, 700.0, 715.0, inf, nan};
    std::mt19937_64 gen(8);
    std::uniform_real_distribution<double> tangent(0.0, 20.0);
    for (int i = 0; i < 4000; ++i) {
        angles.push_back(tangent(gen));
    }
    std::vector<void (*)(const double (&)[lockstep], const bool (&)[lockstep], double (&)[lockstep],
                         double (&)[lockstep])>
        forms = {series_forms::narrow};
    if (series_forms::wide_there()) {
        forms.push_back(series_forms::wide);
    }
    if (series_forms::widest_there()) {
        forms.push_back(series_forms::widest);
    }
    for (std::size_t i = 0; i + lockstep <= angles.size(); ++i) {
        double t[lockstep];
        bool skip[lockstep];
        for (int j = 0; j < lockstep; ++j) {
            t[j] = angles[(i + static_cast<std::size_t>(j) * 7) % angles.size()];
            skip[j] = (i + static_cast<std::size_t>(j)) % 11 == 0;
        }
        for (const auto form : forms) {
            double x[lockstep];
            double y[lockstep];
            form(t, skip, x, y);
            ASSERT_TRUE(series_lanes_match(t, skip, x, y));
        }
    }
}

// The reciprocals the series divides by where the registers fuse: hi the
// double nearest 1/d (the run-time division), and lo the double nearest
// (1 - hi d)/d, the rest 1 - hi d worked out in integers: hi = m 2^-p.
TEST(lockstep, reciprocals_are_the_nearest_doubles)
{
    for (int d = 1; d < clothoid::reciprocals; ++d) {
        const clothoid::reciprocal c = clothoid::reciprocal_table[static_cast<std::size_t>(d)];
        const double hi = 1.0 / d;
        int e = 0;
        const double f = std::frexp(hi, &e);  // hi = f 2^e, 1/2 <= f < 1
        const int p = 53 - e;
        const auto m = static_cast<std::int64_t>(std::ldexp(f, 53));
        const std::int64_t rest = (std::int64_t{1} << p) - m * d;
        ASSERT_EQ(bits(c.hi), bits(hi)) << d;
        ASSERT_EQ(bits(c.lo), bits(std::ldexp(static_cast<double>(rest), -p) / d)) << d;
    }
}

// The series' division of the wide and the widest form against the
// divider: random quotients of the size the series takes, and the hardest
// ones, whose x/d lies as near a midpoint between two doubles as a divisor
// d = 2^s d' (d' odd) lets it, 2^(G-1)/d' for doubles 2^G apart: x = M an
// integer of 53 bits with M 2^(1-s-G) = +-1 modulo d', and its multiples
// by powers of two.  Divisors past the reciprocals' table too, which
// divide.
TEST(lockstep, series_division_same_bits_as_the_divider)
{
    using clothoid::series_forms;
    std::vector<void (*)(const double (&)[lockstep], double, double (&)[lockstep])> forms;
    if (series_forms::wide_there()) {
        forms.push_back(series_forms::wide_quotients);
    }
    if (series_forms::widest_there()) {
        forms.push_back(series_forms::widest_quotients);
    }
    std::mt19937_64 gen(30);
    std::uniform_int_distribution<std::uint64_t> mantissa(std::uint64_t{1} << 52, (std::uint64_t{3} << 51));
    std::uniform_real_distribution<double> size(-22.0, 12.0);
    for (int d = 1; d < clothoid::reciprocals + 40; ++d) {
        int s = 0;
        int odd = d;
        for (; odd % 2 == 0; odd /= 2) {
            ++s;
        }
        double x[lockstep];
        for (int j = 0; j < lockstep; ++j) {
            std::uint64_t m = mantissa(gen);
            if (j % 2 == 0 && odd > 1) {
                const int g = std::ilogb(static_cast<double>(m) / d) - 52;
                std::uint64_t twos = 1;  // 2^(1-s-g) modulo d'
                for (int k = 0; k < 1 - s - g; ++k) {
                    twos = twos * 2 % static_cast<std::uint64_t>(odd);
                }
                const std::uint64_t want = j % 4 == 0 ? 1 : static_cast<std::uint64_t>(odd - 1);
                while (m % static_cast<std::uint64_t>(odd) * twos % static_cast<std::uint64_t>(odd) != want) {
                    ++m;
                }
            }
            const double sign = j % 3 == 0 ? -1.0 : 1.0;
            x[j] = j < 12 ? sign * std::ldexp(static_cast<double>(m), j * 5 - 120)
                          : sign * std::pow(10.0, size(gen));
        }
        for (const auto form : forms) {
            double q[lockstep];
            form(x, d, q);
            for (int j = 0; j < lockstep; ++j) {
                ASSERT_EQ(bits(q[j]), bits(x[j] / d)) << x[j] << " / " << d;
            }
        }
    }
}

// The set-up of the stations one lane at a time, setup_of's operations
// in its order (l/2 as l * 0.5, as the forms take it), and the lanes whose
// radius and tangent angle are normal: what every form's set-up gives.
int plain_setups(double a, const double (&l)[clothoid::lockstep], clothoid::setup_lanes& s)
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

// Each form's set-up of the stations against the plain lanes' (setup_of's
// operations one lane at a time): the same radius, tangent angle, root and
// scale, bit for bit, and the same lanes found normal, for parameters of
// the tool's range and for those whose radius or angle leaves the normal
// doubles.
TEST(lockstep, every_setup_form_same_bits_as_the_plain_lanes)
{
    using clothoid::series_forms;
    std::vector<int (*)(double, const double (&)[lockstep], clothoid::setup_lanes&)> forms = {
        series_forms::narrow_setups};
    if (series_forms::wide_there()) {
        forms.push_back(series_forms::wide_setups);
    }
    if (series_forms::widest_there()) {
        forms.push_back(series_forms::widest_setups);
    }
    std::mt19937_64 gen(28);
    std::uniform_real_distribution<double> length(-120.0, 120.0);
    const double edges[] = {1e-300, -1e-160, 1e300, 4.9e-324, inf, -inf, nan, 1e-5};
    for (int round = 0; round < 3000; ++round) {
        const double a = round % 7 == 6 ? edges[round % 8] : std::ldexp(1.0 + length(gen) / 240.0, round % 40 - 8);
        double l[lockstep];
        for (int j = 0; j < lockstep; ++j) {
            l[j] = (round + j) % 9 == 0 ? edges[(round + j) % 8] : length(gen);
        }
        clothoid::setup_lanes want;
        const int want_normal = plain_setups(a, l, want);
        for (const auto form : forms) {
            clothoid::setup_lanes got;
            ASSERT_EQ(form(a, l, got), want_normal) << show(a, l[0]);
            for (int j = 0; j < lockstep; ++j) {
                ASSERT_TRUE(same_or_nan(got.r[j], want.r[j]) && same_or_nan(got.t[j], want.t[j]) &&
                            same_or_nan(got.ul[j], want.ul[j]) && same_or_nan(got.scale[j], want.scale[j]))
                    << show(a, l[j]) << " lane " << j;
            }
        }
    }
}

// The AVX-512 forms of the sine's lanes and of the series on the edges of
// their paths, in every lane of a call and at every count of lanes (the
// random and stored cases run through them in trig_test.cpp and above,
// where the processor has them): the bits of sincos and of series_sums.
// The edges: the tiny arguments' bound 2^-27, pi/4 (the reduction left
// out), 2^20 (Cody-Waite's end), signed zeros, subnormals, infinities and
// NaN, the multiples of pi/2; for the series the threshold of a term, the
// series limit 20, a term that overflows.
TEST(lanes, widest_forms_on_boundary_values)
{
    if (!trig::lane_forms::widest_there()) {
        GTEST_SKIP() << "needs AVX-512F and DQ, in the processor and saved by the system";
    }
    const double quarter = 0x1.921fb54442d18p-1;
    std::vector<double> edges = {0x1p-27, std::nextafter(0x1p-27, 0.0), std::nextafter(0x1p-27, 1.0), quarter,
                                 std::nextafter(quarter, 0.0), std::nextafter(quarter, 1.0), 0x1p20,
                                 std::nextafter(0x1p20, 0.0), std::nextafter(0x1p20, 1e300), 0.0, -0.0, 4.9e-324,
                                 -2.2250738585072014e-308, inf, -inf, nan, 1e300, -1e22, 20.0, 3e-8};
    for (int k = 1; k <= 40; ++k) {
        edges.push_back(k * 0x1.921fb54442d18p0);
        edges.push_back(-std::nextafter(k * 0x1.921fb54442d18p0, 0.0));
    }
    const std::size_t m = edges.size();
    for (std::size_t i = 0; i < m; ++i) {
        double x[16];
        for (std::size_t j = 0; j < 16; ++j) {
            x[j] = edges[(i + j * 5) % m];
        }
        for (int n = 1; n <= 16; ++n) {
            double s[16];
            double c[16];
            trig::lane_forms::widest(x, s, c, n);
            for (int j = 0; j < n; ++j) {
                const trig::sin_cos want = trig::sincos(x[j]);
                ASSERT_TRUE(same_or_nan(s[j], want.s)) << x[j] << " of " << n;
                ASSERT_TRUE(same_or_nan(c[j], want.c)) << x[j] << " of " << n;
            }
        }
        double t[lockstep];
        bool skip[lockstep];
        for (int j = 0; j < lockstep; ++j) {
            const double e = std::fabs(edges[(i + static_cast<std::size_t>(j) * 3) % m]);
            t[j] = e > 21.0 ? e * 1e-300 : e;
            skip[j] = j % 5 == 4;
        }
        double sx[lockstep];
        double sy[lockstep];
        clothoid::series_forms::widest(t, skip, sx, sy);
        ASSERT_TRUE(series_lanes_match(t, skip, sx, sy));
    }
}

// Several threads evaluating at once get what one thread gets: a result
// kept in a shared record would be overwritten by another thread (and is
// a data race under ThreadSanitizer).
TEST(evaluate, threads_get_the_same_bits)
{
    std::vector<double> l;
    for (double s = 0.0; s < 63.0; s += 0.01) {
        l.push_back(s);
    }
    std::vector<cloth_point> want(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) {
        want[i] = clothoid::evaluate(10.0, l[i]);
    }
    constexpr int threads = 4;
    std::vector<std::vector<cloth_point>> got(threads, std::vector<cloth_point>(l.size()));
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k) {
        pool.emplace_back([&, k] {
            for (std::size_t i = 0; i + lockstep <= l.size(); i += lockstep) {
                if (k % 2 == 0) {
                    clothoid::evaluate_lockstep(10.0, &l[i], &got[k][i], lockstep);
                } else {
                    for (int j = 0; j < lockstep; ++j) {
                        got[k][i + j] = clothoid::evaluate(10.0, l[i + j]);
                    }
                }
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    const std::size_t whole = l.size() / lockstep * lockstep;
    for (int k = 0; k < threads; ++k) {
        for (std::size_t i = 0; i < whole; ++i) {
            expect_same(got[k][i], want[i], show(10.0, l[i]) + " thread " + std::to_string(k));
        }
    }
}

}  // namespace
