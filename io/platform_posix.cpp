// The platform place on POSIX systems (Linux, the BSDs, macOS): what
// io/platform.h promises, on the calls of POSIX.  The build compiles this
// file for every target but Windows, whose half is platform_windows.cpp;
// what both share is in platform.cpp, over the calls of platform_system.h
// that this file gives.
//
// It holds: the names of files and the command line, which pass through as
// the bytes given; the reasons of failures (strerror); the lock of
// temp.txt and of the files read (the reference-point file, the point lists
// of the drawing programs: fcntl F_SETLK, the holder named by F_GETLK, the
// file known by device and inode); the point list opened with O_NONBLOCK,
// so that a FIFO with no reader fails at once instead of holding the open
// for ever; every file on a descriptor above 0, 1 and 2 (F_DUPFD_CLOEXEC),
// also when the program started with one of them closed; the signals of
// failed writes ignored (SIGPIPE, SIGXFSZ), so that they are reported as
// failed writes; and the output
// files replaced whole: made with O_EXCL, written through with fsync, put
// in place with rename, and removed by the handler of SIGINT, SIGTERM and
// SIGHUP while they are new; and the output names that are no file to
// replace: the file of standard output (device and inode), another user's
// file (st_uid against geteuid).
#include "io/platform.h"

#include "io/platform_system.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

// ---- Names, reasons and text ----------------------------------------------

std::filesystem::path file_path(const char* path)
{
    return std::filesystem::path(path);
}

namespace {

// fd, or when it is 0, 1 or 2 (a standard stream closed when the program
// started, whose number the system hands out again), a copy of it above
// them, the low one closed: otherwise what the program writes to standard
// output, believing it closed, would land in this file.  -1, with errno
// set, when no copy can be made.
int above_standard(int fd)
{
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int up = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int err = errno;
    ::close(fd);
    errno = err;
    return up;
}

// The stream fp of this mode, moved as above_standard moves a descriptor:
// nothing has been read or written through it yet.
std::FILE* stream_above_standard(std::FILE* fp, const char* mode)
{
    if (fp == nullptr || ::fileno(fp) > 2) {
        return fp;
    }
    const int up = ::fcntl(::fileno(fp), F_DUPFD_CLOEXEC, 3);
    const int err = errno;
    std::fclose(fp);  // the low descriptor; the file stays open on up
    if (up < 0) {
        errno = err;
        return nullptr;
    }
    std::FILE* moved = ::fdopen(up, mode);
    if (moved == nullptr) {
        const int e = errno;
        ::close(up);
        errno = e;
    }
    return moved;
}

}  // namespace

std::FILE* open_file(const char* path, const char* mode)
{
    return stream_above_standard(std::fopen(path, mode), mode);
}

std::FILE* scratch_file()
{
    return stream_above_standard(std::tmpfile(), "w+b");
}

std::string message_bytes(std::string_view text)
{
    return std::string(text);
}

std::string number_text(const char* arg)
{
    return arg;
}

void write_errors_not_signals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int close_file(std::FILE* fp)
{
    return std::fclose(fp);
}

// ---- The calls under the lock ---------------------------------------------

namespace sys {

std::string system_reason(int)
{
    return "";  // errno says it all
}

int open_fd(const char* path, bool for_writing, bool* held)
{
    *held = false;  // an open here is never shut out by another's
    // For writing without blocking: a FIFO that no process reads would hold
    // the open for ever, and fails at once instead (ENXIO).  The flag is
    // cleared once open.  A FIFO to read waits for its writer as ever.
    const int flags = for_writing ? O_WRONLY | O_CREAT | O_NONBLOCK : O_RDONLY;
    int fd = -1;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    fd = above_standard(fd);
    if (fd >= 0 && for_writing) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now == -1 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == -1) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return -1;
        }
    }
    return fd;
}

// The whole file, however far it grows, without waiting.
attempt try_lock(int fd, bool exclusive, long* holder)
{
    struct flock whole = {};
    whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    for (;;) {
        struct flock asked = whole;
        if (::fcntl(fd, F_SETLK, &asked) == 0) {
            return attempt::locked;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EACCES) {
            return attempt::unsupported;
        }
        // Who holds it; it may have let go just now.
        struct flock who = whole;
        *holder = ::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK ? static_cast<long>(who.l_pid) : 0;
        return attempt::held;
    }
}

