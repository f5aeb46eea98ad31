// The station loop on one thread and on several, in chunks of every size,
// against the plainest loop: one station at a time, placed, formatted and
// written in order.  The bytes and the outcome must be the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif
#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include "driver/stations.h"
#include "skips.h"

namespace {

using driver::frame;
using driver::loop_end;
using driver::placer;
using driver::spread;

struct span {
    double l1;
    double l2;
    double pch;
};

// The stations as the loop has always produced them.
std::vector<double> plain_stations(const span& s)
{
    std::vector<double> l;
    for (double x = s.l1; x < s.l2; x = x + s.pch) {
        l.push_back(x);
    }
    l.push_back(s.l2);
    return l;
}

// The lines of the plain loop up to the first point that is not finite.
struct plain_run {
    std::string text;
    loop_end end;
};

plain_run plain(const placer& placing, const span& s)
{
    plain_run r = {"", {0, std::nullopt}};
    for (const double l : plain_stations(s)) {
        const driver::point p = placing.at(l);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            r.end.lost_at = l;
            break;
        }
        char line[driver::line_max];
        r.text.append(line, driver::format_line(p.y, p.x, line));
        ++r.end.written;
    }
    return r;
}

// A spread as a failure names it.
std::string where(spread how)
{
    return "workers " + std::to_string(how.workers) + " chunk " + std::to_string(how.chunk);
}

class station_loop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A name of this process's own: under the test's name alone, two
        // runs of the suite on one machine (two builds, two CI jobs) wrote,
        // locked and removed each other's file, and a test now and then
        // found 0 bytes.
        static const unsigned salt = std::random_device{}();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("stations_test_") + std::to_string(salt) + "_" + info->test_suite_name() + "_" +
                 info->name() + ".txt");
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // What the file holds.
    std::string written() const
    {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The loop of the spread into the file, and what the file then holds.
    loop_end run(const placer& placing, const span& s, spread how, std::string* text, driver::pace* watch = nullptr)
    {
        driver::point_writer out;
        EXPECT_TRUE(out.open(path_.string().c_str()));
        const loop_end end =
            driver::station_loop(placing, driver::stations(s.l1, s.l2, s.pch), how, out, watch).write();
        EXPECT_TRUE(out.close()) << out.error();
        *text = written();
        return end;
    }

    void expect_same_as_plain(const placer& placing, const span& s, spread how, driver::pace* watch = nullptr)
    {
        const plain_run want = plain(placing, s);
        std::string got;
        const loop_end end = run(placing, s, how, &got, watch);
        EXPECT_EQ(end.written, want.end.written) << where(how);
        EXPECT_EQ(end.lost_at, want.end.lost_at) << where(how);
        EXPECT_TRUE(got == want.text) << where(how) << ": " << got.size() << " bytes, " << want.text.size() << " wanted";
    }

    std::filesystem::path path_;
};

// Chunks of one line, of a few lines, of sizes that divide the run and that
// leave one line over or one short, on no thread and on several.
const spread spreads[] = {{0, 1}, {0, 7}, {0, 2000}, {1, 1}, {1, 2000}, {2, 7},
                          {3, 13}, {8, 2000}, {4, 4999}, {4, 5000}, {4, 5001}, {15, 64}};

// The stations go through the repeated sums, L2 once at the end, whatever
// the number asked for at a time.
TEST(stations, repeated_sums_then_l2)
{
    for (const span s : {span{0.0, 100.0, 0.1}, span{0.0, 3.0, 1.0}, span{-5.0, -1.0, 10.0}, span{1.0, 2.0, 0.3}}) {
        const std::vector<double> want = plain_stations(s);
        for (const int max : {1, 3, 2000}) {
            driver::stations st(s.l1, s.l2, s.pch);
            std::vector<double> got;
            double buf[2000];
            for (int n; (n = st.next(buf, max)) > 0;) {
                ASSERT_LE(n, max);
                got.insert(got.end(), buf, buf + n);
            }
            EXPECT_EQ(got, want) << "l1 " << s.l1 << " max " << max;
        }
    }
}

