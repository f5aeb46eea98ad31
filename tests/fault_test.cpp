// Faults end to end: odd arguments, odd reference-point files and odd places
// for temp.txt.  Every run has the outcome the exit statuses promise (0: the
// point list is complete; 1: temp.txt as it was; 2: temp.txt incomplete, and
// a message) and ends within a second.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace std::chrono_literals;
using e2e::outcome;
using e2e::scratch;
using lines = std::vector<std::string>;
using args = std::vector<std::string>;

const std::string& ref = e2e::worked_ref;
const std::string& kept = e2e::kept_temp;

// The worked example: A = 100, stations 0 to 50 by 10, width 1.
const args worked = {"ref.txt", "100", "0", "50", "10", "1"};
const lines& plus = e2e::worked_plus;

// Runs the tool in s and checks that it took less than a second.
outcome timed_run(const scratch& s, const args& a)
{
    const outcome o = s.run(a);
    EXPECT_LT(o.took, e2e::time_limit(1s)) << "the run took "
                                            << std::chrono::duration<double>(o.took).count() << " s";
    return o;
}

// Runs refused with status 1: the exact messages, temp.txt as it was.
struct refusal {
    const char* name;
    std::string file;  // ref.txt
    args arg;
    std::string out;
    std::string err;
};

class refuses : public testing::TestWithParam<refusal> {};

TEST_P(refuses, status_1_and_temp_untouched)
{
    const refusal& r = GetParam();
    scratch s;
    s.put("ref.txt", r.file);
    s.put("temp.txt", kept);
    e2e::expect_refused(timed_run(s, r.arg), r.out, r.err);
}

// A with one argument replaced.
args with(std::size_t pos, const std::string& text, args a = worked)
{
    a[pos] = text;
    return a;
}

const std::string long_digits(100000, '0');
const std::string beyond = " is beyond the range of a double\n";

INSTANTIATE_TEST_SUITE_P(
    arguments, refuses,
    testing::Values(
        // No names of infinity or not-a-number, no hexadecimal form: each reads as 0.
        refusal{"a_inf", ref, with(1, "inf"), "", ""}, refusal{"a_nan", ref, with(1, "nan"), "", ""},
        refusal{"a_0x10", ref, with(1, "0x10"), "", ""}, refusal{"a_empty", ref, with(1, ""), "", ""},
        // An underflow reads as 0, and an A of 0 is refused.
        refusal{"a_1e_minus_400", ref, with(1, "1e-400"), "", ""},
        refusal{"a_100000_digits_underflow", ref, with(1, "0." + long_digits + "1"), "", ""},
        refusal{"a_100000_digits_overflow", ref, with(1, "1" + long_digits), "", "clothoid: A 1" + long_digits + beyond},
        refusal{"l1_1d3_not_below_l2", ref, with(2, "1d3"), "", ""},
        refusal{"l1_minus_1e400", ref, with(2, "-1e400"), "", "clothoid: L1 -1e400" + beyond},
        // Each reads as 0, and L1 = 0 is not below it.
        refusal{"l2_inf", ref, with(3, "inf"), "", ""}, refusal{"l2_nan", ref, with(3, "nan"), "", ""},
        refusal{"l2_0x10", ref, with(3, "0x10"), "", ""}, refusal{"l2_empty", ref, with(3, ""), "", ""},
        refusal{"l2_minus_0", ref, with(3, "-0"), "", ""}, refusal{"l2_1e_minus_400", ref, with(3, "1e-400"), "", ""},
        refusal{"pitch_1e400", ref, with(4, "1e400"), "", "clothoid: pitch 1e400" + beyond},
        refusal{"width_1e400", ref, with(5, "1e400"), "", "clothoid: width 1e400" + beyond},
        refusal{"width_minus_1e306", ref, with(5, "-1e306"), "",
                "clothoid: width -1e306 is beyond the range of a double in drawing units (times 1000)\n"},
        // Adding 1 to 1e16 is an exact tie between neighbours 2 apart, which
        // rounds back to 1e16: without the check the run would never end.
        refusal{"pitch_exactly_half_the_gap",
                ref,
                {"ref.txt", "1e16", "10000000000000000", "10000000000000004", "1", "0"},
                "",
                "clothoid: pitch 1 is too small to advance the station between 1e+16 and 10000000000000004 (it "
                "must exceed 1)\n"},
        // The widest gap lies at L1 when the stations are negative.
        refusal{"pitch_cannot_advance_negative_stations",
                ref,
                {"ref.txt", "100", "-1e17", "0", "1", "1"},
                "",
                "clothoid: pitch 1 is too small to advance the station between -1e+17 and 0 (it must exceed 8)\n"},
        refusal{"a_just_above_its_range", ref, with(1, "1.4e154"), "",
                "clothoid: A 1.4e154 is out of range: its square leaves the range of a double\n"},
        // The square of A is subnormal but not 0: the tangent angle at L = 1 is infinite.
        refusal{"a_tiny_tangent_angle_infinite",
                ref,
                {"ref.txt", "1e-160", "0", "1", "1", "1"},
                "",
                "clothoid: the point at station 1 cannot be computed within the range of a double\n"},
        refusal{"empty_file_name", ref, with(0, ""), "cannot open : \n", ""}),
    [](const testing::TestParamInfo<refusal>& i) { return std::string(i.param.name); });

