#include "io/platform.h"

#include "io/utf.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace io {

void write_errors_not_signals()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

namespace {

using steady = std::chrono::steady_clock;

// What one try at a lock gave; moved: held, and the name no longer stands
// for the file tried (removed, renamed or replaced).
enum class attempt { locked, held, unsupported, moved };

// A wait for a lock, over the opens of one file.
struct waiting {
    bool noted = false;  // the note has been given
    long holder = 0;     // the holding process the last try saw, 0 when unknown
};

// Tries the lock until it is had, or the system cannot lock the file, or
// lock_give_up_after has passed since start (held); gives the note once,
// lock_note_after after start.  Between tries it sleeps, 1 ms at first and
// at most 16 ms: a lock let go is taken soon, and a wait costs next to
// nothing.
attempt wait_for(const std::function<attempt(long*)>& try_lock, const wait_note& note, steady::time_point start,
                 waiting& w)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const attempt a = try_lock(&w.holder);
        if (a != attempt::held) {
            return a;
        }
        const auto waited = steady::now() - start;
        if (!w.noted && waited >= lock_note_after) {
            w.noted = true;
            if (note.held) {
                note.held(w.holder);
            }
        }
        if (waited >= lock_give_up_after) {
            return attempt::held;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(16));
    }
}

}  // namespace

// ---- Output files replaced whole ------------------------------------------

#ifdef _WIN32

namespace {

// The new file to remove when a console event ends the program, and
// whether there is one; the handler runs on a thread of its own.
std::mutex doomed_lock;
std::wstring doomed;
bool armed = false;

BOOL WINAPI end_on_event(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        // Held until the process ends: no rename of the file comes after.
        doomed_lock.lock();
        if (armed) {
            DeleteFileW(doomed.c_str());  // opened with FILE_SHARE_DELETE
        }
    }
    return FALSE;  // the system's handler ends the process
}

}  // namespace

std::FILE* create_new(const char* path)
{
    // Made and named to the handler in one step, which no console event
    // comes between.
    const std::lock_guard<std::mutex> hold(doomed_lock);
    const std::filesystem::path name = file_path(path);
    // FILE_SHARE_DELETE: the handler of a console event can remove it open.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        errno = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? EEXIST : 0;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        DeleteFileW(name.c_str());
        return nullptr;
    }
    std::FILE* fp = _fdopen(fd, "wb");
    if (fp == nullptr) {
        _close(fd);
        DeleteFileW(name.c_str());
        return nullptr;
    }
    static const bool installed = SetConsoleCtrlHandler(end_on_event, TRUE) != 0;
    (void)installed;
    doomed = name.native();
    armed = true;
    return fp;
}

bool sync_file(std::FILE* stream)
{
    return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

std::string replace_file(const char* from, const char* to)
{
    const std::lock_guard<std::mutex> hold(doomed_lock);
    const std::filesystem::path wfrom = file_path(from);
    if (MoveFileExW(wfrom.c_str(), file_path(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
        armed = armed && doomed != wfrom.native();
        return "";
    }
    return error_reason(0);
}

void remove_on_signal(const char* path)
{
    static const bool installed = SetConsoleCtrlHandler(end_on_event, TRUE) != 0;
    (void)installed;
    const std::lock_guard<std::mutex> hold(doomed_lock);
    if (path != nullptr) {
        doomed = file_path(path).native();
    }
    armed = path != nullptr;
}

#else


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

#endif

#ifdef _WIN32

namespace {

std::wstring wide(std::string_view text)
{
    const std::u16string w = to_utf16(text);
    return std::wstring(w.begin(), w.end());
}

}  // namespace

std::filesystem::path file_path(const char* path)
{
    return std::filesystem::path(wide(path));
}

std::string error_reason(int err)
{
    const DWORD code = GetLastError();
    if ((err == 0 || err == EINVAL) && code != 0) {
        wchar_t* text = nullptr;
        const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
        const DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        if (n > 0 && text != nullptr) {
            std::u16string w(text, text + n);
            LocalFree(text);
            // The system's texts end in a full stop and a line end.
            while (!w.empty() && (w.back() == u'\n' || w.back() == u'\r' || w.back() == u' ' || w.back() == u'.')) {
                w.pop_back();
            }
            if (!w.empty()) {
                return to_utf8(w);
            }
        }
    }
    return err != 0 ? std::strerror(err) : "unknown error";
}

std::FILE* open_file(const char* path, const char* mode)
{
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

std::FILE* scratch_file()
{
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    // GetTempFileNameW makes an empty file of a new name, which is then
    // opened to be deleted once it is closed, also when the program ends.
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"clo", 0, name) == 0) {
        return nullptr;
    }
    const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* fp = _fdopen(fd, "w+b");
    if (fp == nullptr) {
        _close(fd);
    }
    return fp;
}

namespace {

// w in the ANSI code page with these flags of WideCharToMultiByte; *lossy,
// when asked for, tells whether a character had no form there.
std::string in_code_page(const std::wstring& w, DWORD flags, BOOL* lossy)
{
    const int wn = static_cast<int>(w.size());
    const int n = w.empty() ? 0 : WideCharToMultiByte(CP_ACP, flags, w.data(), wn, nullptr, 0, nullptr, lossy);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_ACP, flags, w.data(), wn, s.data(), n, nullptr, nullptr);
    }
    return s;
}

}  // namespace

std::string message_bytes(std::string_view text)
{
    if (GetACP() == CP_UTF8 || text.empty()) {
        return std::string(text);
    }
    BOOL lossy = FALSE;
    const std::string s = in_code_page(wide(text), WC_NO_BEST_FIT_CHARS, &lossy);
    return s.empty() || lossy ? std::string(text) : s;
}