// A run of 5,000 stations, in every spread: a chunk written twice, out of
// order or cut short shows as other bytes.
TEST_F(station_loop, every_spread_writes_the_plain_bytes)
{
    const placer placing(frame{10.0, -1.0, 1000.0, 2000.0, 1000.0, 0.3});
    for (const spread how : spreads) {
        expect_same_as_plain(placing, {0.0, 63.245, 63.245 / 4999.0}, how);
    }
}

// Over 1 MiB of lines: lines that cross the end of a piece of the writer.
TEST_F(station_loop, lines_across_the_writer_pieces_stay_whole)
{
    const placer placing(frame{100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0});
    for (const spread how : {spread{0, 2000}, spread{4, 2000}, spread{3, 777}}) {
        expect_same_as_plain(placing, {0.0, 100.0, 100.0 / 40000.0}, how);
    }
}

// Over 4 MiB of lines on threads, after the line of the start point (a run
// from L1 other than 0): the chunks' lines go round the writer's ring of
// pieces, chunks crossing its end.  A chunk put at the wrong place in the
// ring, or a piece written before it is full, shows as other bytes.
TEST_F(station_loop, lines_round_the_ring_after_the_start_line)
{
    const placer placing(frame{100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0});
    const span s = {0.5, 100.0, 99.5 / 150000.0};
    const plain_run want = plain(placing, s);
    ASSERT_GT(want.text.size(), std::size_t{4} << 20);
    for (const spread how : {spread{1, 2000}, spread{3, 777}, spread{8, 2000}, spread{5, 1}}) {
        driver::point_writer out;
        ASSERT_TRUE(out.open(path_.string().c_str()));
        driver::station_loop loop(placing, driver::stations(s.l1, s.l2, s.pch), how, out);
        loop.start(driver::point{1.25, -3.5});
        const loop_end end = loop.write();
        ASSERT_TRUE(out.close()) << out.error();
        const std::string got = written();
        char first[driver::line_max];
        const std::string whole = std::string(first, driver::format_line(1.25, -3.5, first)) + want.text;
        EXPECT_EQ(end.written, want.end.written + 1) << where(how);  // the start line counts
        EXPECT_FALSE(end.lost_at.has_value()) << where(how);
        EXPECT_TRUE(got == whole) << where(how) << ": " << got.size() << " bytes, " << whole.size() << " wanted";
    }
}

// The workers start before the file is opened (the first chunks formatted
// while the system empties the old list): the ring filled before the open
// must go out whole and in order, and a loop whose open is refused must
// stop its workers and leave the file as it was.
TEST_F(station_loop, started_before_the_open)
{
    const placer placing(frame{100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0});
    const span s = {0.0, 100.0, 100.0 / 300000.0};
    const plain_run want = plain(placing, s);
    for (const spread how : {spread{0, 2000}, spread{4, 2000}, spread{12, 500}}) {
        {
            std::ofstream(path_, std::ios::binary) << "kept";
            driver::point_writer out;
            driver::station_loop loop(placing, driver::stations(s.l1, s.l2, s.pch), how, out);
            loop.start();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }  // the open refused: the loop dropped unwritten
        EXPECT_EQ(written(), "kept") << where(how);
        driver::point_writer out;
        driver::station_loop loop(placing, driver::stations(s.l1, s.l2, s.pch), how, out);
        loop.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the ring full before the open
        ASSERT_TRUE(out.open(path_.string().c_str()));
        const loop_end end = loop.write();
        ASSERT_TRUE(out.close()) << out.error();
        EXPECT_EQ(end.written, want.end.written) << where(how);
        const std::string got = written();
        EXPECT_TRUE(got == want.text) << where(how) << ": " << got.size() << " bytes, " << want.text.size() << " wanted";
    }
}

