// The station loop places its points with placer, which works out once what
// the plain calls (clothoid, rec, lw_henkan twice) recompute for every
// station; both must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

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

}  // namespace
