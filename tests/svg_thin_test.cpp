// The thinning of point lists (svg/thin.h) measured in the pixels of the
// finished picture against every point given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "svg/layout.h"
#include "svg/picture.h"
#include "svg/thin.h"
#include "svg_picture_of.h"
#include "by_name.h"

namespace {

// ---- thinning -------------------------------------------------------------

struct shape {
    const char* name;
    std::function<std::vector<svg::dot>(std::mt19937_64&)> points;
    std::size_t most;  // vertices and circles kept at most
    bool equal = false;
};

// The distance from p to the segment from a to b.
double off_segment(svg::dot p, svg::dot a, svg::dot b)
{
    const double dx = b.h - a.h, dy = b.v - a.v;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.h - a.h) * dx + (p.v - a.v) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.h - a.h - t * dx, p.v - a.v - t * dy);
}

class thins : public testing::TestWithParam<shape> {};

// Every point given lies within the tolerance of the line drawn from the
// vertex before it to the vertex after it, in the finished picture's
// pixels; its dot is drawn as a circle of its own, or it lies within the
// tolerance of a band whose points lie less than the band gap apart.  A
// line that ran past a point where the list turns back, or a scale taken
// before the points had all been read, would move a point off its line.
TEST_P(thins, within_a_tenth_of_a_pixel_of_every_point)
{
    std::mt19937_64 rng(17);
    const std::vector<svg::dot> given = GetParam().points(rng);
    const svg::picture pic = picture_of(given.front(), given.front(), given, GetParam().equal);
    const svg::point_list& l = pic.lists[0];
    const auto lay = svg::lay_out(pic);
    ASSERT_TRUE(lay.has_value());
    const auto px = [&](svg::dot d) { return svg::dot{lay->sx(d.h), lay->sy(d.v)}; };

    // The vertices are points given, in their order, the first and the last among them.
    ASSERT_GE(l.line.size(), 2u);
    std::vector<std::size_t> at;  // the index of each vertex among the points given
    std::size_t i = 0;
    for (const svg::vertex& v : l.line) {
        while (i < given.size() && !(given[i].h == v.at.h && given[i].v == v.at.v)) {
            ++i;
        }
        ASSERT_LT(i, given.size()) << "vertex " << at.size() << " is no point given, or out of order";
        at.push_back(i++);
    }
    EXPECT_EQ(at.front(), 0u);
    EXPECT_EQ(at.back(), given.size() - 1);

    // band[j]: the points j - 1 and j are in a band.
    std::vector<bool> band(given.size(), false);
    for (std::size_t k = 1; k < at.size(); ++k) {
        const svg::dot a = px(l.line[k - 1].at), b = px(l.line[k].at);
        for (std::size_t j = at[k - 1]; j <= at[k]; ++j) {
            ASSERT_LE(off_segment(px(given[j]), a, b), 0.1 + 1e-9) << "point " << j;
            if (j > at[k - 1] && l.line[k].band) {
                band[j] = true;
                const svg::dot p = px(given[j]), q = px(given[j - 1]);
                ASSERT_LT(std::hypot(p.h - q.h, p.v - q.v), 1.0 + 1e-9) << "points " << j - 1 << " and " << j;
            }
        }
    }
    // The points in no band have their circles, in order.
    std::size_t circle = 0;
    for (std::size_t j = 0; j < given.size(); ++j) {
        if (band[j] || (j + 1 < given.size() && band[j + 1])) {
            continue;
        }
        ASSERT_LT(circle, l.circles.size()) << "point " << j << " has no circle";
        EXPECT_TRUE(l.circles[circle].h == given[j].h && l.circles[circle].v == given[j].v) << "point " << j;
        ++circle;
    }
    EXPECT_EQ(circle, l.circles.size());
    // What the picture can show: a few hundred vertices and circles, or all of few points.
    // What the picture can show, not the points given.
    EXPECT_LE(l.line.size() + l.circles.size(), GetParam().most)
        << l.line.size() << " vertices, " << l.circles.size() << " circles of " << given.size() << " points";
}