const std::string no_hp1 = "clothoid: ref.txt: no \"hp1\" line\n";

INSTANTIATE_TEST_SUITE_P(
    files, refuses,
    testing::Values(refusal{"only_1a", "\x1a", worked, "", no_hp1},
                    refusal{"only_1a_many", std::string(1000, '\x1a'), worked, "", no_hp1},
                    // Nothing after the 0x1A is read.
                    refusal{"1a_before_the_points", "\x1a" + ref, worked, "", no_hp1},
                    refusal{"only_nul", std::string(1000, '\0'), worked, "", no_hp1},
                    // A line's text ends at a NUL: here before its keyword.
                    refusal{"nul_hides_hp2", "hp1 1000 2000\n" + std::string(1, '\0') + "hp2 1000 3000\n", worked, "",
                            "clothoid: ref.txt: no \"hp2\" line\n"},
                    // Every 255-character piece of the line is x's, the last
                    // with " 1000 2000" after them.
                    refusal{"keyword_token_of_100000", "hp1" + std::string(100000, 'x') + " 1000 2000\nhp2 1000 3000\n",
                            worked, "", no_hp1},
                    // The first piece holds "hp1" and 251 ones: a single value.
                    refusal{"value_token_of_100000_cut", "hp1 " + std::string(100000, '1') + " 2000\nhp2 1000 3000\n",
                            worked, "", "clothoid: ref.txt: the \"hp1\" line has 1 value, two are needed (y x)\n"}),
    [](const testing::TestParamInfo<refusal>& i) { return std::string(i.param.name); });

// Runs that complete with status 0 and exactly these lines.
struct completion {
    const char* name;
    std::string file;
    args arg;
    lines expected;
};

class completes : public testing::TestWithParam<completion> {};

TEST_P(completes, with_these_lines)
{
    const completion& c = GetParam();
    scratch s;
    s.put("ref.txt", c.file);
    e2e::expect_lines(timed_run(s, c.arg), c.expected);
}

const std::string megabyte(1 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    runs, completes,
    testing::Values(
        // A at the top of its range: the curve is the initial tangent itself.
        completion{"a_at_the_top_of_its_range",
                   ref,
                   with(1, "1e154"),
                   {"pt 2.000000e+003 2.000000e+003", "pt 2.000000e+003 1.200000e+004", "pt 2.000000e+003 2.200000e+004",
                    "pt 2.000000e+003 3.200000e+004", "pt 2.000000e+003 4.200000e+004", "pt 2.000000e+003 5.200000e+004"}},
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
                   {"pt 1.000000e+308 6.123234e+291", "pt 9.999875e+307 -4.999979e+305", "pt 9.998000e+307 -1.999867e+306",
                    "pt 9.989877e+307 -4.498481e+306", "pt 9.968017e+307 -7.991469e+306",
                    "pt 9.921977e+307 -1.246747e+307"}},
        completion{"width_near_the_bottom_of_the_range",
                   ref,
                   with(5, "-1e305"),
                   {"pt -1.000000e+308 -6.123234e+291", "pt -9.999875e+307 4.999979e+305",
                    "pt -9.998000e+307 1.999867e+306", "pt -9.989877e+307 4.498481e+306",
                    "pt -9.968017e+307 7.991469e+306", "pt -9.921977e+307 1.246747e+307"}},
        completion{"megabyte_line", megabyte + "\n" + ref, worked, plus},
        // 4112 pieces of 255 spaces, then "hp2 1000 3000" as a piece of its own.
        completion{"megabyte_line_ending_in_a_piece", "hp1 1000 2000\n" + std::string(255 * 4112, ' ') + "hp2 1000 3000\n",
                   worked, plus},
        completion{"nul_after_the_values", "hp1 1000 2000" + std::string(1, '\0') + " 9 9\nhp2 1000 3000\n", worked,
                   plus},
        // The piece cuts the x value to 3e245: hp2 lies further along the same tangent.
        completion{"value_token_of_100000_cut_on_hp2", "hp1 1000 2000\nhp2 1000 3" + long_digits + "\n", worked, plus}),
    [](const testing::TestParamInfo<completion>& i) { return std::string(i.param.name); });