// A regular file is the same when its device and inode are; a device or a
// FIFO is taken as it is.
bool still_named(int fd, const char* path)
{
    struct stat open_st = {};
    if (::fstat(fd, &open_st) != 0 || !S_ISREG(open_st.st_mode)) {
        return true;
    }
    struct stat named = {};
    return ::stat(path, &named) == 0 && named.st_dev == open_st.st_dev && named.st_ino == open_st.st_ino;
}

// Empties a regular file; a device or a pipe (/dev/null, /dev/full) is
// written as it is.
bool empty_file(int fd)
{
    struct stat st = {};
    return ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0;
}

void close_fd(int fd)
{
    ::close(fd);
}

std::FILE* to_stream(int fd, const char* mode)
{
    return ::fdopen(fd, mode);
}

std::string open_failure(const char* path, int err)
{
    struct stat st = {};
    if (err == ENXIO && ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
        return "it is a FIFO that no program reads";
    }
    return error_reason(err);
}

}  // namespace sys

// ---- Output files replaced whole ------------------------------------------

bool sync_file(std::FILE* stream)
{
    if (std::fflush(stream) != 0) {
        return false;
    }
    int rc = 0;
    do {
        rc = ::fsync(::fileno(stream));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

namespace {

// The signals that end a program and that remove_on_signal handles.
constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP};

// The new file to remove when one of them ends the program: its name
// (pointing into doomed_name), and whether there is one.  Both are changed
// only while the signals are blocked, so the handler sees them whole.
std::string doomed_name;
const char* volatile doomed = nullptr;
volatile std::sig_atomic_t armed = 0;

// Blocks the ending signals for its lifetime.
class signals_held {
public:
    signals_held()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : ending) {
            sigaddset(&set, sig);
        }
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t old_;
};

// Removes the file, then ends the program by the signal as if there were
// no handler.  Only async-signal-safe calls.
extern "C" void end_on_signal(int sig)
{
    if (armed != 0) {
        ::unlink(doomed);
    }
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(sig, &plain, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(sig);
}

}  // namespace

std::string file_name(const std::filesystem::path& p)
{
    return p.native();
}

// The same file: its device and inode.  A pipe or a terminal has them too.
// A regular file only where standard output may write and writes at its
// end: opened for appending, or at an offset that is the file's size.
bool names_standard_output(const char* path)
{
    struct stat out = {};
    struct stat named = {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::stat(path, &named) != 0 || named.st_dev != out.st_dev ||
        named.st_ino != out.st_ino) {
        return false;
    }
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) {
        return false;
    }
    return !S_ISREG(out.st_mode) || (flags & O_APPEND) != 0 || ::lseek(STDOUT_FILENO, 0, SEEK_CUR) == out.st_size;
}

void standard_output_as_bytes() {}

bool names_device(const char*)
{
    return false;  // a device shows as one in its status
}

bool owned_by_another(const char* path)
{
    struct stat st = {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid();
}

std::string replace_file(const char* from, const char* to)
{
    const signals_held held;
    if (std::rename(from, to) != 0) {
        return error_reason(errno);
    }
    if (armed != 0 && std::strcmp(doomed, from) == 0) {
        armed = 0;
    }
    return "";
}

std::FILE* create_new(const char* path)
{
    // Made and named to the handler in one step, which no signal comes
    // between.
    const signals_held held;
    int fd = -1;
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return nullptr;
    }
    fd = above_standard(fd);
    if (fd < 0) {
        const int err = errno;
        ::unlink(path);
        errno = err;
        return nullptr;
    }
    std::FILE* fp = ::fdopen(fd, "wb");
    if (fp == nullptr) {
        const int err = errno;
        ::close(fd);
        ::unlink(path);
        errno = err;
        return nullptr;
    }
    try {
        remove_on_signal(path);
    } catch (...) {
        std::fclose(fp);
        ::unlink(path);
        throw;
    }
    return fp;
}

void remove_on_signal(const char* path)
{
    const signals_held held;
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (const int sig : ending) {
            struct sigaction was = {};
            if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) {
                continue;  // ignored from the start (nohup): stays so
            }
            struct sigaction on = {};
            on.sa_handler = end_on_signal;
            sigemptyset(&on.sa_mask);
            for (const int other : ending) {
                sigaddset(&on.sa_mask, other);
            }
            ::sigaction(sig, &on, nullptr);
        }
    }
    armed = 0;
    if (path != nullptr) {
        doomed_name = path;
        doomed = doomed_name.c_str();
        armed = 1;
    }
}

}  // namespace io