std::vector<svg::dot> along(std::size_t n, const std::function<svg::dot(double)>& f)
{
    std::vector<svg::dot> out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(f(static_cast<double>(i) / static_cast<double>(n - 1)));
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    shapes, thins,
    testing::Values(
        // A spiral that winds five times, dense.
        shape{"spiral",
              [](std::mt19937_64&) {
                  return along(40000, [](double t) {
                      const double a = 10 * 3.14159 * t, r = 100 + 900 * t;
                      return svg::dot{r * std::cos(a), r * std::sin(a)};
                  });
              },
              4000},
        // A gentle curve, widened across: the pixels across are many
        // drawing units smaller than those upwards.
        shape{"widened_bend",
              [](std::mt19937_64&) {
                  return along(50000, [](double t) { return svg::dot{2000 + 3 * t * t * t, 2000 + 50000 * t}; });
              },
              4000},
        // Up a line and back down half of it: the line from the start to
        // the last point would pass every point and cut off the top.
        shape{"turns_back",
              [](std::mt19937_64&) {
                  return along(30000, [](double t) { return svg::dot{0, t < 2.0 / 3 ? 1500 * t : 2000 - 1500 * t}; });
              },
              1500, true},
        // A line with noise far below a pixel, then with noise of pixels.
        shape{"noise",
              [](std::mt19937_64& rng) {
                  std::uniform_real_distribution<double> jitter(-1, 1);
                  std::vector<svg::dot> out;
                  for (int i = 0; i < 30000; ++i) {
                      out.push_back({(i < 20000 ? 0.01 : 5.0) * jitter(rng), 0.05 * i});
                  }
                  return out;
              },
              15000, true},
        // Sparse points, then dense ones, then sparse again: bands begin
        // and end among circles.
        shape{"sparse_and_dense",
              [](std::mt19937_64&) {
                  std::vector<svg::dot> out;
                  for (int i = 0; i <= 3000; ++i) {
                      const double s = i < 1000 ? i * 10.0 : i < 2000 ? 10000 + (i - 1000) * 0.01 : 10010 + (i - 2000) * 10.0;
                      out.push_back({std::sin(s / 3000) * 3000, s});
                  }
                  return out;
              },
              2000},
        // A random walk of small steps, some of them far below a pixel.
        shape{"random_walk",
              [](std::mt19937_64& rng) {
                  std::normal_distribution<double> step(0, 1);
                  std::vector<svg::dot> out{{0, 0}};
                  for (int i = 0; i < 20000; ++i) {
                      const double size = i % 7 == 0 ? 1e-9 : 1.0;
                      out.push_back({out.back().h + size * step(rng), out.back().v + size * step(rng)});
                  }
                  return out;
              },
              40002},
        // Two points, and points spread less than a double can draw.
        shape{"two_points", [](std::mt19937_64&) { return std::vector<svg::dot>{{1, 2}, {3, 4}}; }, 4},
        shape{"no_spread", [](std::mt19937_64&) { return along(1000, [](double t) { return svg::dot{1e300, 1e300 * (1 + 1e-15 * t)}; }); }, 2}),
    by_name());

// Every point a vertex and a circle when asked.
TEST(thinner, keeps_every_point_when_asked)
{
    const std::vector<svg::dot> given = along(1000, [](double t) { return svg::dot{0, t}; });
    const svg::picture pic = picture_of(given.front(), given.front(), given, false, svg::every_point);
    const svg::point_list& l = pic.lists[0];
    EXPECT_EQ(l.line.size(), given.size());
    EXPECT_EQ(l.circles.size(), given.size());
}

// The scale taken while reading is never below the picture's: the points
// read later only widen the box.
TEST(max_scales, are_at_least_the_scale_of_any_picture_around_the_points)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const double size = std::pow(10.0, 8 * unit(rng));
        svg::picture pic;
        pic.equal = i % 3 == 0;
        pic.hp1 = {size * unit(rng), size * unit(rng)};
        pic.box = svg::bounds(pic.hp1);
        svg::bounds early = pic.box;
        const int n = 2 + i % 5;
        for (int k = 0; k < n; ++k) {
            // Some axes hardly spread at all, so that the picture widens them.
            const double across = k % 2 == 0 || i % 4 != 0 ? size : size * 1e-9;
            pic.box.add({pic.hp1.h + across * unit(rng), pic.hp1.v + size * unit(rng)});
            if (k == 0) {
                early = pic.box;
            }
        }
        const auto lay = svg::lay_out(pic);
        ASSERT_TRUE(lay.has_value());
        const svg::scales k = svg::max_scales(early, pic.equal);
        EXPECT_LE(lay->kh, k.h) << i;
        EXPECT_LE(lay->kv, k.v) << i;
    }
}

}  // namespace
