// End to end, the runs that are refused (status 1): the exact messages, and
// an existing temp.txt left as it was.  Every run of the table ends within a
// second.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e.h"
#include "skips.h"
#include "by_name.h"

namespace {

using e2e::args;
using e2e::outcome;
using e2e::scratch;
using e2e::timed_run;
using e2e::with;

const std::string& ref = e2e::worked_ref;
const std::string& kept = e2e::kept_temp;
const args& worked = e2e::worked_args;

const std::string long_digits(100000, '0');
const std::string beyond = " is beyond the range of a double\n";

struct refusal {
    const char* name;
    std::string file;  // the reference-point file ref.txt
    args arg;          // all arguments after the program name
    std::string out;   // expected standard output
    std::string err;   // expected standard error, or its start when it ends with "..."
    const char* needs = nullptr;  // a file of the system the case needs, or none
};

std::ostream& operator<<(std::ostream& os, const refusal& r)
{
    return os << r.name;
}

// Why a row cannot run here, or "".
std::string cannot_run(const refusal& r)
{
    if (r.needs != nullptr && skips::windows) {
        return std::string("not on Windows: needs ") + r.needs;
    }
    if (r.needs != nullptr && !std::filesystem::exists(r.needs)) {
        return std::string("no ") + r.needs + " here";
    }
    if (skips::too_long_for_windows(r.arg)) {
        return "an argument longer than a Windows command line (32767 characters)";
    }
    return "";
}

// A row's scratch folder with its ref.txt and a temp.txt to keep.
class refuses : public testing::TestWithParam<refusal> {
protected:
    void SetUp() override
    {
        if (const std::string why = cannot_run(GetParam()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        s.put("ref.txt", GetParam().file);
        s.put("temp.txt", kept);
    }

    scratch s;
};

TEST_P(refuses, status_1_and_temp_untouched)
{
    const refusal& r = GetParam();
    e2e::expect_refused(timed_run(s, r.arg), r.out, r.err);
}

// The same rows through run() in this process: the same status and texts,
// on the streams and with the temp.txt of the folder it is given.  Here the
// memory and the descriptors of a refused run show: one it did not give
// back is a leak of the test under the sanitizers.  The file ref.txt is
// named by its path in the folder, and so in the messages.
TEST_P(refuses, in_process_the_same)
{
    const refusal& r = GetParam();
    args a = r.arg;
    std::string out = r.out;
    std::string err = r.err;
    if (!a.empty() && a[0] == "ref.txt") {
        const std::string path = e2e::utf8(s.dir() / "ref.txt");
        a[0] = path;
        for (std::string* text : {&out, &err}) {
            for (std::size_t at = text->find("ref.txt"); at != std::string::npos;
                 at = text->find("ref.txt", at + path.size())) {
                text->replace(at, 7, path);
            }
        }
    }
    e2e::expect_refused(s.run_in_process(a), out, err);
}

// Refused silently: an A of 0, L1 and L2 of opposite signs, L1 not below L2.
INSTANTIATE_TEST_SUITE_P(
    arguments, refuses,
    testing::Values(
        refusal{"a_0", ref, with(1, "0"), "", ""}, refusal{"a_abc", ref, with(1, "abc"), "", ""},
        refusal{"a_minus_0", ref, with(1, "-0"), "", ""},
        // No names of infinity or not-a-number, no hexadecimal form: each reads as 0.
        refusal{"a_inf", ref, with(1, "inf"), "", ""}, refusal{"a_nan", ref, with(1, "nan"), "", ""},
        refusal{"a_0x10", ref, with(1, "0x10"), "", ""}, refusal{"a_empty", ref, with(1, ""), "", ""},
        // An underflow reads as 0, and an A of 0 is refused.
        refusal{"a_1e_minus_400", ref, with(1, "1e-400"), "", ""},
        refusal{"a_100000_digits_underflow", ref, with(1, "0." + long_digits + "1"), "", ""},
        // The argument checks come before the file is looked at.
        refusal{"a_0_missing_file", ref, {"missing.txt", "0", "0", "50", "10", "1"}, "", ""},
        refusal{"opposite_signs", ref, {"ref.txt", "100", "-10", "10", "10", "1"}, "", ""},
        // L1 x L2 rounds to -0, and the product was the test: the stations
        // crossed 0.
        refusal{"opposite_signs_whose_product_underflows", ref, {"ref.txt", "100", "-1e-200", "1e-200", "1e-201", "1"},
                "", ""},
        refusal{"l1_equals_l2", ref, with(2, "50"), "", ""}, refusal{"l1_above_l2", ref, with(2, "60"), "", ""},
        refusal{"l1_1d3_not_below_l2", ref, with(2, "1d3"), "", ""},
        // Each reads as 0, and L1 = 0 is not below it.
        refusal{"l2_inf", ref, with(3, "inf"), "", ""}, refusal{"l2_nan", ref, with(3, "nan"), "", ""},
        refusal{"l2_0x10", ref, with(3, "0x10"), "", ""}, refusal{"l2_empty", ref, with(3, ""), "", ""},
        refusal{"l2_minus_0", ref, with(3, "-0"), "", ""}, refusal{"l2_1e_minus_400", ref, with(3, "1e-400"), "", ""}),
    by_name());

// A fault of the command line is one line and where to look, not the
// whole usage text (which once followed it, 20 lines on standard error).
const std::string try_help = "Try 'clothoid --help' for more information.\n";
INSTANTIATE_TEST_SUITE_P(
    usage, refuses,
    testing::Values(refusal{"too_few_arguments",
                            ref,
                            {"ref.txt", "100", "0", "50", "10"},
                            "",
                            "clothoid: 6 arguments are needed, 5 given\n" + try_help},
                    refusal{"no_arguments", ref, {}, "", "clothoid: 6 arguments are needed, 0 given\n" + try_help},
                    refusal{"unknown_option", ref, {"--bogus"}, "", "clothoid: unknown option --bogus\n" + try_help},
                    // A negative number is no option.
                    refusal{"one_negative_number", ref, {"-5"}, "", "clothoid: 6 arguments are needed, 1 given\n" + try_help}),
    by_name());

// Values beyond the range of a double, read or computed.
INSTANTIATE_TEST_SUITE_P(
    range, refuses,
    testing::Values(
        refusal{"a_overflow", ref, with(1, "1e400"), "", "clothoid: A 1e400" + beyond},
        refusal{"a_100000_digits_overflow", ref, with(1, "1" + long_digits), "", "clothoid: A 1" + long_digits + beyond},
        refusal{"l1_minus_1e400", ref, with(2, "-1e400"), "", "clothoid: L1 -1e400" + beyond},
        refusal{"l2_overflow", ref, with(3, "-1e400"), "", "clothoid: L2 -1e400" + beyond},
        refusal{"pitch_1e400", ref, with(4, "1e400"), "", "clothoid: pitch 1e400" + beyond},
        refusal{"width_1e400", ref, with(5, "1e400"), "", "clothoid: width 1e400" + beyond},
        refusal{"width_overflows_in_drawing_units", ref, with(5, "1e306"), "",
                "clothoid: width 1e306 is beyond the range of a double in drawing units (times 1000)\n"},
        refusal{"width_minus_1e306", ref, with(5, "-1e306"), "",
                "clothoid: width -1e306 is beyond the range of a double in drawing units (times 1000)\n"},
        refusal{"huge_a", ref, with(1, "1e200"), "",
                "clothoid: A 1e200 is out of range: its square leaves the range of a double\n"},
        refusal{"a_just_above_its_range", ref, with(1, "1.4e154"), "",
                "clothoid: A 1.4e154 is out of range: its square leaves the range of a double\n"},
        refusal{"tiny_a", ref, with(1, "1e-170"), "",
                "clothoid: A 1e-170 is out of range: its square leaves the range of a double\n"},
        // The square of A is subnormal but not 0: the tangent angle at L = 1 is infinite.
        refusal{"a_tiny_tangent_angle_infinite",
                ref,
                {"ref.txt", "1e-160", "0", "1", "1", "1"},
                "",
                "clothoid: the point at station 1 cannot be computed within the range of a double\n"},
        // The tangent angle overflows: a huge L against A.
        refusal{"huge_l",
                ref,
                {"ref.txt", "1", "0", "1e200", "1e190", "1"},
                "",
                "clothoid: the point at station 1e+200 cannot be computed within the range of a double\n"},
        // The width carries the point at L1 past the largest double.
        refusal{"point_at_l1_overflows",
                "hp1 1.7e308 0\nhp2 1.7e308 1\n",
                with(5, "1e304"),
                "",
                "clothoid: the point at station 0 cannot be computed within the range of a double\n"},
        refusal{"file_value_overflow", "hp1 1000 2e400\nhp2 1000 3000\n", worked, "",
                "clothoid: ref.txt: the \"hp1\" value 2e400 is beyond the range of a double\n"},
        refusal{"points_too_far_apart", "hp1 0 -1.5e308\nhp2 0 1.5e308\n", worked, "",
                "clothoid: ref.txt: the \"hp1\" and \"hp2\" points are too far apart for a double\n"}),
    by_name());

// A pitch too small to move the station: without the check the run would
// never end.
INSTANTIATE_TEST_SUITE_P(
    pitch, refuses,
    testing::Values(
        // The station would stop moving at 2^53.
        refusal{"pitch_cannot_advance",
                ref,
                {"ref.txt", "100", "0", "1e17", "1", "1"},
                "",
                "clothoid: pitch 1 is too small to advance the station between 0 and 1e+17 (it must exceed 8)\n"},
        // The widest gap lies at L1 when the stations are negative.
        refusal{"pitch_cannot_advance_negative_stations",
                ref,
                {"ref.txt", "100", "-1e17", "0", "1", "1"},
                "",
                "clothoid: pitch 1 is too small to advance the station between -1e+17 and 0 (it must exceed 8)\n"},
        refusal{"tiny_pitch",
                ref,
                {"ref.txt", "100", "0", "100", "1e-20", "1"},
                "",
                "clothoid: pitch 1e-20 is too small to advance the station between 0 and 100 (it must exceed "
                "7.105427357601002e-15)\n"},
        // Adding 1 to 1e16 is an exact tie between neighbours 2 apart, which
        // rounds back to 1e16.
        refusal{"pitch_exactly_half_the_gap",
                ref,
                {"ref.txt", "1e16", "10000000000000000", "10000000000000004", "1", "0"},
                "",
                "clothoid: pitch 1 is too small to advance the station between 1e+16 and 10000000000000004 (it "
                "must exceed 1)\n"}),
    by_name());

const std::string no_hp1 = "clothoid: ref.txt: no \"hp1\" line\n";

// The reference-point file: one that cannot be opened, or that lacks a point.
INSTANTIATE_TEST_SUITE_P(
    files, refuses,
    testing::Values(
        // The line on standard output as it has always been, and the
        // system's reason on standard error, which said nothing of why.
        refusal{"missing_file", ref, with(0, "missing.txt"), "cannot open : missing.txt\n",
                "clothoid: cannot open missing.txt: " + e2e::reason("No such file or directory")},
        // A directory is no reference-point file, on any platform.
        refusal{"directory_as_file", ref, with(0, "."), "cannot open : .\n",
                "clothoid: cannot open .: " + e2e::reason("Is a directory")},
        refusal{"empty_file_name", ref, with(0, ""), "cannot open : \n",
                "clothoid: cannot open : " + e2e::reason("No such file or directory")},
        // An escape sequence in a name reached the terminal on standard
        // error; the line for the CAD host keeps the bytes as they were.
        refusal{"control_bytes_in_name", ref, with(0, "a\x1b[2J\tb.txt"), "cannot open : a\x1b[2J\tb.txt\n",
                "clothoid: cannot open a\\x1B[2J\\x09b.txt: ..."},
        // It opens, but reading fails (EIO): the error once passed for the
        // end of the file and the run said no "hp1" line.
        refusal{"read_error", ref, with(0, "/proc/self/mem"), "",
                "clothoid: cannot read /proc/self/mem: Input/output error\n", "/proc/self/mem"},
        refusal{"no_hp1", "hp2 1000 3000\n", worked, "", no_hp1},
        refusal{"no_hp2", "hp1 1000 2000\n", worked, "", "clothoid: ref.txt: no \"hp2\" line\n"},
        refusal{"empty_file", "", worked, "", no_hp1},
        // Only the last hp1 line counts, and it has a single value.
        refusal{"last_hp1_short", "hp1 1000 2000\nhp2 1000 3000\nhp1 5\n", worked, "",
                "clothoid: ref.txt: the \"hp1\" line has 1 value, two are needed (y x)\n"},
        refusal{"hp2_no_values", "hp1 1000 2000\nhp2\n", worked, "",
                "clothoid: ref.txt: the \"hp2\" line has 0 values, two are needed (y x)\n"},
        refusal{"only_1a", "\x1a", worked, "", no_hp1},
        refusal{"only_1a_many", std::string(1000, '\x1a'), worked, "", no_hp1},
        // Nothing after the 0x1A is read.
        refusal{"1a_before_the_points", "\x1a" + ref, worked, "", no_hp1},
        refusal{"only_nul", std::string(1000, '\0'), worked, "", no_hp1},
        // A line's text ends at a NUL: here before its keyword.
        refusal{"nul_hides_hp2", "hp1 1000 2000\n" + std::string(1, '\0') + "hp2 1000 3000\n", worked, "",
                "clothoid: ref.txt: no \"hp2\" line\n"},
        // Every 255-character piece of the line is x's, the last with
        // " 1000 2000" after them.
        refusal{"keyword_token_of_100000", "hp1" + std::string(100000, 'x') + " 1000 2000\nhp2 1000 3000\n", worked,
                "", no_hp1},
        // The first piece holds "hp1" and 251 ones: a single value.
        refusal{"value_token_of_100000_cut", "hp1 " + std::string(100000, '1') + " 2000\nhp2 1000 3000\n", worked,
                "", "clothoid: ref.txt: the \"hp1\" line has 1 value, two are needed (y x)\n"}),
    by_name());

// ---- Memory refused.

// A threaded run short of memory (ulimit -v 8000) once ended by
// std::terminate, status 134, after temp.txt had been emptied.  From the
// least address space in which the tool starts at all upwards, every run
// ends with its whole list, or, short of memory before temp.txt is opened,
// with status 1, a message and temp.txt as it was; and a run of many
// stations, which takes threads, completes wherever one on a single thread
// does.
TEST(memory, refused_before_temp_txt_is_emptied)
{
#if !defined(__linux__)
    GTEST_SKIP() << "needs a limit on the address space that the system keeps (Linux)";
#else
    if (skips::sanitized || e2e::wrapped()) {
        GTEST_SKIP() << "a sanitizer's allocator, or valgrind, needs more address space than the limits leave";
    }
    scratch s;
    s.put("ref.txt", ref);
    const args one = {"ref.txt", "100", "0", "100", "0.01", "1"};          // 10,001 stations, on one thread
    const args threads = {"ref.txt", "100", "0", "100", "0.0005", "1"};   // 200,001 stations, on threads
    const std::string whole_one = s.run(one).temp;
    const std::string whole_threads = s.run(threads).temp;
    ASSERT_GT(whole_threads.size(), 6000000U);
    constexpr std::uint64_t kib = 1024;
    std::uint64_t least = 0;
    for (std::uint64_t k = 1024; k <= 65536 && least == 0; k += 256) {
        if (s.run({"--version"}, {k * kib}).status == 0) {
            least = k;
        }
    }
    ASSERT_NE(least, 0U) << "the tool does not start with 64 MiB of address space";
    std::uint64_t first_one = 0;      // the least room in which each completed
    std::uint64_t first_threads = 0;
    int refused = 0;
    // In steps of 16 KiB just above the least room the tool starts in: there
    // the C++ run time has had no room for its emergency pool of exceptions,
    // and a refusal ended in std::terminate (status 134).
    for (std::uint64_t k = least; k <= least + 16384; k += k < least + 512 ? 16 : 256) {
        for (const bool threaded : {false, true}) {
            s.put("temp.txt", kept);
            const outcome o = s.run(threaded ? threads : one, {k * kib});
            std::uint64_t& first = threaded ? first_threads : first_one;
            const std::string at = std::to_string(k) + " KiB, " + (threaded ? "threads" : "one thread");
            if (o.status == 0) {
                EXPECT_EQ(o.err, "") << at;
                EXPECT_TRUE(o.temp == (threaded ? whole_threads : whole_one)) << at << ": an incomplete list";
                first = first == 0 ? k : first;
            } else {
                ++refused;
                EXPECT_EQ(first, 0U) << at << ": refused, but completed with less room";
                e2e::expect_refused(o, "", "clothoid: out of memory; temp.txt is as it was\n");
            }
        }
    }
    EXPECT_GT(refused, 0) << "no limit was tight enough to refuse a run";
    ASSERT_NE(first_one, 0U);
    ASSERT_NE(first_threads, 0U);
    EXPECT_LE(first_threads, first_one) << "the threaded run needs more room than one thread";
#endif
}

// ---- Odd places for the files.

// The reason beside the line that says nothing of why.
TEST(temp, cannot_be_opened_when_a_directory)
{
    scratch s;
    s.put("ref.txt", ref);
    std::filesystem::create_directory(s.dir() / "temp.txt");
    const outcome o = s.run(worked);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "cannot open : temp.txt\n");
    e2e::expect_err(o.err, "clothoid: cannot open temp.txt: " + e2e::reason("Is a directory"));
    EXPECT_TRUE(std::filesystem::is_directory(s.dir() / "temp.txt"));
}

// A FIFO that no program reads once held the run in its open for ever.
TEST(temp, fifo_without_a_reader_cannot_be_opened)
{
#ifdef _WIN32
    E2E_POSIX_ONLY("a FIFO");
#else
    scratch s;
    s.put("ref.txt", ref);
    ASSERT_EQ(::mkfifo((s.dir() / "temp.txt").c_str(), 0644), 0);
    const outcome o = timed_run(s, worked);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "cannot open : temp.txt\n");
    EXPECT_EQ(o.err, "clothoid: cannot open temp.txt: it is a FIFO that no program reads\n");
    struct stat st = {};
    EXPECT_TRUE(::stat((s.dir() / "temp.txt").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
#endif
}

// A run or program that never lets go of temp.txt (a run stopped with kill
// -STOP, a CAD host) once held the next run silently for ever: it says
// after a second that it waits, and gives up after 20 s, refused with
// temp.txt as it was.
TEST(temp, held_for_ever_is_given_up_after_20_s)
{
    scratch s;
    s.put("ref.txt", ref);
    s.put("temp.txt", kept);
    e2e::holder held(s.dir() / "temp.txt", true);
    const outcome o = s.run(worked);
    held.release();
    const std::string who = e2e::holder_process();
    e2e::expect_refused(o, "cannot open : temp.txt\n",
                        "clothoid: waiting for temp.txt, which another run or program holds" + who +
                            "\nclothoid: cannot open temp.txt: another run or program has held it for 20 s" + who +
                            "\n");
    EXPECT_GE(o.took, std::chrono::seconds(20));
    EXPECT_LT(o.took, std::chrono::seconds(20) + e2e::time_limit(std::chrono::seconds(2)));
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
    e2e::expect_refused(s.run(worked), "cannot open : temp.txt\n",
                        "clothoid: cannot open temp.txt: " + e2e::reason("Permission denied"));
}

// A folder without write permission, where temp.txt cannot be created:
// refused as before the lock, and nothing left there.  Run through the shell
// so that the tool's outputs go outside the folder; root writes into any
// folder, so the case skips where the test itself could.
TEST(places, read_only_folder)
{
#ifdef _WIN32
    E2E_POSIX_ONLY("a POSIX shell and folder permissions");
#else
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
    EXPECT_EQ(e2e::slurp(s.dir() / "err"), "clothoid: cannot open temp.txt: Permission denied\n");
    EXPECT_TRUE(fs::is_empty(folder));
#endif
}

// A refused run that reads temp.txt must leave it as it was.
TEST(places, temp_txt_as_a_refused_reference_file_is_kept)
{
    scratch s;
    s.put("temp.txt", "hp1 1000 2000\n");
    const outcome o = timed_run(s, with(0, "temp.txt"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "clothoid: temp.txt: no \"hp2\" line\n");
    EXPECT_EQ(o.temp, "hp1 1000 2000\n");
}

TEST(places, link_to_a_directory_is_no_reference_file)
{
    E2E_POSIX_ONLY("a symbolic link, which Windows lets only administrators make");
    scratch s;
    s.put("temp.txt", kept);
    std::filesystem::create_directory_symlink(s.dir(), s.dir() / "link");
    e2e::expect_refused(timed_run(s, with(0, "link")), "cannot open : link\n",
                        "clothoid: cannot open link: Is a directory\n");
}

TEST(places, dev_null_is_an_empty_reference_file)
{
    E2E_POSIX_ONLY("/dev/null");
    scratch s;
    const outcome o = timed_run(s, with(0, "/dev/null"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "clothoid: /dev/null: no \"hp1\" line\n");
    EXPECT_FALSE(o.has_temp);
}

// The tool's own status, also when its standard output is a closed pipe (a
// signal once ended it with 141) or a full device (--help once said 0).
TEST(places, standard_output_that_cannot_be_written)
{
#ifdef _WIN32
    E2E_POSIX_ONLY("a POSIX shell for the closed pipe and /dev/full");
#else
    scratch s;
    const std::string exe = CLOTHOID_EXE;
    const std::string in = "cd '" + s.dir().string() + "' && ";
    const std::string piped =
        in + "{ '" + exe + "' missing.txt 100 0 50 10 1; echo $? >status; } | true; exit $(cat status)";
    int rc = std::system(piped.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    std::string why;
    if (!s.full_device("full", &why)) {
        GTEST_SKIP() << "no full device for standard output: " << why;
    }
    for (const char* flag : {"--help", "--version"}) {
        rc = std::system((in + "'" + exe + "' " + flag + " >full").c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), 1) << flag;
    }
#endif
}

}  // namespace
