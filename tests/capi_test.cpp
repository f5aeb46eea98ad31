// The C interface (clothoid_c.h, the shared library) against the tool: the
// same points, formatted by the line function, give the tool's temp.txt
// byte for byte; the same refusals, in the same order, with the same
// texts; the number of points is the number of lines.
#include <gtest/gtest.h>

#include <clothoid_c.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "by_name.h"
#include "clothoid/clothoid.h"
#include "e2e.h"
#include "geometry/plane.h"
#include "io/number.h"

namespace {

using e2e::args;
using e2e::scratch;

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// The five numbers of a command line as the tool reads them.
std::array<double, 5> numbers(const args& a)
{
    std::array<double, 5> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = io::to_number(a[i + 1]).value;
    }
    return v;
}

// The reference-point files of the cases.
const char* const files[][2] = {
    {"ref.txt", "hp1 1000 2000\nhp2 1000 3000\n"},
    {"crlf.txt", "* comment line\r\nhp2 300 150 extra\r\nxx 1 2\r\n\r\nhp1 200.25 100.5\r\n"},
    {"west.txt", "hp1 0 0\nhp2 0 -10\n"},
    {"far.txt", "hp1 5e307 0\nhp2 5e307 1\n"},
    {"odd.txt", "hp1 -12.5 3.25e4\nhp2 7e3 -1e2\n"},
    {"none.txt", "hp2 1 2\n"},
    {"one.txt", "hp1 1\nhp2 1 2\n"},
    {"huge.txt", "hp1 1e400 0\nhp2 1 2\n"},
    {"apart.txt", "hp1 -1.7e308 0\nhp2 1.7e308 0\n"},
};

void put_files(const scratch& s)
{
    for (const auto& f : files) {
        s.put(f[0], f[1]);
    }
}

// What the C interface gives for a run: its temp.txt made with the line
// function from points taken in pieces of the given size, its statuses and
// texts, and its count.
struct c_run {
    int start = -1;
    std::string start_text;
    std::string temp;
    int status = -1;
    std::string status_text;
    double count = -1;
};

c_run through_c(const scratch& s, const args& a, std::size_t piece)
{
    c_run r;
    const std::string path = e2e::utf8(s.dir() / e2e::utf8_path(a[0]));
    const std::array<double, 5> v = numbers(a);
    clothoid_cursor c;
    char text[CLOTHOID_TEXT_SIZE];
    r.start = clothoid_start_file(&c, path.c_str(), v[0], v[1], v[2], v[3], v[4], text, sizeof text);
    r.start_text = text;
    r.count = clothoid_count(&c);
    std::vector<double> yx(2 * piece);
    char line[CLOTHOID_LINE_SIZE];
    for (std::size_t n; (n = clothoid_next(&c, yx.data(), piece)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            r.temp.append(line, clothoid_line(yx[2 * i], yx[2 * i + 1], line, sizeof line));
        }
    }
    r.status = clothoid_status(&c, text, sizeof text);
    r.status_text = text;
    return r;
}

std::size_t lines_of(const std::string& temp)
{
    return static_cast<std::size_t>(std::count(temp.begin(), temp.end(), '\n'));
}

struct run_case {
    const char* name;
    args arg;
};

class same_points : public testing::TestWithParam<run_case> {};

// The tool's temp.txt, byte for byte, for every size of the pieces the
// points are taken in; the count is the lines' number.
TEST_P(same_points, as_the_tools_temp_txt)
{
    const run_case& r = GetParam();
    scratch s;
    put_files(s);
    const e2e::outcome tool = s.run(r.arg);
    ASSERT_TRUE(tool.has_temp) << tool.err;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{17},
                                    std::size_t{1000}, std::size_t{100000}}) {
        const c_run c = through_c(s, r.arg, piece);
        ASSERT_EQ(c.start, CLOTHOID_OK) << c.start_text;
        EXPECT_EQ(c.start_text, "");
        ASSERT_TRUE(c.temp == tool.temp) << "pieces of " << piece << ": " << c.temp.size() << " bytes, the tool "
                                         << tool.temp.size();
        EXPECT_EQ(c.count, static_cast<double>(lines_of(tool.temp)));
        if (tool.status == 0) {
            EXPECT_EQ(c.status, CLOTHOID_OK);
            EXPECT_EQ(c.status_text, "");
        } else {
            // A point lost on the way: the tool's message up to its words
            // about temp.txt.
            EXPECT_EQ(tool.status, 2);
            EXPECT_EQ(c.status, CLOTHOID_INCOMPLETE);
            EXPECT_EQ(tool.err.rfind("clothoid: " + c.status_text + "; temp.txt holds the ", 0), 0U)
                << tool.err << " / " << c.status_text;
        }
    }
}

