// End-to-end: the built tool, run in a scratch directory; temp.txt compared
// byte for byte, with the exit status and both output streams.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "e2e.h"

namespace {

#if defined(RLIMIT_FSIZE) && defined(SIGXFSZ)
// Sets the limit on the size of files this process and the programs it
// starts write, in bytes, for its lifetime.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &old_); }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit old_{};
};
#endif

using e2e::crlf;
using e2e::outcome;
using e2e::scratch;
using lines = std::vector<std::string>;
using args = std::vector<std::string>;

const std::string& ref = e2e::worked_ref;

// The worked example, A = 100 and A = -100, stations 0 to 50.
const lines& plus = e2e::worked_plus;
const lines minus = {
    "pt 2.000000e+003 2.000000e+003", "pt 1.983321e+003 1.200497e+004", "pt 1.866470e+003 2.201920e+004",
    "pt 1.549053e+003 3.203891e+004", "pt 9.306226e+002 4.205432e+004", "pt -8.881167e+001 5.204661e+004",
};
const std::string hp1 = "pt 1.000000e+003 2.000000e+003";  // the start point, hp1 itself

struct worked {
    const char* name;
    std::string file;
    args arg;  // A L1 L2 pitch width
    lines expected;
};

class points : public testing::TestWithParam<worked> {};

TEST_P(points, match_byte_for_byte)
{
    const worked& w = GetParam();
    scratch s;
    s.put("ref.txt", w.file);
    args a = {"ref.txt"};
    a.insert(a.end(), w.arg.begin(), w.arg.end());
    e2e::expect_lines(s.run(a), w.expected);
}

// The start point at the origin, the initial tangent along the x axis.
const std::string origin = "hp1 0 0\nhp2 0 1\n";

const std::string comments = "* comment line\r\nhp2 300 150 extra\r\nxx 1 2\r\n\r\nhp1 200.25 100.5\r\n";