// The point at a station in the middle leaves the range of a double (the
// width swings through +y near y = 5e307): every spread stops there, with
// the lines before it and no line of a later chunk, whichever chunk or
// place in a chunk the station falls on.
TEST_F(station_loop, stops_at_the_first_lost_point_in_any_chunk)
{
    const placer placing(frame{1.0, 1.0, 1.5e308, 0.0, 5e307, 0.0});
    // 0.000005: over 3 MiB of lines before the lost point, the text ring of
    // the threads gone round (in chunks of 7 lines and up: one-line chunks
    // of so many stations take long and add no other ending).
    for (const double pch : {0.01, 0.0007, 0.0001, 0.000005}) {
        const span s = {2.5066, 4.3416, pch};
        const bool long_run = pch < 0.00001;
        ASSERT_TRUE(plain(placing, s).end.lost_at.has_value()) << pch;
        ASSERT_TRUE(!long_run || plain(placing, s).text.size() > std::size_t{3} << 20);
        for (const spread how : spreads) {
            if (!long_run || how.chunk >= 7) {
                expect_same_as_plain(placing, s, how);
            }
        }
    }
}

// A worker late on purpose: the first chunk from chunk `from` on that a
// worker takes, it holds until the writing thread's own copy of it counts.
// The writing thread, when it takes such a chunk before any worker has,
// waits for a worker to take one, so that a worker is late every time.
// (Each wait gives up after a minute, so that a loop that never takes its
// own copy fails instead of hanging.)
class late_worker : public driver::pace {
public:
    // Holds the first chunk from `from` to `to` that a worker takes.
    explicit late_worker(std::size_t from, std::size_t to = SIZE_MAX) : from_(from), to_(to) {}

    void taken(std::size_t n, bool writes) override
    {
        std::unique_lock<std::mutex> lock(mu_);
        if (n < from_ || n > to_ || held_) {
            return;
        }
        if (writes) {
            changed_.wait_for(lock, std::chrono::minutes(1), [this] { return held_.has_value(); });
            return;
        }
        held_ = n;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return twinned_; });
    }

    void twinned(std::size_t n) override
    {
        const std::lock_guard<std::mutex> lock(mu_);
        if (held_ == n) {
            twinned_ = true;
            changed_.notify_all();
        }
    }

    // The chunk held, and whether the writing thread's copy of it counted.
    std::optional<std::size_t> held() const { return held_; }
    bool twinned() const { return twinned_; }

private:
    const std::size_t from_;
    const std::size_t to_;
    std::mutex mu_;
    std::condition_variable changed_;
    std::optional<std::size_t> held_;
    bool twinned_ = false;
};

// The writing thread formats the first chunk without its place itself when
// the worker that took it is late, and its copy stands in the text: the
// same bytes as the plain loop, whichever chunk is late (the first, one in
// the middle, the one before the last, one that holds the lost point).
TEST_F(station_loop, a_late_worker_leaves_its_chunk_to_the_writing_thread)
{
    const placer placing(frame{10.0, -1.0, 1000.0, 2000.0, 1000.0, 0.3});
    const span s = {0.0, 63.245, 63.245 / 4999.0};  // 5000 stations
    for (const spread how : {spread{1, 13}, spread{3, 777}, spread{4, 1000}, spread{8, 64}}) {
        const std::size_t chunks = (5000 + how.chunk - 1) / how.chunk;
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, chunks / 2, chunks - 2}) {
            late_worker watch(from);
            expect_same_as_plain(placing, s, how, &watch);
            EXPECT_TRUE(watch.held().has_value()) << where(how) << " from " << from;
            EXPECT_TRUE(watch.twinned()) << where(how) << " from " << from << ": the writing thread's copy not taken";
        }
    }
    // The point at a station in the middle is lost (as in the test below):
    // the late chunk is the one before the lost point's or the lost point's
    // own (the writing thread may take the first), which ends the text.
    // No chunk after the lost point's is held: a worker may tell of taking
    // one before another tells of the lost point's, and none after it is
    // ever placed, so none would be copied.
    const placer losing(frame{1.0, 1.0, 1.5e308, 0.0, 5e307, 0.0});
    const span lossy = {2.5066, 4.3416, 0.0007};
    const plain_run cut = plain(losing, lossy);
    ASSERT_TRUE(cut.end.lost_at.has_value());
    const std::size_t lost_chunk = static_cast<std::size_t>(cut.end.written / 13);
    ASSERT_GT(lost_chunk, 1U);
    late_worker watch(lost_chunk - 1, lost_chunk);
    expect_same_as_plain(losing, lossy, {3, 13}, &watch);
    EXPECT_TRUE(watch.twinned()) << "the chunk of the lost point, " << lost_chunk;
}