// A cursor moved on by clothoid_skip goes on as after clothoid_next: each
// piece is given by a copy taken before the skip, and the pieces together
// are the tool's temp.txt; the skip stops where the run ends or loses its
// point, as clothoid_next stops.
TEST_P(same_points, in_pieces_skipped_and_given_by_copies)
{
    const run_case& r = GetParam();
    scratch s;
    put_files(s);
    const e2e::outcome tool = s.run(r.arg);
    ASSERT_TRUE(tool.has_temp) << tool.err;
    const std::string path = e2e::utf8(s.dir() / e2e::utf8_path(r.arg[0]));
    const std::array<double, 5> v = numbers(r.arg);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{17},
                                    std::size_t{2001}}) {
        clothoid_cursor c;
        ASSERT_EQ(clothoid_start_file(&c, path.c_str(), v[0], v[1], v[2], v[3], v[4], nullptr, 0), CLOTHOID_OK);
        std::string temp;
        std::vector<double> yx(2 * piece);
        char line[CLOTHOID_LINE_SIZE];
        for (std::size_t k = 1; k > 0;) {
            clothoid_cursor copy = c;
            k = clothoid_skip(&c, piece);
            ASSERT_EQ(clothoid_next(&copy, yx.data(), piece), k) << "pieces of " << piece;
            for (std::size_t i = 0; i < k; ++i) {
                temp.append(line, clothoid_line(yx[2 * i], yx[2 * i + 1], line, sizeof line));
            }
            ASSERT_EQ(clothoid_status(&c, nullptr, 0), clothoid_status(&copy, nullptr, 0));
        }
        ASSERT_TRUE(temp == tool.temp) << "pieces of " << piece << ": " << temp.size() << " bytes, the tool "
                                       << tool.temp.size();
        EXPECT_EQ(clothoid_status(&c, nullptr, 0), tool.status == 0 ? CLOTHOID_OK : CLOTHOID_INCOMPLETE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    capi, same_points,
    testing::Values(
        run_case{"worked", {"ref.txt", "100", "0", "50", "10", "1"}},
        run_case{"worked_a_negative", {"ref.txt", "-100", "0", "50", "10", "1"}},
        run_case{"width_negative_l1_not_0", {"ref.txt", "-100", "20", "50", "10", "-2.5"}},
        run_case{"negative_stations", {"ref.txt", "100", "-50", "-20", "10", "1"}},
        run_case{"crlf_comments", {"crlf.txt", "60", "10", "40", "15", "-3.5"}},
        run_case{"direction_pi", {"west.txt", "-80", "0", "40", "20", "1"}},
        run_case{"pitch_accumulated", {"ref.txt", "100", "0", "1", "0.1", "0"}},
        run_case{"pitch_0", {"ref.txt", "100", "0", "3", "0", "0"}},
        // Around the lockstep (16) and the tool's chunks (2000) and threads
        // (20000 stations).
        run_case{"stations_17", {"odd.txt", "-37", "0", "16", "1", "-3"}},
        run_case{"stations_2001", {"ref.txt", "100", "5", "2004", "1", "1"}},
        run_case{"stations_20001", {"odd.txt", "-37", "0", "20000", "1", "-3"}},
        run_case{"stations_40002", {"ref.txt", "100", "1", "40001.5", "1", "1"}},
        run_case{"tangent_angles_to_1e300", {"ref.txt", "1", "1e10", "1.4e150", "1e149", "1"}},
        run_case{"tangent_angles_to_20_fine", {"ref.txt", "10", "0", "63.245", "0.001", "1"}},
        run_case{"point_lost_on_the_way", {"far.txt", "1", "2.5066", "4.3416", "0.1", "1.5e305"}},
        run_case{"point_lost_on_the_way_later", {"far.txt", "1", "2.5066", "4.3416", "0.0001", "1.5e305"}}),
    by_name());

class same_refusal : public testing::TestWithParam<run_case> {};

// The tool's status and message, for the checks in their order: where the
// tool says nothing, the interface says what it refused.
TEST_P(same_refusal, as_the_tools)
{
    const run_case& r = GetParam();
    scratch s;
    put_files(s);
    const e2e::outcome tool = s.run(r.arg);
    const c_run c = through_c(s, r.arg, 100);
    ASSERT_EQ(tool.status, 1) << tool.err;
    EXPECT_NE(c.start, CLOTHOID_OK);
    if (tool.out.rfind("cannot open : ", 0) == 0) {
        EXPECT_EQ(c.start, CLOTHOID_CANNOT_OPEN);
    } else {
        EXPECT_EQ(c.start, CLOTHOID_REFUSED);
    }
    if (tool.err.empty()) {
        EXPECT_NE(c.start_text, "");
    } else {
        // The message without its "clothoid: " and line end; the name of
        // the file is the path the interface was given.
        std::string want = tool.err.substr(10, tool.err.size() - 11);
        const std::string path = e2e::utf8(s.dir() / e2e::utf8_path(r.arg[0]));
        if (want.rfind(r.arg[0], 0) == 0) {
            want = path + want.substr(r.arg[0].size());
        } else if (want.rfind("cannot open " + r.arg[0], 0) == 0) {
            want = "cannot open " + path + want.substr(12 + r.arg[0].size());
        }
        EXPECT_EQ(c.start_text, want);
    }
    EXPECT_EQ(c.temp, "");
    EXPECT_EQ(c.count, 0.0);
    EXPECT_EQ(c.status, CLOTHOID_REFUSED);
}

// Numbers in their shortest forms, as the interface shows the doubles it
// is given.
INSTANTIATE_TEST_SUITE_P(
    capi, same_refusal,
    testing::Values(
        run_case{"a_0", {"ref.txt", "0", "0", "50", "10", "1"}},
        run_case{"a_0_before_a_missing_file", {"missing.txt", "0", "0", "50", "10", "1"}},
        run_case{"l_either_side", {"ref.txt", "100", "-10", "10", "10", "1"}},
        run_case{"l1_not_below_l2", {"ref.txt", "100", "60", "50", "10", "1"}},
        run_case{"pitch_too_small", {"ref.txt", "100", "0", "1e+300", "1e-300", "1"}},
        run_case{"pitch_before_the_file", {"missing.txt", "100", "0", "1e+300", "1e-300", "1"}},
        run_case{"width_beyond", {"ref.txt", "100", "0", "50", "10", "1e+306"}},
        run_case{"a_square_beyond", {"ref.txt", "1e+200", "0", "50", "10", "1"}},
        run_case{"a_square_0", {"ref.txt", "1e-170", "0", "50", "10", "1"}},
        run_case{"missing_file", {"missing.txt", "100", "0", "50", "10", "1"}},
        run_case{"no_hp1", {"none.txt", "100", "0", "50", "10", "1"}},
        run_case{"hp1_one_value", {"one.txt", "100", "0", "50", "10", "1"}},
        run_case{"hp1_value_beyond", {"huge.txt", "100", "0", "50", "10", "1"}},
        run_case{"points_too_far_apart", {"apart.txt", "100", "0", "50", "10", "1"}},
        run_case{"point_of_l2_beyond", {"ref.txt", "1e-150", "0", "1e+10", "1e+09", "1"}}),
    by_name());

const clothoid_reference worked = {1000.0, 2000.0, 1000.0, 3000.0};

// The values the tool cannot be given: no finite number, each refused in
// the order of the arguments, then the reference points.
TEST(capi, values_that_are_no_finite_number)
{
    struct row {
        std::array<double, 5> v;
        clothoid_reference ref;
        const char* text;
    };
    const double inf = INFINITY;
    const double nan = NAN;
    const row rows[] = {
        {{inf, 0, 50, 10, 1}, worked, "A inf is beyond the range of a double"},
        {{-inf, nan, 50, 10, 1}, worked, "A -inf is beyond the range of a double"},
        {{100, nan, 50, 10, 1}, worked, "L1 nan is not a number"},
        {{100, 0, inf, 10, 1}, worked, "L2 inf is beyond the range of a double"},
        {{100, 0, 50, nan, inf}, worked, "pitch nan is not a number"},
        {{100, 0, 50, 10, -inf}, worked, "width -inf is beyond the range of a double"},
        {{0, 0, 50, 10, 1}, {inf, 0, 0, 0}, "A is 0"},
        {{100, 0, 50, 10, 1}, {1000, nan, 0, 0}, "the \"hp1\" value nan is not a number"},
        {{100, 0, 50, 10, 1}, {1000, 0, 0, -inf}, "the \"hp2\" value -inf is beyond the range of a double"},
        {{100, 0, 50, 10, 1}, {-1.7e308, 0, 1.7e308, 0},
         "the \"hp1\" and \"hp2\" points are too far apart for a double"},
    };
    for (const row& r : rows) {
        clothoid_cursor c;
        char text[CLOTHOID_TEXT_SIZE];
        EXPECT_EQ(clothoid_start(&c, &r.ref, r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], text, sizeof text),
                  CLOTHOID_REFUSED);
        EXPECT_STREQ(text, r.text);
        double yx[2];
        EXPECT_EQ(clothoid_next(&c, yx, 1), 0U);
    }
}