INSTANTIATE_TEST_SUITE_P(
    runs, points,
    testing::Values(
        worked{"worked_example", ref, {"100", "0", "50", "10", "1"}, plus},
        worked{"negative_a_mirrors", ref, {"-100", "0", "50", "10", "1"}, minus},
        worked{"width_0_is_the_curve",
               ref,
               {"100", "0", "10", "10", "0"},
               {hp1, "pt 1.016667e+003 1.199998e+004"}},
        // A start point of hp1 itself, not moved by the width, before station L1.
        worked{"l1_not_0", ref, {"100", "20", "50", "10", "1"}, {hp1, plus[2], plus[3], plus[4], plus[5]}},
        worked{"negative_stations_give_their_magnitude",
               ref,
               {"100", "-50", "-20", "10", "1"},
               {hp1, plus[5], plus[4], plus[3], plus[2]}},
        worked{"l2_0_passes", ref, {"100", "-20", "0", "10", "1"}, {hp1, plus[2], plus[1], plus[0]}},
        // A zero of either sign is no opposite sign (a test of the sign bit would refuse it).
        worked{"l2_minus_0_passes", ref, {"100", "-20", "-0", "10", "1"}, {hp1, plus[2], plus[1], plus[0]}},
        worked{"multiple_of_pitch_writes_l2_once", ref, {"100", "0", "20", "10", "1"}, {plus[0], plus[1], plus[2]}},
        // Twelve stations: 0.9999999999999999 and then 1 itself, written alike.
        worked{"accumulated_stations",
               ref,
               {"100", "0", "1", "0.1", "0"},
               {hp1, "pt 1.000000e+003 2.100000e+003", "pt 1.000000e+003 2.200000e+003",
                "pt 1.000000e+003 2.300000e+003", "pt 1.000001e+003 2.400000e+003", "pt 1.000002e+003 2.500000e+003",
                "pt 1.000004e+003 2.600000e+003", "pt 1.000006e+003 2.700000e+003", "pt 1.000009e+003 2.800000e+003",
                "pt 1.000012e+003 2.900000e+003", "pt 1.000017e+003 3.000000e+003",
                "pt 1.000017e+003 3.000000e+003"}},
        worked{"comments_crlf_extra_tokens",
               comments,
               {"60", "10", "40", "15", "-3.5"},
               {"pt 2.002500e+002 1.005000e+002", "pt 7.666240e+003 7.660620e+003", "pt 2.162087e+004 1.381571e+004",
                "pt 3.634040e+004 1.854981e+004"}},
        worked{"coincident_reference_points",
               "hp1 5 5\nhp2 5 5\n",
               {"100", "10", "30", "10", "0"},
               {"pt 5.000000e+000 5.000000e+000", "pt 2.166664e+001 1.000498e+004", "pt 1.383295e+002 2.000420e+004",
                "pt 4.549349e+002 2.999893e+004"}},
        // The first coordinate is 0 in exact arithmetic; pi and pi/2 leave a residue.
        worked{"direction_pi",
               "hp1 0 0\nhp2 0 -10\n",
               {"-80", "0", "40", "20", "1"},
               {"pt -1.000000e+003 -6.123234e-014", "pt -7.911930e+002 -2.002929e+004",
                "pt 6.726098e+002 -4.006222e+004"}},
        worked{"last_hp_lines_count_hp2_first",
               "hp2 7 7\nhp1 9 9\nhp2 1000 3000\nhp1 1000 2000\n",
               {"100", "0", "50", "10", "1"},
               plus},
        // hp10, HP1, hp1: and a long first token are no keywords.
        worked{"near_keywords_ignored",
               "hp1 1000 2000\nhp10 7 8\nHP1 7 8\nhp1: 7 8\nhp1hp1hp1hp1hp1hp1 7 8\n  \t hp2 1000 3000 \n",
               {"100", "0", "50", "10", "1"},
               plus},
        worked{"trailing_text_and_d_exponent",
               "hp1 1d3 2000m\nhp2 1000 3E3\n",
               {"100m", "0", "5d1", "10", "1.0e0"},
               plus},
        worked{"no_line_feed_at_end_and_1a_ends_file",
               "hp1 1000 2000\r\nhp2 1000 3000\x1ahp1 5 5\n",
               {"100", "0", "50", "10", "1"},
               plus},
        // A token longer than the 19-character value buffer is accepted whole.
        worked{"long_value_token", "hp1 1000 0000000000000000000000000000000002000\nhp2 1000 3000\n",
               {"100", "0", "50", "10", "1"}, plus},
        // A line of more than 255 characters is taken in pieces: the second
        // piece here is " hp2 1000 3000".
        worked{"long_line_in_pieces", "hp1 1000 2000\n" + std::string(255, 'x') + " hp2 1000 3000\n",
               {"100", "0", "50", "10", "1"}, plus},
        // Tiny arguments whose points once lost their digits with status 0,
        // from hp1 at the origin so that the tiny points show.  The digits
        // are those of the exact clothoid (mpmath, 60 digits).
        // A^2 = 1e-322 is subnormal, with two digits: the points were off by 1%.
        worked{"a_squared_subnormal", origin, {"1e-161", "0", "2e-161", "1e-161", "0"},
               {"pt 0.000000e+000 0.000000e+000", "pt 1.637140e-159 9.752877e-159", "pt 9.976237e-159 1.335194e-158"}},
        // The tangent angle L^2/(2A^2) = 5e-601 underflows to 0: x came out 0.
        worked{"tangent_angle_underflows", origin, {"1", "0", "1e-300", "1e-300", "0"},
               {"pt 0.000000e+000 0.000000e+000", "pt 0.000000e+000 1.000000e-297"}},
        // A x L = 1e-325 rounds to 0: the station was taken for the start point.
        worked{"product_of_a_and_l_underflows", origin, {"1e-160", "0", "1e-165", "1e-165", "0"},
               {"pt 0.000000e+000 0.000000e+000", "pt 1.666667e-173 1.000000e-162"}},
        // More than six arguments: the rest is ignored.
        worked{"extra_arguments_ignored", ref, {"100", "0", "50", "10", "1", "junk", "more"}, plus}),
    [](const testing::TestParamInfo<worked>& i) { return std::string(i.param.name); });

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

// Half a unit of the seventh significant digit of v, with a tiny slack for
// reading the numbers back.
double half_unit(double v)
{
    if (v == 0.0) {
        return 0.0;
    }
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 6.0) * (1.0 + 1e-9);
}

// Runs whose points are compared with exact reference points (computed to
// 30 digits or more by tests/data/make_reference.py), each value to within
// half a unit of the seventh digit the tool writes.
struct exact_run {
    const char* name;
    std::string file;
    args arg;              // A L1 L2 pitch width
    const char* expected;  // in tests/data
};

class exact : public testing::TestWithParam<exact_run> {};

