#include "e2e.h"

#include "driver/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>  // NOMINMAX, WIN32_LEAN_AND_MEAN: clothoid_flags
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace e2e {

namespace {

// The command the tool runs under, from CLOTHOID_E2E_WRAPPER, such as a
// memory checker: its words, split at spaces.
std::vector<std::string> wrapper()
{
    std::vector<std::string> words;
    const char* w = std::getenv("CLOTHOID_E2E_WRAPPER");
    std::istringstream in(w != nullptr ? w : "");
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// The program and its arguments as they are started: the wrapper's words,
// the tool, then args.
std::vector<std::string> command(const std::vector<std::string>& args)
{
    std::vector<std::string> cmd = wrapper();
    // Absolute: the tool runs in the scratch directory.  By way of UTF-8:
    // on Windows path(const char*) and string() take the bytes in the ANSI
    // code page or one byte per character, which mangles a build or
    // scratch folder named beyond ASCII (a user folder such as C:\Users\José).
    cmd.push_back(utf8(std::filesystem::absolute(utf8_path(CLOTHOID_EXE))));
    cmd.insert(cmd.end(), args.begin(), args.end());
    return cmd;
}

// A run that hangs is ended (status 124, as timeout(1) reports it) rather
// than holding up the whole suite; no run of these tests comes anywhere near
// this limit.
std::chrono::seconds hang_limit()
{
    return std::chrono::seconds(wrapper().empty() ? 60 : 600);
}

constexpr int status_hung = 124;

#ifdef _WIN32

std::wstring wide(const std::string& s)
{
    if (s.empty()) {
        return {};
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// One argument as the C run-time library splits the command line: quoted,
// with the backslashes before a quote doubled and the quote escaped.
std::wstring quoted(const std::wstring& a)
{
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : a) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(2 * backslashes, L'\\');
    return q + L"\"";
}

HANDLE inheritable(const std::wstring& name, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts cmd in dir with standard input empty and standard output and error
// into the files out and err; returns its exit status.  (No limits here.)
int start_process(const std::vector<std::string>& cmd, const std::filesystem::path& dir, const std::filesystem::path& out,
          const std::filesystem::path& err, const limits&)
{
    std::wstring line;
    for (const auto& a : cmd) {
        line += (line.empty() ? L"" : L" ") + quoted(wide(a));
    }
    if (line.size() >= 32767) {
        ADD_FAILURE() << "a command line of " << line.size() << " characters: Windows takes at most 32766";
        return -1;
    }
    // Handles are inherited by every process started while they are
    // inheritable: runs started at the same time by other threads must not
    // get these, or they hold the files open (and the files cannot be
    // removed) until they end.
    static std::mutex starting;
    std::unique_lock<std::mutex> one_at_a_time(starting);
    HANDLE in_h = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out_h = inheritable(out.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err_h = inheritable(err.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_h;
    si.hStdOutput = out_h;
    si.hStdError = err_h;
    PROCESS_INFORMATION pi{};
    const std::wstring program = wide(cmd[0]);
    // wine, loaded by many tests at once, now and then fails a start with an
    // internal error (1359) that the next attempt does not see: a few more
    // tries, but none for a program that is not there.
    BOOL started = FALSE;
    DWORD why = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
            break;
        }
        if (attempt > 0) {
            Sleep(static_cast<DWORD>(100 * attempt));
        }
        started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 dir.wstring().c_str(), &si, &pi);
        why = started ? 0 : GetLastError();
    }
    CloseHandle(in_h);
    CloseHandle(out_h);
    CloseHandle(err_h);
    one_at_a_time.unlock();
    if (!started) {
        ADD_FAILURE() << "cannot start " << cmd[0] << ": error " << why;
        return -1;
    }
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(hang_limit()).count();
    int status = 0;
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(limit)) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, status_hung);
        WaitForSingleObject(pi.hProcess, INFINITE);
        status = status_hung;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        status = static_cast<int>(code);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return status;
}

// Standard output and error are text streams on Windows: each line ends in
// CR LF where the tool writes LF.
std::string text_stream(std::string s)
{
    std::string t;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
            t += s[i];
        }
    }
    return t;
}