// The points given as numbers, read from a file and parsed from its bytes
// start the same run.
TEST(capi, reference_points_given_read_or_parsed)
{
    scratch s;
    put_files(s);
    const std::string path = e2e::utf8(s.dir() / "crlf.txt");
    clothoid_reference read{};
    clothoid_reference parsed{};
    char text[CLOTHOID_TEXT_SIZE];
    ASSERT_EQ(clothoid_read_reference(path.c_str(), &read, text, sizeof text), CLOTHOID_OK) << text;
    const std::string bytes = files[1][1];
    ASSERT_EQ(clothoid_parse_reference(bytes.data(), bytes.size(), "crlf.txt", &parsed, text, sizeof text),
              CLOTHOID_OK);
    EXPECT_EQ(read.hp1y, 200.25);
    EXPECT_EQ(read.hp1x, 100.5);
    EXPECT_EQ(read.hp2y, 300.0);
    EXPECT_EQ(read.hp2x, 150.0);
    EXPECT_EQ(std::memcmp(&read, &parsed, sizeof read), 0);

    clothoid_cursor a;
    clothoid_cursor b;
    ASSERT_EQ(clothoid_start(&a, &read, 60, 10, 40, 15, -3.5, nullptr, 0), CLOTHOID_OK);
    ASSERT_EQ(clothoid_start_file(&b, path.c_str(), 60, 10, 40, 15, -3.5, nullptr, 0), CLOTHOID_OK);
    double pa[10];
    double pb[10];
    ASSERT_EQ(clothoid_next(&a, pa, 5), 4U);
    ASSERT_EQ(clothoid_next(&b, pb, 5), 4U);
    EXPECT_EQ(std::memcmp(pa, pb, 8 * sizeof(double)), 0);

    // A parsed file's faults, with its name or without one.
    EXPECT_EQ(clothoid_parse_reference("hp2 1 2\n", 8, "a.txt", &parsed, text, sizeof text), CLOTHOID_REFUSED);
    EXPECT_STREQ(text, "a.txt: no \"hp1\" line");
    EXPECT_EQ(clothoid_parse_reference("hp1 1 2\nhp2 3\n", 14, nullptr, &parsed, text, sizeof text),
              CLOTHOID_REFUSED);
    EXPECT_STREQ(text, "the \"hp2\" line has 1 value, two are needed (y x)");
    EXPECT_EQ(clothoid_read_reference(e2e::utf8(s.dir() / "missing.txt").c_str(), &read, text, sizeof text),
              CLOTHOID_CANNOT_OPEN);
}

