// Runs the built tool in a scratch directory and collects what it did.
#ifndef CLOTHOID_TESTS_E2E_H
#define CLOTHOID_TESTS_E2E_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using args = std::vector<std::string>;
using lines = std::vector<std::string>;

struct outcome {
    int status = -1;
    std::string out;   // standard output
    std::string err;   // standard error
    bool has_temp = false;
    std::string temp;  // temp.txt afterwards, if any
    std::chrono::steady_clock::duration took{};  // how long the tool ran
};

// Skips a test that needs what only a POSIX system offers (a FIFO, ulimit,
// /dev/full, chmod, symbolic links, a shell), saying what.
#ifdef _WIN32
#define E2E_POSIX_ONLY(what) GTEST_SKIP() << "not on Windows: needs " << what
#else
#define E2E_POSIX_ONLY(what) static_cast<void>(0)
#endif

// The path named by UTF-8 text, on every platform, and back.
std::filesystem::path utf8_path(const std::string& name);
std::string utf8(const std::filesystem::path& p);

// The time a run may take: plain, or thirty times it when the tool runs
// under a wrapper (CLOTHOID_E2E_WRAPPER, such as valgrind), which is slow;
// ten times that again for a tool built with sanitizers or run under wine.
std::chrono::steady_clock::duration time_limit(std::chrono::steady_clock::duration plain);

// What a run is started with beyond its arguments.
struct limits {
    // A limit on the tool's address space, in bytes (setrlimit(RLIMIT_AS) in
    // the child before it starts the tool); 0 for none.  POSIX systems only.
    std::uint64_t address_space = 0;
};

class running;

// The tool runs under a wrapper (CLOTHOID_E2E_WRAPPER, such as valgrind).
bool wrapped();

// A fresh, empty directory of its own for one run.
class scratch {
public:
    scratch();
    ~scratch();
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // Writes name (UTF-8, a path relative to the directory) with exactly
    // these bytes.
    void put(const std::string& name, const std::string& bytes) const;

    // Runs the tool there with these arguments (passed unchanged), under the
    // command in CLOTHOID_E2E_WRAPPER if that is set.  Several threads may
    // run it at the same time.
    outcome run(const std::vector<std::string>& args, const limits& lim = {}) const;

    // Starts the tool there as run() does and returns while it runs.
    running start(const std::vector<std::string>& args) const;

    // Calls the tool's run() in this process, with temp.txt of the
    // directory and standard output and error into files there, without
    // changing the current directory: a relative name of the
    // reference-point file is one of the current directory.
    outcome run_in_process(const std::vector<std::string>& args) const;

    // Makes name a device that takes no byte, each write failing with "No
    // space left on device": a node of its own made with mknod where the
    // system allows it (as root), or else a link to /dev/full where that is
    // a character device.  False, with the reason in *why, where neither
    // can be had (no such device on Windows).
    bool full_device(const std::string& name, std::string* why) const;

private:
    friend class running;
    outcome run_as(const std::vector<std::string>& args, const limits& lim, const std::string& n) const;
    void gather(outcome& o, const std::filesystem::path& out, const std::filesystem::path& err) const;

    std::filesystem::path dir_;
};

// A run of the tool that a test started with scratch::start and has not
// yet waited for.
class running {
public:
    running(const running&) = delete;  // its thread writes o_ of this object
    running& operator=(const running&) = delete;
    ~running();

    // Waits until the run's standard error holds text, or the run has ended,
    // or limit has passed; true when it holds text.
    bool wait_for_err(const std::string& text, std::chrono::steady_clock::duration limit) const;

    // Waits for the end of the run: what it did.
    outcome finish();

private:
    friend class scratch;
    running(const scratch& s, const std::vector<std::string>& args);

    std::filesystem::path err_;     // its standard error while it runs
    outcome o_;                     // written by the thread, read after join
    std::atomic<bool> done_{false}; // set by the thread once o_ is written
    std::thread t_;                 // waits for the run
};

// The lock that another run or program (a CAD host reading the list) holds
// on a file: the test process opens the file, creating it, and locks it
// whole, exclusive or shared, as the tool does (fcntl, LockFileEx), until
// release().  On POSIX systems the lock belongs to the process and ends as
// any of its descriptors of the file is closed: while it is held, the test
// reads and writes the file only through the holder.
class holder {
public:
    holder(const std::filesystem::path& p, bool exclusive);
    ~holder();
    holder(const holder&) = delete;
    holder& operator=(const holder&) = delete;

    // Appends bytes to the file, through the holding handle.
    void append(const std::string& bytes);

    // The file's bytes, through the holding handle.
    std::string read();

    // Lets go of the lock and closes the file.
    void release();

private:
#ifdef _WIN32
    void* h_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The text of a message for the process that holds a lock, as the tool
// gives it: " (process N)" where the system tells it (POSIX), "" where it
// does not (Windows).
std::string holder_process();

// The system's reason at the end of a message: this text and the line end
// on POSIX systems; on Windows, whose texts differ, "..." (any text).
std::string reason(const std::string& posix);

// The worked example's reference-point file: start at x = 2000, y = 1000,
// initial tangent along the x axis.
inline const std::string worked_ref = "hp1 1000 2000\nhp2 1000 3000\n";

// Its point list for A = 100, L1 = 0, L2 = 50, pitch 10, width 1.
inline const lines worked_plus = {
    "pt 2.000000e+003 2.000000e+003", "pt 2.016654e+003 1.199498e+004", "pt 2.133130e+003 2.197920e+004",
    "pt 2.448923e+003 3.194894e+004", "pt 3.062981e+003 4.189449e+004", "pt 4.073207e+003 5.179726e+004",
};

// The same for A = -100: the curve mirrored across the initial tangent.
inline const lines worked_minus = {
    "pt 2.000000e+003 2.000000e+003", "pt 1.983321e+003 1.200497e+004", "pt 1.866470e+003 2.201920e+004",
    "pt 1.549053e+003 3.203891e+004", "pt 9.306226e+002 4.205432e+004", "pt -8.881167e+001 5.204661e+004",
};

// The worked example's arguments: A = 100, stations 0 to 50 by 10, width 1.
inline const args worked_args = {"ref.txt", "100", "0", "50", "10", "1"};

// Arguments a with the one at pos (0: the file, 1: A, 2: L1, 3: L2, 4: the
// pitch, 5: the width) replaced by text.
args with(std::size_t pos, const std::string& text, args a = worked_args);

// Runs the tool in s and checks that it ended within a second (see
// time_limit).
outcome timed_run(const scratch& s, const args& a);

// A temp.txt that a refused run must leave as it was.
inline const std::string kept_temp = "pt 1.000000e+000 2.000000e+000\r\n";

// What a completed run shows: status 0, nothing printed, and temp.txt of
// exactly these lines.
void expect_lines(const outcome& o, const lines& expected);

// Standard error as expected: an expected text that ends in "..." is
// matched by its start.
void expect_err(const std::string& got, const std::string& want);

// What a refused run shows: status 1, these outputs (err as expect_err
// matches it), and temp.txt still kept_temp.
void expect_refused(const outcome& o, const std::string& out, const std::string& err);

// Two completed runs that wrote the same point list, the first printing
// nothing.
void expect_same_file(const outcome& o1, const outcome& o2);

// Reads a whole file; empty when it does not exist.
std::string slurp(const std::filesystem::path& p);

// The lines joined with CR LF after each, as the point list writes them.
std::string crlf(const lines& l);

}  // namespace e2e

#endif