int process_id()
{
    return static_cast<int>(GetCurrentProcessId());
}

#else

// Starts cmd in dir with standard input empty, standard output and error
// into the files out and err, and the limits lim; returns its exit status,
// or 128 plus the signal that ended it, as a shell reports it.
int start_process(const std::vector<std::string>& cmd, const std::filesystem::path& dir, const std::filesystem::path& out,
          const std::filesystem::path& err, const limits& lim)
{
    rlimit room{};
    getrlimit(RLIMIT_AS, &room);
    if (lim.address_space != 0) {
        room.rlim_cur = static_cast<rlim_t>(lim.address_space);
    }
    std::vector<char*> argv;
    std::vector<std::string> words = cmd;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const std::string dir_s = dir.string();
    const std::string out_s = out.string();
    const std::string err_s = err.string();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot fork";
        return -1;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.  A process
        // group of its own, so that a hung run is ended with a wrapper's
        // children.
        ::setpgid(0, 0);
        const int in_fd = ::open("/dev/null", O_RDONLY);
        const int out_fd = ::open(out_s.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = ::open(err_s.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 ||
            ::dup2(err_fd, 2) < 0 || ::chdir(dir_s.c_str()) != 0) {
            ::_exit(126);
        }
        ::close(in_fd);
        ::close(out_fd);
        ::close(err_fd);
        if (lim.address_space != 0 && ::setrlimit(RLIMIT_AS, &room) != 0) {
            ::_exit(126);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + hang_limit();
    int rc = 0;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        const pid_t r = ::waitpid(pid, &rc, WNOHANG);
        if (r == pid) {
            break;
        }
        if (r < 0 && errno != EINTR) {
            ADD_FAILURE() << "waitpid failed";
            return -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &rc, 0);
            return status_hung;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::microseconds(20000));
    }
    if (WIFEXITED(rc)) {
        return WEXITSTATUS(rc);
    }
    return WIFSIGNALED(rc) ? 128 + WTERMSIG(rc) : -1;
}

std::string text_stream(std::string s)
{
    return s;
}

int process_id()
{
    return static_cast<int>(::getpid());
}

#endif

}  // namespace

scratch::scratch()
{
    // A name no other directory has: Windows soon gives a process id to the
    // next process, and a directory left behind by an earlier test binary
    // of the same id once made this one fail.  create_directory is false
    // when the name is taken.
    static std::atomic<int> count{0};
    static const auto salt = std::random_device{}();
    const auto base = std::filesystem::temp_directory_path();
    do {
        dir_ = base / ("clothoid-e2e-" + std::to_string(process_id()) + "-" + std::to_string(salt % 1000000) + "-" +
                       std::to_string(count++));
    } while (!std::filesystem::create_directory(dir_));
}

scratch::~scratch()
{
    // Read-only files (a test's) stay on Windows unless made writable first.
    // A link is left alone: a change of its mode would be one of what it
    // points at (a link to /dev/full once made that device executable).
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                         ignored);
        }
    }
    std::filesystem::remove_all(dir_, ec);
}

void scratch::put(const std::string& name, const std::string& bytes) const
{
    std::ofstream f(dir_ / utf8_path(name), std::ios::binary);
    f << bytes;
}

namespace {

// Names of their own for the outputs of each run, for runs at the same time
// in one directory.
std::string next_run()
{
    static std::atomic<int> calls{0};
    return std::to_string(calls++);
}

std::string stderr_name(const std::string& n)
{
    return ".stderr" + n;
}

}  // namespace

outcome scratch::run(const std::vector<std::string>& args, const limits& lim) const
{
    return run_as(args, lim, next_run());
}

running scratch::start(const std::vector<std::string>& args) const
{
    return running(*this, args);
}

// Removes the files of a run's outputs and notes the run's temp.txt.
void scratch::gather(outcome& o, const std::filesystem::path& out, const std::filesystem::path& err) const
{
    std::error_code ec;
    std::filesystem::remove(out, ec);
    std::filesystem::remove(err, ec);
    const auto temp = dir_ / "temp.txt";
    o.has_temp = std::filesystem::is_regular_file(temp);
    if (o.has_temp) {
        o.temp = slurp(temp);
    }
}