TEST_P(exact, within_half_a_unit_of_the_seventh_digit)
{
    const exact_run& r = GetParam();
    scratch s;
    s.put("ref.txt", r.file);
    args a = {"ref.txt"};
    a.insert(a.end(), r.arg.begin(), r.arg.end());
    const outcome o = s.run(a);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(o.has_temp);
    const lines got = crlf_lines(o.temp);
    const lines want = crlf_lines(e2e::slurp(std::filesystem::path(CLOTHOID_TEST_DATA) / r.expected));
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

INSTANTIATE_TEST_SUITE_P(
    runs, exact,
    testing::Values(
        // Stations 70 to 100 lie at tangent angles 24.5 to 50, where the
        // power series alone was off by up to 1800 drawing units (at 90).
        exact_run{"large_tangent_angles", ref, {"10", "0", "100", "10", "1"}, "a10_expected.txt"}),
    [](const testing::TestParamInfo<exact_run>& i) { return std::string(i.param.name); });

// Runs that must give the same file as another, simpler run.
struct same {
    const char* name;
    args arg;
    args like;
};

class equivalent : public testing::TestWithParam<same> {};

TEST_P(equivalent, writes_the_same_file)
{
    const same& c = GetParam();
    scratch s1;
    scratch s2;
    s1.put("ref.txt", ref);
    s2.put("ref.txt", ref);
    args a = {"ref.txt"};
    args b = a;
    a.insert(a.end(), c.arg.begin(), c.arg.end());
    b.insert(b.end(), c.like.begin(), c.like.end());
    e2e::expect_same_file(s1.run(a), s2.run(b));
}

INSTANTIATE_TEST_SUITE_P(
    runs, equivalent,
    testing::Values(same{"pitch_0_is_1", {"100", "0", "3", "0", "0"}, {"100", "0", "3", "1", "0"}},
                    same{"negative_pitch_is_1", {"100", "0", "2.5", "-5", "0"}, {"100", "0", "2.5", "1", "0"}},
                    same{"pitch_abc_is_1", {"100", "0", "3", "abc", "0"}, {"100", "0", "3", "1", "0"}},
                    same{"width_abc_is_0", {"100", "0", "30", "10", "abc"}, {"100", "0", "30", "10", "0"}},
                    same{"width_12_5m_is_12_5", {"100", "0", "30", "10", "12.5m"}, {"100", "0", "30", "10", "12.5"}},
                    // An underflowing number reads as 0, not as an error.
                    same{"width_1e_minus_400_is_0", {"100", "0", "30", "10", "1e-400"}, {"100", "0", "30", "10", "0"}},
                    same{"leading_space_and_plus", {" +100", "0", "30", "10", "+.5"}, {"100", "0", "30", "10", "0.5"}}),
    [](const testing::TestParamInfo<same>& i) { return std::string(i.param.name); });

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
        std::size_t n = 0;
        for (std::size_t i = o.temp.find("\r\n"); i != std::string::npos; i = o.temp.find("\r\n", i + 2)) {
            ++n;
        }
        EXPECT_EQ(n, c.lines) << c.arg[2] << " " << c.arg[3];
    }
}

// Runs that end with status 1 and leave an existing temp.txt as it was.
struct refusal {
    const char* name;
    std::string file;  // the reference-point file ref.txt
    args arg;          // all arguments after the program name
    std::string out;   // expected standard output
    std::string err;   // expected standard error, or its start when it ends with "..."
    const char* needs = nullptr;  // a file of the system the case needs, or none
};

class refused : public testing::TestWithParam<refusal> {};

const std::string& kept = e2e::kept_temp;

TEST_P(refused, status_1_and_temp_untouched)
{
    const refusal& r = GetParam();
    if (r.needs != nullptr && !std::filesystem::exists(r.needs)) {
        GTEST_SKIP() << "no " << r.needs << " here";
    }
    scratch s;
    s.put("ref.txt", r.file);
    s.put("temp.txt", kept);
    const outcome o = s.run(r.arg);
    EXPECT_LT(o.took, e2e::time_limit(std::chrono::seconds(5)));
    e2e::expect_refused(o, r.out, r.err);
}