// Argument texts that read as a plainer one: the run writes the same file.
struct reading {
    const char* name;
    std::size_t pos;  // 1 = A, 2 = L1, 3 = L2, 4 = pitch, 5 = width
    std::string text;
    std::string plain;
    args base = worked;
};

class reads_as : public testing::TestWithParam<reading> {};

TEST_P(reads_as, the_plainer_text)
{
    const reading& r = GetParam();
    scratch s1;
    scratch s2;
    s1.put("ref.txt", ref);
    s2.put("ref.txt", ref);
    const outcome o1 = timed_run(s1, with(r.pos, r.text, r.base));
    const outcome o2 = timed_run(s2, with(r.pos, r.plain, r.base));
    e2e::expect_same_file(o1, o2);
}

const args short_run = {"ref.txt", "100", "0", "1", "0.5", "1"};

INSTANTIATE_TEST_SUITE_P(
    arguments, reads_as,
    testing::Values(
        reading{"a_space_12", 1, " 12", "12"}, reading{"a_1d3", 1, "1d3", "1000"},
        reading{"a_plus_point_5", 1, "+.5", "0.5", short_run}, reading{"a_1e", 1, "1e", "1", short_run},
        reading{"l1_inf", 2, "inf", "0"}, reading{"l1_nan", 2, "nan", "0"}, reading{"l1_0x10", 2, "0x10", "0"},
        reading{"l1_empty", 2, "", "0"}, reading{"l1_1e_minus_400", 2, "1e-400", "0"},
        // L1 = -0 is 0: no start point.
        reading{"l1_minus_0", 2, "-0", "0"}, reading{"l1_plus_point_5", 2, "+.5", "0.5"},
        reading{"l1_1e", 2, "1e", "1"}, reading{"l1_space_12", 2, " 12", "12"},
        reading{"l2_space_12", 3, " 12", "12"}, reading{"l2_1d3", 3, "1d3", "1000"}, reading{"l2_1e", 3, "1e", "1"},
        // L2 reads as 0, and L1 x L2 = 0 passes.
        reading{"l2_0x10_after_negative_l1", 3, "0x10", "0", {"ref.txt", "100", "-5", "10", "1", "1"}},
        reading{"pitch_inf", 4, "inf", "1"}, reading{"pitch_nan", 4, "nan", "1"}, reading{"pitch_0x10", 4, "0x10", "1"},
        reading{"pitch_empty", 4, "", "1"}, reading{"pitch_minus_0", 4, "-0", "1"},
        reading{"pitch_1e_minus_400", 4, "1e-400", "1"}, reading{"pitch_plus_point_5", 4, "+.5", "0.5"},
        reading{"pitch_1d1", 4, "1d1", "10"}, reading{"pitch_1e", 4, "1e", "1"},
        reading{"width_inf", 5, "inf", "0"}, reading{"width_nan", 5, "nan", "0"}, reading{"width_0x10", 5, "0x10", "0"},
        reading{"width_empty", 5, "", "0"}, reading{"width_minus_0", 5, "-0", "0"},
        // A subnormal width, 1e-317 drawing units: no point of this run
        // moves by it, its coordinates being far larger.
        reading{"width_subnormal", 5, "1e-320", "0"}, reading{"width_1e", 5, "1e", "1"}),
    [](const testing::TestParamInfo<reading>& i) { return std::string(i.param.name); });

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
    std::size_t at = 0;
    for (std::size_t end = o.temp.find("\r\n"); end != std::string::npos; end = o.temp.find("\r\n", at)) {
        const std::string line = o.temp.substr(at, end - at);
        at = end + 2;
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

// A refused run that reads temp.txt must leave it as it was.
TEST(places, temp_txt_as_a_refused_reference_file_is_kept)
{
    scratch s;
    s.put("temp.txt", "hp1 1000 2000\n");
    const outcome o = timed_run(s, {"temp.txt", "100", "0", "50", "10", "1"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "clothoid: temp.txt: no \"hp2\" line\n");
    EXPECT_EQ(o.temp, "hp1 1000 2000\n");
}

TEST(places, link_to_a_directory_is_no_reference_file)
{
    scratch s;
    s.put("temp.txt", kept);
    std::filesystem::create_directory_symlink(s.dir(), s.dir() / "link");
    const outcome o = timed_run(s, {"link", "100", "0", "50", "10", "1"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "cannot open : link\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.temp, kept);
}

TEST(places, dev_null_is_an_empty_reference_file)
{
    scratch s;
    const outcome o = timed_run(s, {"/dev/null", "100", "0", "50", "10", "1"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "clothoid: /dev/null: no \"hp1\" line\n");
    EXPECT_FALSE(o.has_temp);
}

// A full disk found while lines are still being written, not only when the
// file is closed: status 2 and one message.  The run ends at the first failed
// write: a hundred million stations are not computed for nothing.
TEST(places, full_disk_in_the_middle_of_a_long_run)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // 5001 lines, some 320 kB: more than the writer holds before it writes;
    // then 1e8 stations, which take seconds to compute.
    for (const args& a : {args{"ref.txt", "10000", "0", "5000", "1", "1"},
                          args{"ref.txt", "100", "0", "100", "0.000001", "1"}}) {
        scratch s;
        s.put("ref.txt", ref);
        std::filesystem::create_symlink("/dev/full", s.dir() / "temp.txt");
        const outcome o = timed_run(s, a);
        EXPECT_EQ(o.status, 2) << a[4];
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "clothoid: cannot write temp.txt: No space left on device\n");
    }
}

// A folder without write permission, where temp.txt cannot be created:
// refused as before the lock, and nothing left there.  Run through the shell
// so that the tool's outputs go outside the folder; root writes into any
// folder, so the case skips where the test itself could.
TEST(places, read_only_folder)
{
    namespace fs = std::filesystem;
    scratch s;
    s.put("ref.txt", ref);
    const fs::path folder = s.dir() / "folder";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (std::FILE* probe = std::fopen((folder / "probe").string().c_str(), "wb")) {
        std::fclose(probe);
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        GTEST_SKIP() << "this user writes into folders without write permission";
    }
    const std::string cmd = "cd '" + folder.string() + "' && '" + CLOTHOID_EXE +
                            "' ../ref.txt 100 0 50 10 1 >../out 2>../err";
    const int rc = std::system(cmd.c_str());
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(e2e::slurp(s.dir() / "out"), "cannot open : temp.txt\n");
    EXPECT_EQ(e2e::slurp(s.dir() / "err"), "");
    EXPECT_TRUE(fs::is_empty(folder));
}

// The tool's own status, also when its standard output is a closed pipe (a
// signal once ended it with 141) or a full device (--help once said 0).
TEST(places, standard_output_that_cannot_be_written)
{
    scratch s;
    const std::string exe = CLOTHOID_EXE;
    const std::string in = "cd '" + s.dir().string() + "' && ";
    const std::string piped =
        in + "{ '" + exe + "' missing.txt 100 0 50 10 1; echo $? >status; } | true; exit $(cat status)";
    int rc = std::system(piped.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    if (std::filesystem::exists("/dev/full")) {
        for (const char* flag : {"--help", "--version"}) {
            rc = std::system((in + "'" + exe + "' " + flag + " >/dev/full").c_str());
            ASSERT_TRUE(WIFEXITED(rc));
            EXPECT_EQ(WEXITSTATUS(rc), 1) << flag;
        }
    }
}

}  // namespace
