// The parts of clothoid-svg on their own: text made fit for XML, the SVG
// elements, tick steps and labels, and the layout of awkward pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "svg/draw.h"
#include "svg/layout.h"
#include "svg/text.h"
#include "svg/writer.h"
#include "svg_picture_of.h"
#include "by_name.h"

namespace {

// Feeds fixed inputs to the SVG code and checks what comes back: exact strings for escaped text,
// elements and tick labels, but only properties for a layout, whose pixel sizes are not pinned
// down here. A layout test builds a picture with picture_of, lays it out, and puts each tick label
// back through the layout's own scales, so that labels and positions have to agree. The same
// layout is then drawn into a writer and the text searched for numbers that are not finite. The
// tests share nothing but constants.
const std::string fffd = "\xEF\xBF\xBD";

// ---- text -----------------------------------------------------------------

struct text_case {
    const char* name;
    // A std::string and not a char pointer, because the nul case carries a zero byte in the middle
    // and needs its length given.
    std::string in;
    std::string out;
};

class xml_text_of : public testing::TestWithParam<text_case> {};

// Bytes that are not UTF-8 or characters XML forbids once made files that
// declared UTF-8 but were not well-formed.
TEST_P(xml_text_of, is_valid_utf8_and_xml)
{
    EXPECT_EQ(svg::xml_text(GetParam().in), GetParam().out);
}

// A sequence cut short gives one U+FFFD for the bytes that were good so far: E2 82 at the end
// gives one. Where the second byte can't follow the first, each byte gives its own: ED A0 80 gives
// three, F4 90 80 80 four. FFFE and FFFF are properly encoded, so their three bytes together give
// one. The control case splits its literal because "\x01b" would be read as a single hex escape.
INSTANTIATE_TEST_SUITE_P(
    cases, xml_text_of,
    testing::Values(text_case{"plain", "width 1", "width 1"},
                    text_case{"escaped", "A & B <\"x\">", "A &amp; B &lt;&quot;x&quot;&gt;"},
                    text_case{"multibyte_kept", "\xC3\x84 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
                              "\xC3\x84 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
                    text_case{"tab_lf_cr_kept", "a\tb\nc\rd", "a\tb\nc\rd"},
                    text_case{"stray_bytes", "\xFF\xFE", fffd + fffd},
                    text_case{"bad_continuation", "\xC3\x28", fffd + "("},
                    text_case{"latin1_name", "caf\xE9.txt", "caf" + fffd + ".txt"},
                    text_case{"control", std::string("a\x01" "b"), "a" + fffd + "b"},
                    text_case{"nul", std::string("a\0b", 3), "a" + fffd + "b"},
                    text_case{"overlong", "\xC0\xAF\xE0\x80\x80", fffd + fffd + fffd + fffd + fffd},
                    text_case{"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
                    text_case{"truncated_at_end", "x\xE2\x82", "x" + fffd},
                    text_case{"truncated_before_ascii", "\xF0\x9F\x98z", fffd + "z"},
                    text_case{"beyond_10ffff", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
                    text_case{"noncharacters_fffe_ffff", "\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd}),
    by_name());

TEST(writer, writes_elements_with_escaped_attributes_and_text)
{
    // With a null target the output is read back through text().
    svg::writer w(nullptr);
    w.open("g", {{"class", "a\"b"}});
    // The double nearest 1.005 lies just below it, so two decimals give 1.00 and not 1.01.
    w.element("text", {{"x", svg::num(1.005)}}, "x<y");
    w.element("circle", {{"r", "3"}});
    w.close("g");
    EXPECT_TRUE(w.finish());
    EXPECT_EQ(w.text(), "<g class=\"a&quot;b\">\n<text x=\"1.00\">x&lt;y</text>\n<circle r=\"3\"/>\n</g>\n");
}

// ---- ticks ----------------------------------------------------------------

TEST(round_step, is_the_next_round_number)
{
    // Each result is m times ten to the e, with m one of 1, 2 or 5, and is the first such number
    // not below raw: 90 goes to 1e2, 101 to 2e2, while 1.0 is round already and stays.
    const struct {
        double raw;
        int m, e;
    } cases[] = {{0.3, 5, -1}, {1.0, 1, 0}, {90.0, 1, 2}, {101.0, 2, 2}, {999.9999, 1, 3}, {3e-300, 5, -300},
                 {1.6e307, 2, 307}};
    for (const auto& c : cases) {
        const svg::round_number s = svg::round_step(c.raw);
        EXPECT_EQ(s.m, c.m) << c.raw;
        EXPECT_EQ(s.e, c.e) << c.raw;
        // The slack allows for rounding when the value is computed from m and e.
        EXPECT_GE(s.value, c.raw * (1 - 1e-12)) << c.raw;
    }
}

// Labels once had six significant digits whatever the step, so that
// neighbouring ticks near 654321 read alike.
TEST(tick_label, has_the_digits_of_its_step)
{
    // A tick stands at n * m * 10^e: 1308647 steps of 5e-1 are 654323.5. The next tick keeps its
    // decimal, 654324.0, because the step has one. In exponent form the digits also reach down to
    // the step: 5 steps of 2e-300 are 1.0e-299.
    const struct {
        std::int64_t n;
        int m, e;
        const char* label;
    } cases[] = {{0, 1, 0, "0"},
                 {3, 2, 3, "6000"},
                 {-1, 5, -1, "-0.5"},
                 {1308647, 5, -1, "654323.5"},
                 {1308648, 5, -1, "654324.0"},
                 {0, 5, -1, "0.0"},
                 {1, 1, -3, "0.001"},
                 {-7, 2, -6, "-0.000014"},
                 {1000000000000, 1, 288, "1.000000000000e300"},
                 {1000000000001, 1, 288, "1.000000000001e300"},
                 {5, 2, -300, "1.0e-299"},
                 {-3, 1, 20, "-3e20"},
                 {0, 1, -20, "0"}};
    for (const auto& c : cases) {
        // The step's last member is passed as 0.0, so the expected label can come only from n, m
        // and e.
        EXPECT_EQ(svg::tick_label(c.n, {c.m, c.e, 0.0}), c.label) << c.n << " " << c.m << "e" << c.e;
    }
}

// ---- layout ---------------------------------------------------------------

struct layout_case {
    const char* name;
    svg::dot hp1, hp2;
    std::vector<svg::dot> dots;
    bool equal;
};

// Ticks lie inside the frame, in order, at least a pixel apart, each label
// distinct from its neighbour and naming the value at its position.
void expect_ticks(const svg::layout& lay, bool across)
{
    // Both lists run by growing pixel position, so the upward axis is checked from the top edge of
    // the frame down.
    const auto& ticks = across ? lay.hticks : lay.vticks;
    const double lo = across ? lay.left : lay.top;
    const double hi = across ? lay.left + lay.pw : lay.top + lay.ph;
    const char* axis = across ? "across" : "upwards";
    EXPECT_FALSE(ticks.empty()) << axis;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const svg::tick& t = ticks[i];
        EXPECT_TRUE(std::isfinite(t.at)) << axis;
        EXPECT_GE(t.at, lo - 1e-6) << axis << " " << t.label;
        EXPECT_LE(t.at, hi + 1e-6) << axis << " " << t.label;
        // Reading the label back catches one rounded too far: its value would land away from the
        // tick's own position.
        const double value = std::strtod(t.label.c_str(), nullptr);
        EXPECT_NEAR(across ? lay.sx(value) : lay.sy(value), t.at, 0.01) << axis << " " << t.label;
        if (i > 0) {
            EXPECT_NE(t.label, ticks[i - 1].label) << axis;
            // The difference is signed, so ticks out of order fail here as well as ticks too
            // close.
            EXPECT_GT(t.at - ticks[i - 1].at, 1.0) << axis << " " << t.label;
        }
    }
}

class lays_out : public testing::TestWithParam<layout_case> {};

// Spreads too small for a scale once gave width="inf" and points="-nan,...",
// and a spread of one last-bit step forty identical tick labels.
TEST_P(lays_out, with_finite_numbers_and_truthful_distinct_ticks)
{
    const layout_case& c = GetParam();
    const svg::picture pic = picture_of(c.hp1, c.hp2, c.dots, c.equal);
    const auto lay = svg::lay_out(pic);
    // Must end the test on failure, since everything below dereferences lay.
    ASSERT_TRUE(lay.has_value());
    for (const double v : {lay->kh, lay->kv, lay->pw, lay->ph, lay->width, lay->height, lay->th, lay->tv,
                           lay->sx(pic.hp1.h), lay->sy(pic.hp1.v)}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // A scale of zero is finite and passes the loop above, yet would draw all points on one spot.
    EXPECT_GT(lay->kh, 0.0);
    EXPECT_GT(lay->kv, 0.0);
    // The direction must have length 1 even in the cases where hp1 and hp2 coincide.
    EXPECT_NEAR(std::hypot(lay->th, lay->tv), 1.0, 1e-12);
    EXPECT_LT(lay->width, 2000.0);
    EXPECT_LT(lay->height, 2000.0);
    // No slack here, unlike for the ticks: a dot on the edge of the box may not fall outside the
    // frame even by rounding.
    for (const svg::dot& d : GetParam().dots) {
        EXPECT_GE(lay->sx(d.h), lay->left);
        EXPECT_LE(lay->sx(d.h), lay->left + lay->pw);
        EXPECT_GE(lay->sy(d.v), lay->top);
        EXPECT_LE(lay->sy(d.v), lay->top + lay->ph);
    }
    expect_ticks(*lay, true);
    expect_ticks(*lay, false);

    // Drawing may compute numbers beyond the fields checked above; one that is not finite would be
    // printed as inf or nan.
    svg::writer w(nullptr);
    svg::draw(pic, *lay, w);
    EXPECT_EQ(w.text().find("inf"), std::string::npos);
    EXPECT_EQ(w.text().find("nan"), std::string::npos);
}

constexpr double big = std::numeric_limits<double>::max();

// Several rows break plain arithmetic. In subnormal_spread, any whole number of pixels divided by
// 5e-324 overflows. In widest_spread the dots and hp1 span 2 * big / 2.2, about 0.91 of the
// largest double, but hp2.h - hp1.h overflows. In ratio_beyond_double the position is 1e400 times
// the spread.
INSTANTIATE_TEST_SUITE_P(
    cases, lays_out,
    testing::Values(
        layout_case{"worked_example", {1000, 2000}, {1000, 3000}, {{2000, 2000}, {4073.207, 51797.26}}, false},
        layout_case{"worked_example_equal", {1000, 2000}, {1000, 3000}, {{2000, 2000}, {4073.207, 51797.26}}, true},
        layout_case{"tiny_spread", {0, 0}, {0, 0}, {{0, 0}, {1e-306, 1e-306}}, false},
        layout_case{"subnormal_spread", {0, 0}, {5e-324, 0}, {{0, 0}, {5e-324, -5e-324}}, false},
        layout_case{"one_last_bit_step", {1e300, 0}, {1e300, 1}, {{1e300, 0}, {1.0000000000000001e300, 0}}, false},
        layout_case{"one_point", {1000, 2000}, {1000, 2000}, {{1000, 2000}}, false},
        layout_case{"one_point_far_out", {-1e300, 1e300}, {0, 0}, {{-1e300, 1e300}}, false},
        layout_case{"near_654321", {123456, 654321}, {123456, 664321}, {{123456.2, 654321}, {123456.2, 654324}}, false},
        layout_case{"along_one_axis", {0, 0}, {0, 1}, {{0, 0}, {0, 50}}, true},
        layout_case{"widest_spread", {-big / 2.2, 0}, {big, -big}, {{big / 2.2, 1}}, false},
        layout_case{"ratio_beyond_double", {1e300, 0}, {1e300, 1}, {{1e300, 0}, {1e300, 1e-100}}, false},
        layout_case{"narrow_and_tiny", {0, 0}, {1, 1}, {{0, 0}, {1e-90, 1e-100}}, false}),
    by_name());

// Spreads that overflow, or whose frame does, are refused rather than drawn
// with a scale of zero.
TEST(lay_out, refuses_a_frame_beyond_double_range)
{
    // The origin, as hp1, is in each box. The first spread, 2e308, overflows by itself; the other
    // two are exactly the largest double, still finite, so they're refused only because the frame
    // needs more than the spread.
    const std::vector<svg::dot> cases[] = {{{-1e308, 0}, {1e308, 0}}, {{0, -big}, {0, 0}}, {{big, 0}, {0, 0}}};
    for (const auto& dots : cases) {
        EXPECT_FALSE(svg::lay_out(picture_of({0, 0}, {1, 1}, dots, false)).has_value())
            << dots[0].h << " " << dots[0].v;
    }
}

}  // namespace