std::string number_text(const char* arg)
{
    const std::string s = in_code_page(wide(arg), 0, nullptr);
    return s.empty() ? std::string(arg) : s;
}

int utf8_main(int argc, wchar_t** argv, int (*body)(int, char**))
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view a = argv[i];
        args.push_back(to_utf8(std::u16string(a.begin(), a.end())));
    }
    std::vector<char*> ptrs;
    for (std::string& a : args) {
        ptrs.push_back(a.data());
    }
    ptrs.push_back(nullptr);
    return body(argc, ptrs.data());
}

namespace {

int open_fd(const char* path, bool for_writing)
{
    if (for_writing) {
        return _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    }
    return _wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY);
}

// The file and anything beyond its end, without waiting.
attempt try_lock(int fd, bool exclusive, long* holder)
{
    *holder = 0;  // Windows does not tell who holds a lock
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED from_start = {};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &from_start)) {
        return attempt::locked;
    }
    const DWORD e = GetLastError();
    return e == ERROR_LOCK_VIOLATION || e == ERROR_SHARING_VIOLATION ? attempt::held : attempt::unsupported;
}

// A file on disk is the same when its volume and file index are; a device
// is taken as it is.
bool still_named(int fd, const char* path)
{
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION open_info = {};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &open_info)) {
        return true;
    }
    // No access asked: only the file's identity, whoever has it open.
    const HANDLE named = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION named_info = {};
    const bool got = GetFileInformationByHandle(named, &named_info) != 0;
    CloseHandle(named);
    return !got || (named_info.dwVolumeSerialNumber == open_info.dwVolumeSerialNumber &&
                    named_info.nFileIndexHigh == open_info.nFileIndexHigh &&
                    named_info.nFileIndexLow == open_info.nFileIndexLow);
}

// Empties a file on disk; a device is written as it is.
bool empty_file(int fd)
{
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return GetFileType(h) != FILE_TYPE_DISK || _chsize(fd, 0) == 0;
}

void close_fd(int fd)
{
    _close(fd);
}

std::FILE* to_stream(int fd, const char* mode)
{
    return _fdopen(fd, mode);
}

// The reason for a failed open, before any other call changes it.
std::string open_failure(const char* path, int err)
{
    const std::string why = error_reason(err);
    std::error_code ec;
    return std::filesystem::is_directory(file_path(path), ec) ? error_reason(EISDIR) : why;
}

}  // namespace

#else

std::filesystem::path file_path(const char* path)
{
    return std::filesystem::path(path);
}

std::string error_reason(int err)
{
    return err != 0 ? std::strerror(err) : "unknown error";
}

std::FILE* open_file(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}

std::FILE* scratch_file()
{
    return std::tmpfile();
}

std::string message_bytes(std::string_view text)
{
    return std::string(text);
}

std::string number_text(const char* arg)
{
    return arg;
}

namespace {

int open_fd(const char* path, bool for_writing)
{
    // For writing without blocking: a FIFO that no process reads would hold
    // the open for ever, and fails at once instead (ENXIO).  The flag is
    // cleared once open.  A FIFO to read waits for its writer as ever.
    const int flags = for_writing ? O_WRONLY | O_CREAT | O_NONBLOCK : O_RDONLY;
    int fd = -1;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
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

// The reason for a failed open.
std::string open_failure(const char* path, int err)
{
    struct stat st = {};
    if (err == ENXIO && ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
        return "it is a FIFO that no program reads";
    }
    return error_reason(err);
}

}  // namespace

#endif

namespace {

// Why a wait for a lock was given up.
std::string held_for_long(long holder)
{
    return "another run or program has held it for " + std::to_string(lock_give_up_after.count()) + " s" +
           (holder != 0 ? " (process " + std::to_string(holder) + ")" : "");
}

// Opens path and takes the lock, as open_locked and open_shared describe.
locked_file open_under_lock(const char* path, bool exclusive, const wait_note& note)
{
    const auto start = steady::now();
    waiting w;
    for (;;) {
        const int fd = open_fd(path, exclusive);
        if (fd < 0) {
            return {nullptr, open_failure(path, errno)};
        }
        // While it is held, the name is looked at on every try: a file
        // removed or replaced under its holder is not waited for.
        const attempt a = wait_for(
            [fd, exclusive, path](long* holder) {
                const attempt got = try_lock(fd, exclusive, holder);
                return got == attempt::held && !still_named(fd, path) ? attempt::moved : got;
            },
            note, start, w);
        if (a == attempt::held) {
            close_fd(fd);
            return {nullptr, held_for_long(w.holder)};
        }
        if (a == attempt::moved || !still_named(fd, path)) {
            // Removed, renamed or replaced while this run waited: the lock
            // goes with the close, and the name is opened again.
            close_fd(fd);
            if (steady::now() - start >= lock_give_up_after) {
                return {nullptr, held_for_long(w.holder)};
            }
            continue;
        }
        if (exclusive && !empty_file(fd)) {
            const int err = errno;
            close_fd(fd);
            return {nullptr, error_reason(err)};
        }
        std::FILE* fp = to_stream(fd, exclusive ? "wb" : "rb");
        if (fp == nullptr) {
            const int err = errno;
            close_fd(fd);
            return {nullptr, error_reason(err)};
        }
        return {fp, ""};
    }
}

}  // namespace

int close_file(std::FILE* fp)
{
#ifdef _WIN32
    std::fflush(fp);
    OVERLAPPED from_start = {};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp))), 0, MAXDWORD, MAXDWORD, &from_start);
#endif
    return std::fclose(fp);
}

locked_file open_locked(const char* path, const wait_note& note)
{
    return open_under_lock(path, true, note);
}

locked_file open_shared(const char* path, const wait_note& note)
{
    return open_under_lock(path, false, note);
}

}  // namespace io