outcome scratch::run_as(const std::vector<std::string>& args, const limits& lim, const std::string& n) const
{
    const auto out = dir_ / (".stdout" + n);
    const auto err = dir_ / stderr_name(n);
    const auto begin = std::chrono::steady_clock::now();
    outcome o;
    o.status = start_process(command(args), dir_, out, err, lim);
    o.took = std::chrono::steady_clock::now() - begin;
    o.out = text_stream(slurp(out));
    o.err = text_stream(slurp(err));
    gather(o, out, err);
    return o;
}

outcome scratch::run_in_process(const std::vector<std::string>& args) const
{
    std::vector<std::string> own = args;
    std::vector<char*> argv;
    static char name[] = "clothoid";
    argv.push_back(name);
    for (std::string& a : own) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const auto out = dir_ / ".stdout";
    const auto err = dir_ / ".stderr";
    std::FILE* fo = std::fopen(out.string().c_str(), "wb");
    std::FILE* fe = std::fopen(err.string().c_str(), "wb");
    outcome o;
    if (fo == nullptr || fe == nullptr) {
        ADD_FAILURE() << "cannot open the outputs in " << utf8(dir_);
    } else {
        const auto begin = std::chrono::steady_clock::now();
        o.status = driver::run(static_cast<int>(argv.size() - 1), argv.data(), utf8(dir_), fo, fe);
        o.took = std::chrono::steady_clock::now() - begin;
    }
    for (std::FILE* f : {fo, fe}) {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    o.out = slurp(out);
    o.err = slurp(err);
    gather(o, out, err);
    return o;
}

running::running(const scratch& s, const std::vector<std::string>& args)
{
    const std::string n = next_run();
    err_ = s.dir() / stderr_name(n);
    t_ = std::thread([this, &s, args, n] {
        o_ = s.run_as(args, {}, n);
        done_ = true;
    });
}

running::~running()
{
    if (t_.joinable()) {
        t_.join();
    }
}

bool running::wait_for_err(const std::string& text, std::chrono::steady_clock::duration limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool ended = done_;
        if ((ended ? o_.err : slurp(err_)).find(text) != std::string::npos) {
            return true;
        }
        if (ended) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

outcome running::finish()
{
    t_.join();
    return o_;
}

#ifdef _WIN32

holder::holder(const std::filesystem::path& p, bool exclusive)
{
    const HANDLE h = CreateFileW(p.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << p.string() << ": error " << GetLastError();
        return;
    }
    OVERLAPPED from_start = {};
    if (!LockFileEx(h, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &from_start)) {
        ADD_FAILURE() << "cannot lock " << p.string() << ": error " << GetLastError();
    }
    h_ = h;
}

void holder::append(const std::string& bytes)
{
    LARGE_INTEGER end = {};
    DWORD n = 0;
    if (!SetFilePointerEx(h_, end, nullptr, FILE_END) ||
        !WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n != bytes.size()) {
        ADD_FAILURE() << "cannot append to the held file: error " << GetLastError();
    }
}

std::string holder::read()
{
    LARGE_INTEGER start = {};
    SetFilePointerEx(h_, start, nullptr, FILE_BEGIN);
    std::string s;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h_, buf, sizeof buf, &n, nullptr) && n > 0) {
        s.append(buf, n);
    }
    return s;
}

void holder::release()
{
    if (h_ != nullptr) {
        // Windows lets go of the lock of a closed handle only in its own time.
        OVERLAPPED from_start = {};
        UnlockFileEx(h_, 0, MAXDWORD, MAXDWORD, &from_start);
        CloseHandle(h_);
        h_ = nullptr;
    }
}

std::string holder_process()
{
    return "";
}

std::string reason(const std::string&)
{
    return "...";
}

bool scratch::full_device(const std::string&, std::string* why) const
{
    *why = "no device on Windows takes no byte as /dev/full does";
    return false;
}

#else

holder::holder(const std::filesystem::path& p, bool exclusive)
{
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd_ < 0) {
        ADD_FAILURE() << "cannot open " << p << ": " << std::strerror(errno);
        return;
    }
    struct flock whole = {};
    whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_SETLK, &whole) != 0) {
        ADD_FAILURE() << "cannot lock " << p << ": " << std::strerror(errno);
    }
}

