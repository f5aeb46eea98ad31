// The platform place on Windows: what io/platform.h promises, on the calls
// of Win32 and of the C run-time library (MSVC's and mingw-w64's).  The
// build compiles this file only for Windows, whose counterpart elsewhere is
// platform_posix.cpp; what both share is in platform.cpp, over the calls of
// platform_system.h that this file gives.
//
// It holds: the command line, which arrives as UTF-16 at wmain and is handed
// on as UTF-8 (utf8_main), and files opened by their UTF-16 names, so that
// every name Windows can give opens, not only those of the ANSI code page;
// the bytes of messages and the text of numbers in the ANSI code page, as
// the narrow command line has always given them; the reasons of failures
// (GetLastError's text where errno is vague); the scratch file in
// GetTempPath's folder; the lock of temp.txt and of the files read (the
// reference-point file, the point lists of the drawing programs:
// LockFileEx, the file known by volume serial and file index); every file
// on a descriptor above 0, 1 and 2 (_dup), also when the program started
// without one of them; and
// the output files replaced whole: made with CREATE_NEW, written through
// with _commit, put in place with MoveFileExW, and removed by the handler of
// Ctrl+C, Ctrl+Break and the closing of the console while they are new; and
// the output names that are no file to replace: the reserved device names
// (NUL, CON, ...) and the file of standard output (volume serial and file
// index), standard output set to binary for a drawing written there.
#include "io/platform.h"

#include "io/platform_system.h"
#include "io/utf.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>  // _doserrno
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>  // NOMINMAX, WIN32_LEAN_AND_MEAN: clothoid_flags

namespace io {

// ---- Names, reasons and text ----------------------------------------------

namespace {

std::wstring wide(std::string_view text)
{
    const std::u16string w = to_utf16(text);
    return std::wstring(w.begin(), w.end());
}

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

// fd, or when it is 0, 1 or 2 (a standard stream the program started
// without, whose number the C library hands out again), a copy of it above
// them, the low one closed: otherwise what the program writes to standard
// output, believing it closed, would land in this file.  _dup gives the
// lowest free number, so each copy that is still low is copied once more
// while it stays open.  -1, with errno set, when no copy can be made.
int above_standard(int fd)
{
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int up = above_standard(_dup(fd));
    const int err = errno;
    _close(fd);
    errno = err;
    return up;
}

// The stream fp of this mode, moved as above_standard moves a descriptor:
// nothing has been read or written through it yet.
std::FILE* stream_above_standard(std::FILE* fp, const char* mode)
{
    if (fp == nullptr || _fileno(fp) > 2) {
        return fp;
    }
    const int up = above_standard(_dup(_fileno(fp)));
    const int err = errno;
    std::fclose(fp);  // the low descriptor; the file stays open on up
    if (up < 0) {
        errno = err;
        return nullptr;
    }
    std::FILE* moved = _fdopen(up, mode);
    if (moved == nullptr) {
        const int e = errno;
        _close(up);
        errno = e;
    }
    return moved;
}

}  // namespace

std::filesystem::path file_path(const char* path)
{
    return std::filesystem::path(wide(path));
}

std::FILE* open_file(const char* path, const char* mode)
{
    return stream_above_standard(_wfopen(wide(path).c_str(), wide(mode).c_str()), mode);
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
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    fd = above_standard(fd);
    if (fd < 0) {
        return nullptr;  // the file went with the handle
    }
    std::FILE* fp = _fdopen(fd, "w+b");
    if (fp == nullptr) {
        _close(fd);
    }
    return fp;
}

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

// Windows raises no signal for a failed write: a closed pipe and a full
// disk fail as writes do, and there is no limit on the size of a file.
void write_errors_not_signals() {}

int close_file(std::FILE* fp)
{
    // The lock goes first: Windows lets go of the lock of a closed handle
    // only in its own time.
    std::fflush(fp);
    OVERLAPPED from_start = {};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp))), 0, MAXDWORD, MAXDWORD, &from_start);
    return std::fclose(fp);
}

// ---- The calls under the lock ---------------------------------------------

namespace sys {

std::string system_reason(int err)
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
    return "";
}

int open_fd(const char* path, bool for_writing, bool* held)
{
    // _wopen shares the file with other readers and writers (_SH_DENYNO)
    // and maps the system's error to errno: EACCES both for a real refusal
    // (a read-only file, a folder without rights) and for a file that
    // another program holds open without sharing it, or locked.  The
    // system's own code, which it leaves in _doserrno, tells them apart.
    const std::wstring name = wide(path);
    _doserrno = 0;
    const int fd = for_writing ? _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE)
                               : _wopen(name.c_str(), _O_RDONLY | _O_BINARY);
    const unsigned long code = _doserrno;
    *held = fd < 0 && errno == EACCES && (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION);
    return above_standard(fd);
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

}  // namespace sys

// ---- Output files replaced whole ------------------------------------------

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
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        DeleteFileW(name.c_str());
        return nullptr;
    }
    fd = above_standard(fd);
    if (fd < 0) {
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

std::string file_name(const std::filesystem::path& p)
{
    const std::wstring& w = p.native();
    return to_utf8(std::u16string(w.begin(), w.end()));
}

// The same file on disk: its volume serial and file index.  A console or
// a pipe has none to compare, and is written as it is.
bool names_standard_output(const char* path)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION out_info = {};
    if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(out, &out_info)) {
        return false;
    }
    // No access asked: only the file's identity, whoever has it open.
    const HANDLE named = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool same = GetFileInformationByHandle(named, &info) != 0 &&
                      info.dwVolumeSerialNumber == out_info.dwVolumeSerialNumber &&
                      info.nFileIndexHigh == out_info.nFileIndexHigh && info.nFileIndexLow == out_info.nFileIndexLow;
    CloseHandle(named);
    // Only where standard output writes at the file's end (cmd's >> puts
    // it there): written at an earlier place, the picture would leave the
    // old file's tail after it.
    LARGE_INTEGER at = {};
    LARGE_INTEGER size = {};
    const LARGE_INTEGER none = {};
    return same && SetFilePointerEx(out, none, &at, FILE_CURRENT) && GetFileSizeEx(out, &size) &&
           at.QuadPart == size.QuadPart;
}

// Not for a program started without standard output: the C library's
// check of the descriptor may end the program (MSVC's invalid-parameter
// handler), and there is nothing to write into.
void standard_output_as_bytes()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const int fd = _fileno(stdout);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && fd >= 0) {
        std::fflush(stdout);
        _setmode(fd, _O_BINARY);
    }
}

// Windows's rule for its reserved names, on the last part of the name:
// what comes before its first dot or colon, trailing spaces left out, is
// one of them.  std::filesystem::status cannot tell:
// mingw-w64's says that NUL is not found.
bool names_device(const char* path)
{
    std::string_view name = path;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    } else if (name.size() >= 2 && name[1] == ':') {
        name.remove_prefix(2);  // C:NUL, relative to the drive's folder
    }
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
        return true;
    }
    // COM1 to COM9 and LPT1 to LPT9.  Not COM0, LPT0 and the superscript
    // digits, which some versions of the system keep as plain files: such
    // a file written in place would be left half written by a failed write.
    return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '1' && upper[3] <= '9';
}

// Ownership is left as it is on Windows (io/platform.h says why).
bool owned_by_another(const char*)
{
    return false;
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

}  // namespace io