INSTANTIATE_TEST_SUITE_P(
    silent, refused,
    testing::Values(refusal{"a_0", ref, {"ref.txt", "0", "0", "50", "10", "1"}, "", ""},
                    refusal{"a_abc", ref, {"ref.txt", "abc", "0", "50", "10", "1"}, "", ""},
                    refusal{"a_minus_0", ref, {"ref.txt", "-0", "0", "50", "10", "1"}, "", ""},
                    refusal{"opposite_signs", ref, {"ref.txt", "100", "-10", "10", "10", "1"}, "", ""},
                    // L1 x L2 rounds to -0, and the product was the test: the
                    // stations crossed 0.
                    refusal{"opposite_signs_whose_product_underflows", ref,
                            {"ref.txt", "100", "-1e-200", "1e-200", "1e-201", "1"}, "", ""},
                    refusal{"l1_equals_l2", ref, {"ref.txt", "100", "50", "50", "10", "1"}, "", ""},
                    refusal{"l1_above_l2", ref, {"ref.txt", "100", "60", "50", "10", "1"}, "", ""},
                    // The argument checks come before the file is looked at.
                    refusal{"a_0_missing_file", ref, {"missing.txt", "0", "0", "50", "10", "1"}, "", ""}),
    [](const testing::TestParamInfo<refusal>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    told, refused,
    testing::Values(
        refusal{"missing_file", ref, {"missing.txt", "100", "0", "50", "10", "1"}, "cannot open : missing.txt\n", ""},
        // A directory is no reference-point file, on any platform.
        refusal{"directory_as_file", ref, {".", "100", "0", "50", "10", "1"}, "cannot open : .\n", ""},
        // It opens, but reading fails (EIO): the error once passed for the
        // end of the file and the run said no "hp1" line.
        refusal{"read_error", ref, {"/proc/self/mem", "100", "0", "50", "10", "1"}, "",
                "clothoid: cannot read /proc/self/mem: Input/output error\n", "/proc/self/mem"},
        refusal{"too_few_arguments",
                ref,
                {"ref.txt", "100", "0", "50", "10"},
                "",
                "clothoid: 6 arguments are needed, 5 given\nusage: clothoid REFFILE A L1 L2 PITCH WIDTH\n..."},
        refusal{"no_arguments", ref, {}, "", "clothoid: 6 arguments are needed, 0 given\n..."},
        refusal{"a_overflow",
                ref,
                {"ref.txt", "1e400", "0", "50", "10", "1"},
                "",
                "clothoid: A 1e400 is beyond the range of a double\n"},
        refusal{"l2_overflow",
                ref,
                {"ref.txt", "100", "0", "-1e400", "10", "1"},
                "",
                "clothoid: L2 -1e400 is beyond the range of a double\n"},
        // Without the check the station would stop moving at 2^53 and the run hang.
        refusal{"pitch_cannot_advance",
                ref,
                {"ref.txt", "100", "0", "1e17", "1", "1"},
                "",
                "clothoid: pitch 1 is too small to advance the station between 0 and 1e+17 (it must exceed 8)\n"},
        refusal{"tiny_pitch",
                ref,
                {"ref.txt", "100", "0", "100", "1e-20", "1"},
                "",
                "clothoid: pitch 1e-20 is too small to advance the station between 0 and 100 (it must exceed "
                "7.105427357601002e-15)\n"},
        refusal{"width_overflows_in_drawing_units",
                ref,
                {"ref.txt", "100", "0", "50", "10", "1e306"},
                "",
                "clothoid: width 1e306 is beyond the range of a double in drawing units (times 1000)\n"},
        refusal{"huge_a",
                ref,
                {"ref.txt", "1e200", "0", "50", "10", "1"},
                "",
                "clothoid: A 1e200 is out of range: its square leaves the range of a double\n"},
        refusal{"tiny_a",
                ref,
                {"ref.txt", "1e-170", "0", "50", "10", "1"},
                "",
                "clothoid: A 1e-170 is out of range: its square leaves the range of a double\n"},
        refusal{"no_hp1", "hp2 1000 3000\n", {"ref.txt", "100", "0", "50", "10", "1"}, "",
                "clothoid: ref.txt: no \"hp1\" line\n"},
        refusal{"no_hp2", "hp1 1000 2000\n", {"ref.txt", "100", "0", "50", "10", "1"}, "",
                "clothoid: ref.txt: no \"hp2\" line\n"},
        refusal{"empty_file", "", {"ref.txt", "100", "0", "50", "10", "1"}, "", "clothoid: ref.txt: no \"hp1\" line\n"},
        // Only the last hp1 line counts, and it has a single value.
        refusal{"last_hp1_short",
                "hp1 1000 2000\nhp2 1000 3000\nhp1 5\n",
                {"ref.txt", "100", "0", "50", "10", "1"},
                "",
                "clothoid: ref.txt: the \"hp1\" line has 1 value, two are needed (y x)\n"},
        refusal{"hp2_no_values",
                "hp1 1000 2000\nhp2\n",
                {"ref.txt", "100", "0", "50", "10", "1"},
                "",
                "clothoid: ref.txt: the \"hp2\" line has 0 values, two are needed (y x)\n"},
        refusal{"file_value_overflow",
                "hp1 1000 2e400\nhp2 1000 3000\n",
                {"ref.txt", "100", "0", "50", "10", "1"},
                "",
                "clothoid: ref.txt: the \"hp1\" value 2e400 is beyond the range of a double\n"},
        refusal{"points_too_far_apart",
                "hp1 0 -1.5e308\nhp2 0 1.5e308\n",
                {"ref.txt", "100", "0", "50", "10", "1"},
                "",
                "clothoid: ref.txt: the \"hp1\" and \"hp2\" points are too far apart for a double\n"},
        // The width carries the point at L1 past the largest double.
        refusal{"point_at_l1_overflows",
                "hp1 1.7e308 0\nhp2 1.7e308 1\n",
                {"ref.txt", "100", "0", "50", "10", "1e304"},
                "",
                "clothoid: the point at station 0 cannot be computed within the range of a double\n"},
        // The tangent angle overflows: a huge L against A.
        refusal{"huge_l",
                ref,
                {"ref.txt", "1", "0", "1e200", "1e190", "1"},
                "",
                "clothoid: the point at station 1e+200 cannot be computed within the range of a double\n"}),
    [](const testing::TestParamInfo<refusal>& i) { return std::string(i.param.name); });

TEST(temp, cannot_be_opened_when_a_directory)
{
    scratch s;
    s.put("ref.txt", ref);
    std::filesystem::create_directory(s.dir() / "temp.txt");
    const outcome o = s.run({"ref.txt", "100", "0", "50", "10", "1"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "cannot open : temp.txt\n");
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(s.dir() / "temp.txt"));
}

TEST(temp, reference_file_may_be_temp_txt)
{
    scratch s;
    s.put("temp.txt", ref);
    const outcome o = s.run({"temp.txt", "100", "0", "50", "10", "1"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.temp, crlf(plus));
}

// A full disk must not pass for a complete point list.
TEST(temp, write_error_is_status_2)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    scratch s;
    s.put("ref.txt", ref);
    std::filesystem::create_symlink("/dev/full", s.dir() / "temp.txt");
    const outcome o = s.run({"ref.txt", "100", "0", "50", "10", "1"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "clothoid: cannot write temp.txt: No space left on device\n");
}

// A file-size limit (ulimit -f) once ended the run by SIGXFSZ, status 153 and
// no message; it is a failed write like a full disk.
TEST(temp, file_size_limit_is_status_2)
{
#if defined(RLIMIT_FSIZE) && defined(SIGXFSZ)
    scratch s;
    s.put("ref.txt", ref);
    outcome o;
    {
        // The limit passes to the tool as the test starts it; restored after.
        const file_size_limit limit(8192);
        o = s.run({"ref.txt", "100", "0", "100", "0.001", "1"});
    }
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "clothoid: cannot write temp.txt: File too large\n");
    EXPECT_EQ(std::filesystem::file_size(s.dir() / "temp.txt"), 8192U);
#else
    GTEST_SKIP() << "no file-size limit here";
#endif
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

// temp.txt that this user cannot write: refused as before, untouched (the
// lock must not open it any other way than for writing).  Root writes any
// file, so the case skips where the test itself could write it.
TEST(temp, cannot_be_opened_when_read_only)
{
    scratch s;
    s.put("ref.txt", ref);
    s.put("temp.txt", kept);
    namespace fs = std::filesystem;
    fs::permissions(s.dir() / "temp.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (std::ofstream(s.dir() / "temp.txt", std::ios::app)) {
        GTEST_SKIP() << "this user writes read-only files";
    }
    e2e::expect_refused(s.run({"ref.txt", "100", "0", "50", "10", "1"}), "cannot open : temp.txt\n", "");
}

// A point in the middle leaves the range of a double while L1 and L2 stay
// inside it: the run keeps the lines before it and says so.
TEST(temp, overflow_between_stations_is_status_2)
{
    scratch s;
    // Start at y = 5e307; the width of 1.5e308 drawing units swings through
    // +y between tangent angles pi and 3 pi (A = 1, L = sqrt(2 pi) to sqrt(6 pi)).
    s.put("ref.txt", "hp1 5e307 0\nhp2 5e307 1\n");
    const outcome o = s.run({"ref.txt", "1", "2.5066", "4.3416", "0.1", "1.5e305"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    ASSERT_TRUE(o.has_temp);
    EXPECT_NE(o.err.find("clothoid: the point at station "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(" cannot be computed within the range of a double; temp.txt holds the "), std::string::npos) << o.err;
    EXPECT_EQ(o.temp.find("inf"), std::string::npos);
    EXPECT_EQ(o.temp.find("nan"), std::string::npos);
    EXPECT_GT(o.temp.size(), 0U);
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
    EXPECT_EQ(v.out, "clothoid " CLOTHOID_VERSION "\n");
}

}  // namespace