// The loop ends when a write fails, on any number of threads: the writer
// that stops must not leave the others waiting for ever.
TEST(stations, full_disk_ends_the_loop)
{
    // A regular file left in its place would fill the disk instead.
    if (!std::filesystem::is_character_file("/dev/full")) {
        GTEST_SKIP() << "/dev/full is not a character device here";
    }
    const placer placing(frame{100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0});
    for (const spread how : spreads) {
        if (how.chunk < 7) {
            continue;  // over a MiB in chunks of one line takes long; chunk sizes 7 and up cover the ending
        }
        driver::point_writer out;
        ASSERT_TRUE(out.open("/dev/full"));
        const loop_end end = driver::station_loop(placing, driver::stations(0.0, 100.0, 0.0001), how, out).write();
        EXPECT_TRUE(out.failed()) << how.workers;
        EXPECT_FALSE(end.lost_at.has_value());
        EXPECT_LT(end.written, 1000001) << "the loop went on after the failed write";
        EXPECT_FALSE(out.close());
    }
}

#if defined(__linux__) && defined(RLIMIT_AS)
// In a child process: the loop of the spread into path with room bytes of
// address space left beyond what the process has mapped, ending the process
// with 0 when it wrote lines lines and closed the file.
[[noreturn]] void run_in_little_room(const placer& placing, const span& s, spread how, const std::string& path,
                                     long long lines, long long room)
{
    driver::point_writer out;
    if (!out.open(path.c_str())) {
        std::_Exit(3);
    }
    long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit lim{};
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + room);
    if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0) {
        std::_Exit(4);
    }
    const loop_end end = driver::station_loop(placing, driver::stations(s.l1, s.l2, s.pch), how, out).write();
    std::_Exit(out.close() && end.written == lines ? 0 : 5);
}
#endif

// A thread refused (no address space left for its stack, a limit on
// processes) once ended a long run by std::terminate, status 134, with the
// list cut off: the workers that did start, or else the calling thread
// alone, do the work.
TEST_F(station_loop, threads_refused_leave_the_work_to_the_others)
{
#if defined(__linux__) && defined(RLIMIT_AS)
    if (skips::sanitized) {
        GTEST_SKIP() << "a sanitizer's allocator needs more address space than the limit leaves";
    }
    const placer placing(frame{100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0});
    const span s = {0.0, 100.0, 100.0 / 99999.0};
    const plain_run want = plain(placing, s);
    // Room for the loop's buffers on four workers (some 4 MiB) but not for a
    // thread's stack (8 MiB by default), or for one stack and not two.
    for (const long long room : {6LL << 20, 14LL << 20}) {
        EXPECT_EXIT(run_in_little_room(placing, s, {4, 2000}, path_.string(), want.end.written, room),
                    testing::ExitedWithCode(0), "")
            << room;
        const std::string got = written();
        EXPECT_TRUE(got == want.text) << room << ": " << got.size() << " bytes, " << want.text.size() << " wanted";
    }
#else
    GTEST_SKIP() << "no limit on the address space here";
#endif
}

// Short runs start no thread; long ones at most one worker per core.
TEST(stations, threads_only_for_long_runs)
{
    EXPECT_EQ(driver::spread_for(10.0).workers, 0);
    EXPECT_EQ(driver::spread_for(NAN).workers, 0);
    const spread big = driver::spread_for(1e7);
    EXPECT_LT(big.workers, std::max(2, static_cast<int>(std::thread::hardware_concurrency())));
}

}  // namespace
