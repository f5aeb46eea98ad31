// The station loop places its points with placer, which works out once what
// the plain calls (clothoid, rec, lw_henkan twice) recompute for every
// station; both must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "clothoid/clothoid.h"
#include "points/place.h"
#include "tests/station_reference.h"

namespace {

using points::frame;
using points::point;

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

std::string show(const frame& f, double l)
{
    std::ostringstream s;
    s << "a " << f.a << " curve " << f.curve << " wid " << f.wid << " angle " << f.hp_angle << " l " << l;
    return s.str();
}

void expect_same(const frame& f, double l)
{
    const points::placer placing(f);
    const point slow = reference::plain_station(f, l);
    const point fast = placing.at(l);
    ASSERT_EQ(bits(fast.y), bits(slow.y)) << show(f, l);
    ASSERT_EQ(bits(fast.x), bits(slow.x)) << show(f, l);
}

const double pi = std::atan2(0.0, -1.0);

// Directions where a sine or cosine is 0 or 1 in exact arithmetic, and
// neither, of both signs; with both signs of A and of the width and the
// width 0.
TEST(placer, same_bits_as_plain_calls_in_special_frames)
{
    for (const double angle : {0.0, pi, -pi, pi / 2.0, -pi / 2.0, pi / 4.0, 3.0, -2.0, 100.0}) {
        for (const double curve : {1.0, -1.0}) {
            for (const double wid : {1000.0, -1000.0, 0.0, -3500.0, 1e-3}) {
                const frame f = {100.0, curve, wid, 2000.0, 1000.0, angle};
                for (double l = -100.0; l <= 100.0; l += 0.7) {
                    expect_same(f, l);
                }
                expect_same(f, 0.0);
                expect_same(f, -0.0);
            }
        }
    }
}

// A cached offset vector or cached sines and cosines that differ in the last
// bit from those the geometry routines take show as a point off by one bit.
TEST(placer, same_bits_as_plain_calls_in_random_frames)
{
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> angle(-8.0, 8.0);
    std::uniform_real_distribution<double> decade(-2.0, 3.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> tangent(0.0, 25.0);  // tangent angles of the series' range
    for (int i = 0; i < 2000; ++i) {
        const double a = std::pow(10.0, decade(gen));
        const double curve = unit(gen) < 0.0 ? -1.0 : 1.0;
        const double wid = 1000.0 * std::pow(10.0, decade(gen)) * (unit(gen) < 0.0 ? -1.0 : 1.0);
        const frame f = {a, curve, wid, 1e5 * unit(gen), 1e5 * unit(gen), angle(gen)};
        for (int j = 0; j < 50; ++j) {
            // l = a * sqrt(2 t), of either sign.
            const double l = a * std::sqrt(2.0 * tangent(gen)) * (unit(gen) < 0.0 ? -1.0 : 1.0);
            expect_same(f, l);
        }
    }
}

// The same bits, or NaN where a lost point is NaN.
void expect_same_point(const point& fast, const point& slow, const std::string& where)
{
    for (const auto& [f, s] : {std::pair{fast.y, slow.y}, std::pair{fast.x, slow.x}}) {
        if (std::isnan(s)) {
            ASSERT_TRUE(std::isnan(f)) << where;
        } else {
            ASSERT_EQ(bits(f), bits(s)) << where;
        }
    }
}

// The lockstep placing, whose lanes run through the series, the sines and
// the placing side by side, against one station at a time, in groups of
// every size and at every shift: a lane that takes its neighbour's value,
// or one past the stations given, shows as other bits.  Stations of every
// path: 0 of both signs, subnormal ones, a^2 below the normal doubles,
// the series, the far sums beyond it, and points lost to an overflow, an
// infinite or a NaN station.
TEST(placer, lockstep_same_bits_as_one_station_at_a_time)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<double> special = {0.0, -0.0, tiny, -tiny, 1e-310, 1e-170, 1e-10, 3.0, -7.5, 44.0, 63.245,
                                         100.0, 1e5, 1e154, -1e200, 1e300, inf, -inf, nan, 12.5, -0.5};
    std::mt19937_64 gen(28);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> scattered;  // stations of the series and the far sums, of both signs
    for (int i = 0; i < 400; ++i) {
        scattered.push_back(100.0 * std::sqrt(2.0 * 30.0 * std::fabs(unit(gen))) * (unit(gen) < 0.0 ? -1.0 : 1.0));
    }
    const std::vector<double>* const sets[] = {&special, &scattered};
    const frame frames[] = {{100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.3},
                            {100.0, -1.0, -3500.0, -1e5, 5e4, -2.0},
                            {10.0, 1.0, 0.0, 0.0, 0.0, frame::pi},
                            {1e-170, -1.0, 1e-3, 1.0, -1.0, 100.0},
                            {0.0, 1.0, 1000.0, 3.0, 4.0, 1.0}};
    for (const frame& f : frames) {
        const points::placer placing(f);
        for (const std::vector<double>* stations : sets) {
            for (int n = 1; n <= clothoid::lockstep; ++n) {
                for (int shift = 0; shift < n; ++shift) {
                    std::vector<double> l(static_cast<std::size_t>(shift), 5.0);
                    l.insert(l.end(), stations->begin(), stations->end());
                    std::vector<point> out(l.size());
                    for (std::size_t i = 0; i < l.size(); i += static_cast<std::size_t>(n)) {
                        const int m = static_cast<int>(std::min(static_cast<std::size_t>(n), l.size() - i));
                        placing.at(&l[i], &out[i], m);
                    }
                    for (std::size_t i = 0; i < l.size(); ++i) {
                        expect_same_point(out[i], placing.at(l[i]), show(f, l[i]) + " n " + std::to_string(n));
                    }
                }
            }
        }
    }
}

}  // namespace
