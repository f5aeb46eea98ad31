// End to end, the runs that complete (status 0): the built tool, run in a
// scratch directory; temp.txt compared byte for byte, with the exit status
// and both output streams.  Every run of a table ends within a second.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "skips.h"
#include "by_name.h"

namespace {

using e2e::args;
using e2e::crlf;
using e2e::lines;
using e2e::outcome;
using e2e::scratch;
using e2e::timed_run;
using e2e::with;

const std::string& ref = e2e::worked_ref;
const args& worked = e2e::worked_args;

// The worked example, A = 100 and A = -100, stations 0 to 50.
const lines& plus = e2e::worked_plus;
const lines& minus = e2e::worked_minus;
const std::string hp1 = "pt 1.000000e+003 2.000000e+003";  // the start point, hp1 itself

const std::string long_digits(100000, '0');
const std::string megabyte(1 << 20, 'x');

// ---- Runs that complete with exactly these lines.

struct completion {
    const char* name;
    std::string file;  // ref.txt
    args arg;          // all arguments after the program name
    lines expected;
};

std::ostream& operator<<(std::ostream& os, const completion& c)
{
    return os << c.name;
}

class completes : public testing::TestWithParam<completion> {};

TEST_P(completes, with_these_lines)
{
    const completion& c = GetParam();
    scratch s;
    s.put("ref.txt", c.file);
    e2e::expect_lines(timed_run(s, c.arg), c.expected);
}

// The worked example and what its arguments change.
INSTANTIATE_TEST_SUITE_P(
    worked, completes,
    testing::Values(
        completion{"worked_example", ref, worked, plus},
        completion{"negative_a_mirrors", ref, with(1, "-100"), minus},
        completion{"width_0_is_the_curve",
                   ref,
                   {"ref.txt", "100", "0", "10", "10", "0"},
                   {hp1, "pt 1.016667e+003 1.199998e+004"}},
        // A start point of hp1 itself, not moved by the width, before station L1.
        completion{"l1_not_0", ref, with(2, "20"), {hp1, plus[2], plus[3], plus[4], plus[5]}},
        completion{"negative_stations_give_their_magnitude",
                   ref,
                   {"ref.txt", "100", "-50", "-20", "10", "1"},
                   {hp1, plus[5], plus[4], plus[3], plus[2]}},
        completion{"l2_0_passes", ref, {"ref.txt", "100", "-20", "0", "10", "1"}, {hp1, plus[2], plus[1], plus[0]}},
        // A zero of either sign is no opposite sign (a test of the sign bit would refuse it).
        completion{"l2_minus_0_passes", ref, {"ref.txt", "100", "-20", "-0", "10", "1"},
                   {hp1, plus[2], plus[1], plus[0]}},
        completion{"multiple_of_pitch_writes_l2_once", ref, with(3, "20"), {plus[0], plus[1], plus[2]}},
        // Twelve stations: 0.9999999999999999 and then 1 itself, written alike.
        completion{"accumulated_stations",
                   ref,
                   {"ref.txt", "100", "0", "1", "0.1", "0"},
                   {hp1, "pt 1.000000e+003 2.100000e+003", "pt 1.000000e+003 2.200000e+003",
                    "pt 1.000000e+003 2.300000e+003", "pt 1.000001e+003 2.400000e+003",
                    "pt 1.000002e+003 2.500000e+003", "pt 1.000004e+003 2.600000e+003",
                    "pt 1.000006e+003 2.700000e+003", "pt 1.000009e+003 2.800000e+003",
                    "pt 1.000012e+003 2.900000e+003", "pt 1.000017e+003 3.000000e+003",
                    "pt 1.000017e+003 3.000000e+003"}},
        completion{"trailing_text_and_d_exponent",
                   "hp1 1d3 2000m\nhp2 1000 3E3\n",
                   {"ref.txt", "100m", "0", "5d1", "10", "1.0e0"},
                   plus},
        // More than six arguments: the rest is ignored.
        completion{"extra_arguments_ignored", ref, {"ref.txt", "100", "0", "50", "10", "1", "junk", "more"}, plus}),
    by_name());

// The start point at the origin, the initial tangent along the x axis.
const std::string origin = "hp1 0 0\nhp2 0 1\n";

const std::string comments = "* comment line\r\nhp2 300 150 extra\r\nxx 1 2\r\n\r\nhp1 200.25 100.5\r\n";

// The reference-point file: its lines, their records and odd bytes in them.
INSTANTIATE_TEST_SUITE_P(
    files, completes,
    testing::Values(
        completion{"comments_crlf_extra_tokens",
                   comments,
                   {"ref.txt", "60", "10", "40", "15", "-3.5"},
                   {"pt 2.002500e+002 1.005000e+002", "pt 7.666240e+003 7.660620e+003",
                    "pt 2.162087e+004 1.381571e+004", "pt 3.634040e+004 1.854981e+004"}},
        completion{"last_hp_lines_count_hp2_first",
                   "hp2 7 7\nhp1 9 9\nhp2 1000 3000\nhp1 1000 2000\n",
                   worked,
                   plus},
        // hp10, HP1, hp1: and a long first token are no keywords.
        completion{"near_keywords_ignored",
                   "hp1 1000 2000\nhp10 7 8\nHP1 7 8\nhp1: 7 8\nhp1hp1hp1hp1hp1hp1 7 8\n  \t hp2 1000 3000 \n",
                   worked,
                   plus},
        completion{"no_line_feed_at_end_and_1a_ends_file", "hp1 1000 2000\r\nhp2 1000 3000\x1ahp1 5 5\n", worked,
                   plus},
        // A token longer than the 19-character value buffer is accepted whole.
        completion{"long_value_token", "hp1 1000 0000000000000000000000000000000002000\nhp2 1000 3000\n", worked,
                   plus},
        // A line of more than 255 characters is taken in records: the second
        // record here is " hp2 1000 3000".
        completion{"long_line_in_records", "hp1 1000 2000\n" + std::string(255, 'x') + " hp2 1000 3000\n", worked,
                   plus},
        completion{"megabyte_line", megabyte + "\n" + ref, worked, plus},
        // 4112 records of 255 spaces, then "hp2 1000 3000" as a record of its own.
        completion{"megabyte_line_ending_in_a_record",
                   "hp1 1000 2000\n" + std::string(255 * 4112, ' ') + "hp2 1000 3000\n", worked, plus},
        completion{"nul_after_the_values", "hp1 1000 2000" + std::string(1, '\0') + " 9 9\nhp2 1000 3000\n", worked,
                   plus},
        // The record cuts the x value to 3e245: hp2 lies further along the same tangent.
        completion{"value_token_of_100000_cut_on_hp2", "hp1 1000 2000\nhp2 1000 3" + long_digits + "\n", worked,
                   plus}),
    by_name());

// The frame of the reference points.
INSTANTIATE_TEST_SUITE_P(
    frame, completes,
    testing::Values(
        completion{"coincident_reference_points",
                   "hp1 5 5\nhp2 5 5\n",
                   {"ref.txt", "100", "10", "30", "10", "0"},
                   {"pt 5.000000e+000 5.000000e+000", "pt 2.166664e+001 1.000498e+004",
                    "pt 1.383295e+002 2.000420e+004", "pt 4.549349e+002 2.999893e+004"}},
        // The first coordinate is 0 in exact arithmetic; pi and pi/2 leave a residue.
        completion{"direction_pi",
                   "hp1 0 0\nhp2 0 -10\n",
                   {"ref.txt", "-80", "0", "40", "20", "1"},
                   {"pt -1.000000e+003 -6.123234e-014", "pt -7.911930e+002 -2.002929e+004",
                    "pt 6.726098e+002 -4.006222e+004"}}),
    by_name());

// Values at the limits of a double.
INSTANTIATE_TEST_SUITE_P(
    range, completes,
    testing::Values(
        // A at the top of its range: the curve is the initial tangent itself.
        completion{"a_at_the_top_of_its_range",
                   ref,
                   with(1, "1e154"),
                   {"pt 2.000000e+003 2.000000e+003", "pt 2.000000e+003 1.200000e+004",
                    "pt 2.000000e+003 2.200000e+004", "pt 2.000000e+003 3.200000e+004",
                    "pt 2.000000e+003 4.200000e+004", "pt 2.000000e+003 5.200000e+004"}},
        // The points lie within 1e-147 of hp1, but the tangent angle grows to
        // 0.5 and turns the width with it.
        completion{"a_tiny",
                   ref,
                   {"ref.txt", "1e-150", "0", "1e-150", "5e-151", "1"},
                   {"pt 2.000000e+003 2.000000e+003", "pt 1.992198e+003 1.875325e+003",
                    "pt 1.877583e+003 1.520574e+003"}},
        completion{"l2_tiny", ref, with(3, "1e-300"), {plus[0], plus[0]}},
        // Neighbours are 2 apart at 1e16: a pitch just above 1 moves by 2.
        completion{"pitch_just_above_half_the_gap",
                   ref,
                   {"ref.txt", "1e16", "10000000000000000", "10000000000000004", "1.0000001", "0"},
                   {"pt 1.000000e+003 2.000000e+003", "pt 1.637140e+018 9.752877e+018",
                    "pt 1.637140e+018 9.752877e+018", "pt 1.637140e+018 9.752877e+018"}},
        completion{"width_near_the_top_of_the_range",
                   ref,
                   with(5, "1e305"),
                   {"pt 1.000000e+308 6.123234e+291", "pt 9.999875e+307 -4.999979e+305",
                    "pt 9.998000e+307 -1.999867e+306", "pt 9.989877e+307 -4.498481e+306",
                    "pt 9.968017e+307 -7.991469e+306", "pt 9.921977e+307 -1.246747e+307"}},
        completion{"width_near_the_bottom_of_the_range",
                   ref,
                   with(5, "-1e305"),
                   {"pt -1.000000e+308 -6.123234e+291", "pt -9.999875e+307 4.999979e+305",
                    "pt -9.998000e+307 1.999867e+306", "pt -9.989877e+307 4.498481e+306",
                    "pt -9.968017e+307 7.991469e+306", "pt -9.921977e+307 1.246747e+307"}},
        // Tiny arguments whose points once lost their digits with status 0,
        // from hp1 at the origin so that the tiny points show.  The digits
        // are those of the exact clothoid (mpmath, 60 digits).
        // A^2 = 1e-322 is subnormal, with two digits: the points were off by 1%.
        completion{"a_squared_subnormal", origin, {"ref.txt", "1e-161", "0", "2e-161", "1e-161", "0"},
                   {"pt 0.000000e+000 0.000000e+000", "pt 1.637140e-159 9.752877e-159",
                    "pt 9.976237e-159 1.335194e-158"}},
        // The tangent angle L^2/(2A^2) = 5e-601 underflows to 0: x came out 0.
        completion{"tangent_angle_underflows", origin, {"ref.txt", "1", "0", "1e-300", "1e-300", "0"},
                   {"pt 0.000000e+000 0.000000e+000", "pt 0.000000e+000 1.000000e-297"}},
        // A subnormal width (1e-317 drawing units) moves the point at the
        // origin by that much; the user texts once said it moved no point.
        completion{"width_subnormal_moves_a_point_at_the_origin", origin, {"ref.txt", "100", "0", "1", "1", "1e-320"},
                   {"pt 9.999889e-318 0.000000e+000", "pt 1.666667e-002 1.000000e+003"}},
        // A x L = 1e-325 rounds to 0: the station was taken for the start point.
        completion{"product_of_a_and_l_underflows", origin, {"ref.txt", "1e-160", "0", "1e-165", "1e-165", "0"},
                   {"pt 0.000000e+000 0.000000e+000", "pt 1.666667e-173 1.000000e-162"}}),
    by_name());

// ---- Runs that write the same file as plainer arguments.

struct same {
    const char* name;
    args arg;   // all arguments after the program name
    args like;  // the plainer ones
};

std::ostream& operator<<(std::ostream& os, const same& c)
{
    return os << c.name;
}

class reads_as : public testing::TestWithParam<same> {};

TEST_P(reads_as, the_plainer_arguments)
{
    const same& c = GetParam();
    scratch s1;
    scratch s2;
    s1.put("ref.txt", ref);
    s2.put("ref.txt", ref);
    const outcome o1 = timed_run(s1, c.arg);
    const outcome o2 = timed_run(s2, c.like);
    e2e::expect_same_file(o1, o2);
}

const args short_run = {"ref.txt", "100", "0", "1", "0.5", "1"};

// Arguments x that read as y, at position pos, the others those of base.
same reading(const char* name, std::size_t pos, const std::string& x, const std::string& y,
             const args& base = worked)
{
    return {name, with(pos, x, base), with(pos, y, base)};
}

INSTANTIATE_TEST_SUITE_P(
    a, reads_as,
    testing::Values(reading("a_space_12", 1, " 12", "12"), reading("a_1d3", 1, "1d3", "1000"),
                    reading("a_plus_point_5", 1, "+.5", "0.5", short_run), reading("a_1e", 1, "1e", "1", short_run),
                    same{"leading_space_and_plus",
                         {"ref.txt", " +100", "0", "30", "10", "+.5"},
                         {"ref.txt", "100", "0", "30", "10", "0.5"}}),
    by_name());

INSTANTIATE_TEST_SUITE_P(
    l1, reads_as,
    testing::Values(reading("l1_inf", 2, "inf", "0"), reading("l1_nan", 2, "nan", "0"),
                    reading("l1_0x10", 2, "0x10", "0"), reading("l1_empty", 2, "", "0"),
                    reading("l1_1e_minus_400", 2, "1e-400", "0"),
                    // L1 = -0 is 0: no start point.
                    reading("l1_minus_0", 2, "-0", "0"), reading("l1_plus_point_5", 2, "+.5", "0.5"),
                    reading("l1_1e", 2, "1e", "1"), reading("l1_space_12", 2, " 12", "12")),
    by_name());

INSTANTIATE_TEST_SUITE_P(
    l2, reads_as,
    testing::Values(reading("l2_space_12", 3, " 12", "12"), reading("l2_1d3", 3, "1d3", "1000"),
                    reading("l2_1e", 3, "1e", "1"),
                    // L2 reads as 0, and L1 x L2 = 0 passes.
                    reading("l2_0x10_after_negative_l1", 3, "0x10", "0", {"ref.txt", "100", "-5", "10", "1", "1"})),
    by_name());

const args pitch_run = {"ref.txt", "100", "0", "3", "10", "0"};

INSTANTIATE_TEST_SUITE_P(
    pitch, reads_as,
    testing::Values(reading("pitch_0_is_1", 4, "0", "1", pitch_run),
                    reading("negative_pitch_is_1", 4, "-5", "1", {"ref.txt", "100", "0", "2.5", "-5", "0"}),
                    reading("pitch_abc_is_1", 4, "abc", "1", pitch_run), reading("pitch_inf", 4, "inf", "1"),
                    reading("pitch_nan", 4, "nan", "1"), reading("pitch_0x10", 4, "0x10", "1"),
                    reading("pitch_empty", 4, "", "1"), reading("pitch_minus_0", 4, "-0", "1"),
                    reading("pitch_1e_minus_400", 4, "1e-400", "1"), reading("pitch_plus_point_5", 4, "+.5", "0.5"),
                    reading("pitch_1d1", 4, "1d1", "10"), reading("pitch_1e", 4, "1e", "1")),
    by_name());

const args width_run = {"ref.txt", "100", "0", "30", "10", "1"};

INSTANTIATE_TEST_SUITE_P(
    width, reads_as,
    testing::Values(reading("width_abc_is_0", 5, "abc", "0", width_run),
                    reading("width_12_5m_is_12_5", 5, "12.5m", "12.5", width_run),
                    // An underflowing number reads as 0, not as an error.
                    reading("width_1e_minus_400_is_0", 5, "1e-400", "0", width_run),
                    reading("width_inf", 5, "inf", "0"), reading("width_nan", 5, "nan", "0"),
                    reading("width_0x10", 5, "0x10", "0"), reading("width_empty", 5, "", "0"),
                    reading("width_minus_0", 5, "-0", "0"),
                    // A subnormal width, 1e-317 drawing units: no point of this run
                    // moves by it, its coordinates being far larger.
                    reading("width_subnormal", 5, "1e-320", "0"), reading("width_1e", 5, "1e", "1")),
    by_name());

// ---- Single runs.

// The lines of a point list, each required to end in CR LF.
lines crlf_lines(const std::string& text)
{
    lines out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line " << out.size() + 1 << " does not end in CR LF";
        if (end == std::string::npos) {
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(stations, counted_as_the_pitch_gives)
{
    struct count {
        args arg;
        std::size_t lines;
    };
    const count cases[] = {
        {{"100", "0", "10", "5", "1"}, 3},   // 0, 5, 10: L2 once
        {{"100", "0", "25", "10", "1"}, 4},  // 0, 10, 20, 25
        {{"100", "0", "5", "10", "1"}, 2},   // 0, 5
        {{"100", "0", "3", "0", "0"}, 4},    // 0, 1, 2, 3
        {{"100", "0", "2.5", "-5", "0"}, 4}, // 0, 1, 2, 2.5
    };
    for (const auto& c : cases) {
        scratch s;
        s.put("ref.txt", ref);
        args a = {"ref.txt"};
        a.insert(a.end(), c.arg.begin(), c.arg.end());
        const outcome o = s.run(a);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(crlf_lines(o.temp).size(), c.lines) << c.arg[2] << " " << c.arg[3];
    }
}

// Half a unit of the seventh significant digit of v, with a tiny slack for
// reading the numbers back.
double half_unit(double v)
{
    if (v == 0.0) {
        return 0.0;
    }
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 6.0) * (1.0 + 1e-9);
}

// The points compared with exact reference points (computed to 30 digits or
// more by tests/data/make_reference.py), each value to within half a unit of
// the seventh digit the tool writes.  Stations 70 to 100 lie at tangent
// angles 24.5 to 50, where the power series alone was off by up to 1800
// drawing units (at 90).
TEST(points, large_tangent_angles_within_half_a_unit_of_the_seventh_digit)
{
    scratch s;
    s.put("ref.txt", ref);
    const outcome o = s.run({"ref.txt", "10", "0", "100", "10", "1"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(o.has_temp);
    const lines got = crlf_lines(o.temp);
    const lines want = crlf_lines(e2e::slurp(e2e::utf8_path(CLOTHOID_TEST_DATA) / "a10_expected.txt"));
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i + 1 << ": " << got[i] << ", exact " << want[i]);
        std::istringstream g(got[i]);
        std::istringstream w(want[i]);
        std::string gk;
        std::string wk;
        double gy = 0.0;
        double gx = 0.0;
        double wy = 0.0;
        double wx = 0.0;
        g >> gk >> gy >> gx;
        w >> wk >> wy >> wx;
        ASSERT_FALSE(g.fail());
        ASSERT_FALSE(w.fail());
        EXPECT_EQ(gk, "pt");
        EXPECT_NEAR(gy, wy, half_unit(wy));
        EXPECT_NEAR(gx, wx, half_unit(wx));
    }
}

// Tangent angles up to 1250, where the terms of the power series would leave
// the range of a double: every point is finite and no farther from hp1 than
// the arc length.
TEST(points, large_tangent_angles_stay_on_the_curve)
{
    scratch s;
    s.put("ref.txt", ref);
    const outcome o = timed_run(s, {"ref.txt", "1", "0", "50", "1", "0"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    std::size_t n = 0;
    for (const std::string& line : crlf_lines(o.temp)) {
        double y = 0.0;
        double x = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "pt %lf %lf", &y, &x), 2) << line;
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << line;
        // Station n lies n length units along the curve from hp1.
        EXPECT_LE(std::hypot(x - 2000.0, y - 1000.0), 1000.0 * static_cast<double>(n) * (1 + 1e-6) + 1e-3) << line;
        ++n;
    }
    EXPECT_EQ(n, 51U);
}

// Two runs in one folder at once once left temp.txt a mix of both lists,
// with lines torn in the middle.  Each pair here starts together, and
// temp.txt must be the whole list of one of them.
TEST(temp, overlapping_runs_leave_one_whole_list)
{
    // 200001 lines (6.4 MB) each, for a tenth of a second or more.
    const args one = {"ref.txt", "100", "0", "100", "0.0005", "1"};
    const args two = {"ref.txt", "-100", "0", "100", "0.0005", "1"};
    scratch alone;
    alone.put("ref.txt", ref);
    const std::string list_one = alone.run(one).temp;
    const std::string list_two = alone.run(two).temp;
    ASSERT_GT(list_one.size(), 6000000U);
    ASSERT_GT(list_two.size(), 6000000U);
    ASSERT_NE(list_one, list_two);
    for (int i = 0; i < 5; ++i) {
        scratch s;
        s.put("ref.txt", ref);
        outcome o1;
        outcome o2;
        std::thread first([&] { o1 = s.run(one); });
        o2 = s.run(two);
        first.join();
        EXPECT_EQ(o1.status, 0) << o1.err;
        EXPECT_EQ(o2.status, 0) << o2.err;
        const std::string temp = e2e::slurp(s.dir() / "temp.txt");
        EXPECT_TRUE(temp == list_one || temp == list_two)
            << "pair " << i << ": temp.txt of " << temp.size() << " bytes is neither list";
    }
}

// ---- Runs that wait for a lock on their file that another run or program
// holds, and complete once it lets go.

struct held_case {
    const char* name;
    std::string temp;  // temp.txt before the run, held by the test
    bool exclusive;    // held as a writer holds it (else as a reader)
    args arg;
    // What the holder does while the run waits, before it lets go.
    std::function<void(const scratch&, e2e::holder&)> meanwhile;
    std::string imported;  // imported.txt afterwards ("": none)
    const char* windows_skip = skips::lock_of_the_test_under_wine;  // why the row cannot run on Windows
};

std::ostream& operator<<(std::ostream& os, const held_case& c)
{
    return os << c.name;
}

class waits_for : public testing::TestWithParam<held_case> {};

// The run says after a second that it waits, and once the holder lets go
// temp.txt is the run's complete list.  The holder acts only once the run
// has said so: the run has then opened the file and waits for the lock.
TEST_P(waits_for, the_holder_then_completes)
{
    const held_case& c = GetParam();
    if (skips::windows) {
        GTEST_SKIP() << c.windows_skip;
    }
    scratch s;
    s.put("ref.txt", ref);
    s.put("temp.txt", c.temp);
    e2e::holder held(s.dir() / "temp.txt", c.exclusive);
    e2e::running r = s.start(c.arg);
    const std::string note = "clothoid: waiting for temp.txt, which another run or program holds" +
                             e2e::holder_process() + "\n";
    const bool waits = r.wait_for_err(note, e2e::time_limit(std::chrono::seconds(5)));
    EXPECT_TRUE(waits) << "no note that the run waits";
    if (waits) {
        c.meanwhile(s, held);
    }
    held.release();
    const outcome o = r.finish();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, note);
    EXPECT_EQ(o.temp, crlf(plus));
    EXPECT_EQ(e2e::slurp(s.dir() / "imported.txt"), c.imported);
}

const std::string cut_ref = "hp1 1000 2000\nhp2 1000 30";  // the worked example's file, cut in its last value

INSTANTIATE_TEST_SUITE_P(
    temp, waits_for,
    testing::Values(
        // The run wrote into the file it opened before it waited: status 0
        // and no temp.txt at all.
        held_case{"removed", e2e::kept_temp, true, worked,
                  [](const scratch& s, e2e::holder&) { std::filesystem::remove(s.dir() / "temp.txt"); }, "",
                  skips::open_file_stays_put},
        // A CAD host that takes the finished list away: the run overwrote
        // imported.txt.
        held_case{"renamed", e2e::kept_temp, true, worked,
                  [](const scratch& s, e2e::holder&) {
                      std::filesystem::rename(s.dir() / "temp.txt", s.dir() / "imported.txt");
                  },
                  e2e::kept_temp, skips::open_file_stays_put},
        // Another file put in its place: the run wrote into the one taken
        // away, and the new temp.txt kept what it held.
        held_case{"replaced", e2e::kept_temp, true, worked,
                  [](const scratch& s, e2e::holder&) {
                      s.put("new.txt", "pt 9.000000e+000 9.000000e+000\r\n");
                      std::filesystem::rename(s.dir() / "new.txt", s.dir() / "temp.txt");
                  },
                  "", skips::open_file_stays_put},
        // temp.txt as the reference file while another run writes it, cut in
        // the middle of a value: the run once read "hp2 1000 30" and wrote
        // a wrong list with status 0.  It reads once the writer is done.
        held_case{"reference_file_being_written", cut_ref, true, with(0, "temp.txt"),
                  [](const scratch&, e2e::holder& h) { h.append("00\n"); }, ""},
        // A reader of temp.txt (another run reading it as its reference
        // file): the run must not empty it under the reader.
        held_case{"being_read", e2e::kept_temp, false, worked,
                  [](const scratch&, e2e::holder& h) { EXPECT_EQ(h.read(), e2e::kept_temp); }, ""}),
    by_name());

// A temp.txt removed or replaced while its holder keeps the old file
// locked: the run once waited on the old file for 20 s, said it was held
// and made no temp.txt.  It looks at the name while it waits, opens it
// again (makes it again when it is gone) and completes, the holder still
// holding the old file.
TEST(temp, removed_or_replaced_under_its_holder_is_opened_again)
{
    if (skips::windows) {
        GTEST_SKIP() << skips::open_file_stays_put;
    }
    for (const bool replaced : {false, true}) {
        scratch s;
        s.put("ref.txt", ref);
        s.put("temp.txt", e2e::kept_temp);
        e2e::holder held(s.dir() / "temp.txt", true);
        e2e::running r = s.start(worked);
        const std::string note = "clothoid: waiting for temp.txt, which another run or program holds" +
                                 e2e::holder_process() + "\n";
        ASSERT_TRUE(r.wait_for_err(note, e2e::time_limit(std::chrono::seconds(5)))) << "no note that the run waits";
        const auto moved = std::chrono::steady_clock::now();
        if (replaced) {
            s.put("new.txt", "pt 9.000000e+000 9.000000e+000\r\n");
            std::filesystem::rename(s.dir() / "new.txt", s.dir() / "temp.txt");
        } else {
            std::filesystem::remove(s.dir() / "temp.txt");
        }
        const outcome o = r.finish();
        const auto waited = std::chrono::steady_clock::now() - moved;
        EXPECT_EQ(o.status, 0) << (replaced ? "replaced: " : "removed: ") << o.err;
        EXPECT_EQ(o.err, note);
        EXPECT_EQ(o.temp, crlf(plus));
        EXPECT_LT(waited, e2e::time_limit(std::chrono::seconds(5))) << "the run waited on the old file";
        held.release();
    }
}

// ---- A reference-point file that is a FIFO, whose writer comes late.

#ifndef _WIN32
// Writes bytes into the FIFO p and closes it: after before_open it opens
// it, once a reader has it open (for at most limit), and before_write
// later it writes.  The reader waits in its open, then in its reading.
void feed_fifo(const std::filesystem::path& p, std::chrono::milliseconds before_open,
               std::chrono::milliseconds before_write, const std::string& bytes,
               std::chrono::steady_clock::duration limit)
{
    std::this_thread::sleep_for(before_open);
    const auto until = std::chrono::steady_clock::now() + limit;
    int fd = -1;
    while ((fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) {
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::this_thread::sleep_for(before_write);
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    EXPECT_EQ(n, static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}
#endif

struct fifo_case {
    const char* name;
    std::chrono::milliseconds before_open;   // the writer opens the FIFO this late
    std::chrono::milliseconds before_write;  // and writes this much later
};

std::ostream& operator<<(std::ostream& os, const fifo_case& c)
{
    return os << c.name;
}

class reference_fifo : public testing::TestWithParam<fifo_case> {};

// A FIFO that no program writes yet held the run for ever without a word.
// It says once after a second that it waits for the file to end, and
// completes with the list of the reference points written at last.
TEST_P(reference_fifo, noted_once_and_the_run_completes)
{
#ifdef _WIN32
    E2E_POSIX_ONLY("a FIFO (Windows has none in its file system)");
#else
    const fifo_case& c = GetParam();
    scratch s;
    ASSERT_EQ(::mkfifo((s.dir() / "ref.txt").c_str(), 0644), 0);
    // Under a wrapper (valgrind) the tool takes seconds to come to its
    // open: a writer that comes late comes that much later again, so that
    // the run still waits over a second in its open.
    const std::chrono::milliseconds start = e2e::wrapped() && c.before_open.count() > 0
                                                ? std::chrono::milliseconds(8000)
                                                : std::chrono::milliseconds(0);
    std::thread writer(feed_fifo, s.dir() / "ref.txt", c.before_open + start, c.before_write, ref,
                       e2e::time_limit(std::chrono::seconds(10)) + start);
    const outcome o = s.run(worked);
    writer.join();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "clothoid: waiting for ref.txt to end (it is a FIFO or a device)\n");
    EXPECT_EQ(o.temp, crlf(plus));
    EXPECT_GE(o.took, c.before_open + c.before_write) << "the run ended before the writer wrote";
    // The same file, as a regular file: no note.
    std::filesystem::remove(s.dir() / "ref.txt");
    s.put("ref.txt", ref);
    e2e::expect_lines(s.run(worked), plus);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    reference, reference_fifo,
    testing::Values(
        // The run waits in its open of the FIFO.
        fifo_case{"opened_late", std::chrono::milliseconds(1600), std::chrono::milliseconds(0)},
        // The run waits in its reading.
        fifo_case{"written_late", std::chrono::milliseconds(0), std::chrono::milliseconds(1600)}),
    by_name());

TEST(temp, reference_file_may_be_temp_txt)
{
    scratch s;
    s.put("temp.txt", ref);
    const outcome o = s.run(with(0, "temp.txt"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.temp, crlf(plus));
}

TEST(help, usage_and_version_on_standard_output)
{
    scratch s;
    for (const char* flag : {"-h", "--help"}) {
        const outcome o = s.run({flag});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.rfind("usage: clothoid REFFILE A L1 L2 PITCH WIDTH\n", 0), 0U) << o.out;
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(o.has_temp);
    }
    const outcome v = s.run({"--version"});
    EXPECT_EQ(v.status, 0);
    // The version, then one line on the copyright and the licence (the
    // manual page test holds it to LICENSE).
    EXPECT_EQ(v.out.rfind("clothoid " CLOTHOID_VERSION "\nCopyright ", 0), 0U) << v.out;
    EXPECT_NE(v.out.find(" the clothoid authors; released under the MIT License.\n"), std::string::npos) << v.out;
    EXPECT_EQ(v.out.find('\n', v.out.find('\n') + 1), v.out.size() - 1) << v.out;
}

// run() called in this process writes temp.txt of the folder it is given
// and prints on the streams it is given, and touches no temp.txt of the
// current directory (the fuzzer calls it so, on a scratch folder).
TEST(in_process, writes_the_folder_it_is_given_and_its_streams)
{
    const std::filesystem::path here = std::filesystem::current_path() / "temp.txt";
    const bool had = std::filesystem::exists(here);
    const std::string before = had ? e2e::slurp(here) : "";
    scratch s;
    s.put("ref.txt", ref);
    e2e::expect_lines(s.run_in_process(with(0, e2e::utf8(s.dir() / "ref.txt"))), plus);
    const outcome help = s.run_in_process({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: clothoid REFFILE A L1 L2 PITCH WIDTH\n", 0), 0U) << help.out;
    EXPECT_EQ(help.err, "");
    ASSERT_EQ(std::filesystem::exists(here), had);
    if (had) {
        EXPECT_EQ(e2e::slurp(here), before);
    }
}

}  // namespace