void holder::append(const std::string& bytes)
{
    if (::lseek(fd_, 0, SEEK_END) < 0 ||
        ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ADD_FAILURE() << "cannot append to the held file: " << std::strerror(errno);
    }
}

std::string holder::read()
{
    std::string s;
    char buf[4096];
    off_t at = 0;
    for (ssize_t n; (n = ::pread(fd_, buf, sizeof buf, at)) > 0; at += n) {
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

void holder::release()
{
    if (fd_ >= 0) {
        ::close(fd_);  // the lock goes with the close
        fd_ = -1;
    }
}

std::string holder_process()
{
    return " (process " + std::to_string(::getpid()) + ")";
}

std::string reason(const std::string& posix)
{
    return posix + "\n";
}

bool scratch::full_device(const std::string& name, std::string* why) const
{
    struct stat full = {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) {
        // It once was a regular file that took 32 MB of a run before failing.
        *why = "/dev/full is not a character device here";
        return false;
    }
    const std::filesystem::path p = dir_ / name;
    if (::mknod(p.c_str(), S_IFCHR | 0666, full.st_rdev) == 0) {
        // A folder on a file system mounted nodev has the node but not the device.
        const int fd = ::open(p.c_str(), O_WRONLY);
        const bool takes_none = fd >= 0 && ::write(fd, "x", 1) < 0 && errno == ENOSPC;
        if (fd >= 0) {
            ::close(fd);
        }
        if (takes_none) {
            return true;
        }
        ::unlink(p.c_str());
    }
    std::error_code ec;
    std::filesystem::create_symlink("/dev/full", p, ec);
    if (ec) {
        *why = "neither a device node nor a link to /dev/full can be made here: " + ec.message();
        return false;
    }
    return true;
}

#endif

holder::~holder()
{
    release();
}

std::filesystem::path utf8_path(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string utf8(const std::filesystem::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

#ifndef CLOTHOID_E2E_SLOW
#define CLOTHOID_E2E_SLOW 1
#endif

bool wrapped()
{
    return !wrapper().empty();
}

std::chrono::steady_clock::duration time_limit(std::chrono::steady_clock::duration plain)
{
    return (wrapper().empty() ? 1 : 30) * CLOTHOID_E2E_SLOW * plain;
}

args with(std::size_t pos, const std::string& text, args a)
{
    a[pos] = text;
    return a;
}

outcome timed_run(const scratch& s, const args& a)
{
    const outcome o = s.run(a);
    EXPECT_LT(o.took, time_limit(std::chrono::seconds(1)))
        << "the run took " << std::chrono::duration<double>(o.took).count() << " s";
    return o;
}

void expect_lines(const outcome& o, const lines& expected)
{
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(o.has_temp);
    EXPECT_EQ(o.temp, crlf(expected));
}

void expect_err(const std::string& got, const std::string& want)
{
    if (want.size() >= 3 && want.compare(want.size() - 3, 3, "...") == 0) {
        EXPECT_EQ(got.substr(0, want.size() - 3), want.substr(0, want.size() - 3));
    } else {
        EXPECT_EQ(got, want);
    }
}

void expect_refused(const outcome& o, const std::string& out, const std::string& err)
{
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, out);
    expect_err(o.err, err);
    EXPECT_EQ(o.temp, kept_temp);
}

void expect_same_file(const outcome& o1, const outcome& o2)
{
    EXPECT_EQ(o1.status, 0);
    EXPECT_EQ(o1.out, "");
    EXPECT_EQ(o1.err, "");
    EXPECT_EQ(o2.status, 0);
    EXPECT_FALSE(o1.temp.empty());
    EXPECT_EQ(o1.temp, o2.temp);
}

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    if (f) {
        s << f.rdbuf();  // whole blocks: point lists of megabytes come up
    }
    return s.str();
}

std::string crlf(const lines& l)
{
    std::string s;
    for (const auto& line : l) {
        s += line + "\r\n";
    }
    return s;
}

}  // namespace e2e
