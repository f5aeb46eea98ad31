// End to end, the runs that cannot complete the point list (status 2): a
// message on standard error, never a list that passes for complete.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "e2e.h"
#include "by_name.h"

namespace {

using e2e::args;
using e2e::outcome;
using e2e::scratch;
using e2e::timed_run;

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

struct full_disk_run {
    const char* name;
    args arg;  // all arguments after the program name
};

std::ostream& operator<<(std::ostream& os, const full_disk_run& r)
{
    return os << r.name;
}

class full_disk : public testing::TestWithParam<full_disk_run> {};

// temp.txt on a full disk: status 2 and one message, within a second.
TEST_P(full_disk, status_2_and_one_message)
{
    const full_disk_run& r = GetParam();
    scratch s;
    s.put("ref.txt", e2e::worked_ref);
    std::string why;
    if (!s.full_device("temp.txt", &why)) {
        GTEST_SKIP() << why;
    }
    const outcome o = timed_run(s, r.arg);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "clothoid: cannot write temp.txt: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(
    writes, full_disk,
    testing::Values(
        // A full disk must not pass for a complete point list.
        full_disk_run{"worked_example", e2e::worked_args},
        // Found while lines are still being written, not only when the file
        // is closed: 5001 lines, some 320 kB, more than the writer holds
        // before it writes.
        full_disk_run{"more_lines_than_the_writer_holds", {"ref.txt", "10000", "0", "5000", "1", "1"}},
        // The run ends at the first failed write: a hundred million
        // stations, which take seconds to compute, are not computed for
        // nothing.
        full_disk_run{"hundred_million_stations", {"ref.txt", "100", "0", "100", "0.000001", "1"}}),
    by_name());

// A file-size limit (ulimit -f) once ended the run by SIGXFSZ, status 153 and
// no message; it is a failed write like a full disk.
TEST(writes, file_size_limit_is_status_2)
{
#if defined(RLIMIT_FSIZE) && defined(SIGXFSZ)
    scratch s;
    s.put("ref.txt", e2e::worked_ref);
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
    EXPECT_NE(o.err.find(" cannot be computed within the range of a double; temp.txt holds the "), std::string::npos)
        << o.err;
    EXPECT_EQ(o.temp.find("inf"), std::string::npos);
    EXPECT_EQ(o.temp.find("nan"), std::string::npos);
    EXPECT_GT(o.temp.size(), 0U);
}

}  // namespace