// A cursor is plain memory: a copy goes on from the same point on its own.
TEST(capi, a_copied_cursor_goes_on_on_its_own)
{
    clothoid_cursor c;
    ASSERT_EQ(clothoid_start(&c, &worked, 100, 0, 50, 10, 1, nullptr, 0), CLOTHOID_OK);
    double first[4];
    ASSERT_EQ(clothoid_next(&c, first, 2), 2U);
    const clothoid_cursor copy = c;
    double rest[8];
    double again[8];
    ASSERT_EQ(clothoid_next(&c, rest, 4), 4U);
    clothoid_cursor d;
    std::memcpy(&d, &copy, sizeof d);
    ASSERT_EQ(clothoid_next(&d, again, 4), 4U);
    EXPECT_EQ(std::memcmp(rest, again, sizeof rest), 0);
    EXPECT_EQ(clothoid_next(&c, rest, 4), 0U);
    EXPECT_EQ(clothoid_count(&copy), 6.0);
    // The point of any station, as the run gives it.
    double at[2];
    ASSERT_EQ(clothoid_point_at(&copy, 50.0, at), CLOTHOID_OK);
    EXPECT_EQ(bits(at[0]), bits(again[6]));
    EXPECT_EQ(bits(at[1]), bits(again[7]));
    char line[CLOTHOID_LINE_SIZE];
    ASSERT_EQ(clothoid_line(at[0], at[1], line, sizeof line), 32U);
    EXPECT_STREQ(line, "pt 4.073207e+003 5.179726e+004\r\n");
}

// Runs on many threads at once, each with a cursor of its own, give the
// points of one thread alone.
TEST(capi, cursors_on_many_threads)
{
    auto points = [](double a) {
        std::vector<double> all;
        clothoid_cursor c;
        if (clothoid_start(&c, &worked, a, 0, 200, 0.01, 1, nullptr, 0) != CLOTHOID_OK) {
            return all;
        }
        double yx[2 * 333];
        for (std::size_t n; (n = clothoid_next(&c, yx, 333)) > 0;) {
            all.insert(all.end(), yx, yx + 2 * n);
        }
        return all;
    };
    const std::vector<double> alone = points(-77.0);
    // 20002 stations: the 20000th sum of 0.01 is 199.99999999996308, below 200.
    ASSERT_EQ(alone.size(), 2U * 20002);
    std::vector<std::vector<double>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
        threads.emplace_back([&got, &points, i] { got[i] = points(-77.0); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const std::vector<double>& g : got) {
        EXPECT_TRUE(g == alone);
    }
}

// Misuse is a status, never a crash: no pointer, a cursor never started, a
// buffer too small; a text too long is cut and ended.
TEST(capi, misuse_is_a_status)
{
    clothoid_cursor zero;
    std::memset(&zero, 0, sizeof zero);
    char text[CLOTHOID_TEXT_SIZE];
    double yx[2];
    EXPECT_EQ(clothoid_status(&zero, text, sizeof text), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_status(nullptr, nullptr, 0), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_next(&zero, yx, 1), 0U);
    EXPECT_EQ(clothoid_next(nullptr, yx, 1), 0U);
    EXPECT_EQ(clothoid_count(&zero), 0.0);
    EXPECT_EQ(clothoid_skip(&zero, 1), 0U);
    EXPECT_EQ(clothoid_skip(nullptr, 1), 0U);
    EXPECT_EQ(clothoid_point_at(&zero, 1.0, yx), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_start(nullptr, &worked, 100, 0, 50, 10, 1, text, sizeof text), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_start_file(&zero, nullptr, 100, 0, 50, 10, 1, text, sizeof text), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_read_reference(nullptr, nullptr, nullptr, 0), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_evaluate(1, 1, nullptr), CLOTHOID_MISUSE);
    EXPECT_EQ(clothoid_carry_out(0, 0, 0, 0, 0, nullptr, yx), CLOTHOID_MISUSE);
    char line[CLOTHOID_LINE_SIZE] = "untouched";
    EXPECT_EQ(clothoid_line(1.0, 2.0, line, CLOTHOID_LINE_SIZE - 1), 0U);
    EXPECT_EQ(clothoid_line(NAN, 2.0, line, sizeof line), 0U);
    EXPECT_EQ(clothoid_line(1.0, INFINITY, line, sizeof line), 0U);
    EXPECT_STREQ(line, "untouched");
    // The longest line fills the buffer.
    EXPECT_EQ(clothoid_line(-1.5e-300, -2.5e300, line, sizeof line), CLOTHOID_LINE_SIZE - 1);
    EXPECT_STREQ(line, "pt -1.500000e-300 -2.500000e+300\r\n");

    clothoid_cursor c;
    char small[8];
    EXPECT_EQ(clothoid_start(&c, &worked, 0, 0, 50, 10, 1, small, sizeof small), CLOTHOID_REFUSED);
    EXPECT_STREQ(small, "A is 0");
    EXPECT_EQ(clothoid_start(&c, &worked, 100, -1, 1, 10, 1, small, sizeof small), CLOTHOID_REFUSED);
    EXPECT_STREQ(small, "L1 -1 a");
    EXPECT_EQ(clothoid_status(&c, text, sizeof text), CLOTHOID_REFUSED);
}

// A text cut at its buffer's end is still UTF-8: the cut never falls inside
// a character of a non-ASCII file name (it did, leaving a lone 0xC3).
TEST(capi, a_cut_text_ends_on_a_whole_character)
{
    scratch s;
    const std::string path = e2e::utf8(s.dir()) + "/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.txt";
    char whole[CLOTHOID_TEXT_SIZE];
    clothoid_reference ref;
    ASSERT_EQ(clothoid_read_reference(path.c_str(), &ref, whole, sizeof whole), CLOTHOID_CANNOT_OPEN);
    const std::string text = whole;
    const std::size_t at = text.find("\xc3");
    ASSERT_NE(at, std::string::npos) << text;
    for (std::size_t size = at + 1; size <= at + 9; ++size) {
        char cut[CLOTHOID_TEXT_SIZE];
        ASSERT_EQ(clothoid_read_reference(path.c_str(), &ref, cut, size), CLOTHOID_CANNOT_OPEN);
        const std::size_t n = std::strlen(cut);
        // As many whole two-byte characters as fit in size - 1 - at bytes.
        EXPECT_EQ(n, at + (size - 1 - at) / 2 * 2) << "buffer of " << size;
        EXPECT_EQ(text.compare(0, n, cut), 0) << "buffer of " << size;
    }
}

// The value functions: the library's bits.
TEST(capi, value_functions)
{
    clothoid_cloth p;
    ASSERT_EQ(clothoid_evaluate(100.0, 50.0, &p), CLOTHOID_OK);
    const clothoid::cloth_point q = clothoid::evaluate(100.0, 50.0);
    EXPECT_EQ(bits(p.x), bits(q.x));
    EXPECT_EQ(bits(p.y), bits(q.y));
    EXPECT_EQ(bits(p.r), bits(q.r));
    EXPECT_EQ(bits(p.t), bits(q.t));
    double x = 0;
    double y = 0;
    ASSERT_EQ(clothoid_carry_out(0.7, 10.0, -20.0, 3.0, 4.0, &x, &y), CLOTHOID_OK);
    geometry::point g = geometry::carry_out(0.7, 10.0, -20.0, 3.0, 4.0);
    EXPECT_EQ(bits(x), bits(g.x));
    EXPECT_EQ(bits(y), bits(g.y));
    ASSERT_EQ(clothoid_carry_in(0.7, 10.0, -20.0, x, y, &x, &y), CLOTHOID_OK);
    g = geometry::carry_in(0.7, 10.0, -20.0, g.x, g.y);
    EXPECT_EQ(bits(x), bits(g.x));
    EXPECT_EQ(bits(y), bits(g.y));
    double a = 0;
    double l = 0;
    ASSERT_EQ(clothoid_polar(-3.0, 0.0, &a, &l), CLOTHOID_OK);
    EXPECT_EQ(a, std::atan2(0.0, -1.0));
    EXPECT_EQ(l, 3.0);
    ASSERT_EQ(clothoid_rectangular(2.0, 0.25, &x, &y), CLOTHOID_OK);
    g = geometry::rectangular(2.0, 0.25);
    EXPECT_EQ(bits(x), bits(g.x));
    EXPECT_EQ(bits(y), bits(g.y));
}

TEST(capi, version)
{
    EXPECT_STREQ(clothoid_version(), CLOTHOID_VERSION);
    EXPECT_STREQ(clothoid_version(), CLOTHOID_TEST_VERSION);
    EXPECT_EQ(clothoid_version_number(), CLOTHOID_VERSION_NUMBER);
    EXPECT_EQ(CLOTHOID_VERSION_NUMBER,
              CLOTHOID_VERSION_MAJOR * 10000 + CLOTHOID_VERSION_MINOR * 100 + CLOTHOID_VERSION_PATCH);
    // The name is the three numbers, and "-dev" between releases.
    const std::string numbers = std::to_string(CLOTHOID_VERSION_MAJOR) + "." +
                                std::to_string(CLOTHOID_VERSION_MINOR) + "." + std::to_string(CLOTHOID_VERSION_PATCH);
    const std::string name = CLOTHOID_VERSION;
    EXPECT_TRUE(name == numbers || name == numbers + "-dev") << name;
}

}  // namespace
