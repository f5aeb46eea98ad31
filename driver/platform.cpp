/*
 * Covers the gaps between POSIX systems and Windows: opening, locking, syncing and replacing
 * files, wording system errors, and converting text. Inside the program text is UTF-8; on Windows
 * utf8_main converts the arguments on the way in, and wide turns paths back to UTF-16 just before
 * a system call. The functions that open a stream return nullptr on failure and otherwise hand it
 * to the caller to close. A file to be replaced whole is made with create_new, written, synced,
 * closed and then moved by replace_file.
 */
#include "driver/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace driver {

// Each signal would by default end the process in the middle of a write. Ignored, the write fails
// instead with EPIPE or EFBIG, which the caller sees as an ordinary error. Systems without these
// signals skip the lines.
void write_errors_not_signals()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string to_utf8(std::u16string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600, written below as F0 9F 98 80. A surrogate without its partner falls
        // through to the three-byte form, which to_utf16 turns back into the same unit, so a
        // Windows file name that holds one survives the round trip.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// Decodes one sequence at a time. Bytes that form no valid sequence do not stop the conversion:
// each one becomes U+FFFD and decoding resumes at the very next byte, so a good character after a
// broken one is kept.
std::u16string to_utf16(std::string_view text)
{
    std::u16string w;
    w.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The length of the sequence b starts, and the smallest code point
        // that needs it (shorter forms of a code point are refused).
        std::size_t n = 0;
        std::uint32_t c = 0;
        std::uint32_t least = 0;
        if (b < 0x80) {
            n = 1;
            c = b;
        } else if (b >= 0xC0 && b < 0xE0) {
            n = 2;
            c = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 3;
            c = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 4;
            c = b & 0x07;
            least = 0x10000;
        }
        // The length is checked before the loop reads the following bytes, so a sequence cut off
        // by the end of text is refused without reading past it. A stray continuation byte has n =
        // 0 and is refused here too.
        bool ok = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // C0 80 decodes to 0, below the least 0x80 for two bytes, and so gives two U+FFFD. F4 90
        // 80 80 decodes to 0x110000, past the last code point, and is refused as well.
        ok = ok && c >= least && c <= 0x10FFFF;
        if (!ok) {
            w += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            w += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            w += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            w += static_cast<char16_t>(c);
        }
        i += n;
    }
    return w;
}

// ---- Output files replaced whole ------------------------------------------

#ifdef _WIN32

std::FILE* create_new(const char* path)
{
    // _O_EXCL makes the call fail when the name is already taken, so an existing file is never
    // opened or emptied here. _O_BINARY keeps line ends as they are written.
    const int fd = _wopen(file_path(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* fp = _fdopen(fd, "wb");
    // Once _fdopen succeeds the stream owns the descriptor; only when it fails must the descriptor
    // be closed by hand.
    if (fp == nullptr) {
        _close(fd);
    }
    return fp;
}

bool sync_file(std::FILE* stream)
{
    return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

// Returns an empty string on success, otherwise the reason. Without MOVEFILE_COPY_ALLOWED a move
// to another volume fails, so both names belong on the same one.
std::string replace_file(const char* from, const char* to)
{
    if (MoveFileExW(file_path(from).c_str(), file_path(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
        return "";
    }
    // MoveFileExW reports through GetLastError and not errno; passing 0 makes error_reason look
    // there.
    return error_reason(0);
}

#else

std::FILE* create_new(const char* path)
{
    int fd = -1;
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* fp = ::fdopen(fd, "wb");
    if (fp == nullptr) {
        ::close(fd);
    }
    return fp;
}

bool sync_file(std::FILE* stream)
{
    // The order matters: fflush hands the stream's own buffer to the system, and fsync then has
    // the system's copy written to the device. The other way round, the buffered tail would miss
    // the sync.
    if (std::fflush(stream) != 0) {
        return false;
    }
    int rc = 0;
    do {
        rc = ::fsync(::fileno(stream));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

std::string replace_file(const char* from, const char* to)
{
    // rename swaps the name in one step, so a reader finds either the old file or the new one. It
    // works only within one file system.
    return std::rename(from, to) == 0 ? "" : error_reason(errno);
}

#endif

#ifdef _WIN32

namespace {

// wchar_t has 16 bits on Windows, so the units are copied one for one.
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
    // Read before anything else, since later system calls may overwrite it.
    const DWORD code = GetLastError();
    // The C runtime falls back on EINVAL for system codes it has no closer errno for, so there, as
    // with 0, the system's own code says more. Any other errno is worded by strerror below, as is
    // EINVAL when the system has no text.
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
    // Share mode 0 keeps others from opening the file while it is in use.
    const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // The empty file from GetTempFileNameW exists already, and without a handle nothing deletes it
    // on close, so it is removed by name.
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return nullptr;
    }
    // Ownership moves from the handle to the descriptor and then to the stream. Each failure below
    // closes just the current owner, which closes what it wraps and so deletes the file.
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
    // The first call only measures and reports the loss; the second fills a string of that size.
    // An empty w skips both and leaves *lossy untouched.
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
    // WideCharToMultiByte accepts no lossy pointer for UTF-8, and the text is in that form
    // already.
    if (GetACP() == CP_UTF8 || text.empty()) {
        return std::string(text);
    }
    BOOL lossy = FALSE;
    const std::string s = in_code_page(wide(text), WC_NO_BEST_FIT_CHARS, &lossy);
    // Text that the code page cannot hold in full goes out as the UTF-8 it came in, not with
    // substitute characters.
    return s.empty() || lossy ? std::string(text) : s;
}

std::string number_text(const char* arg)
{
    // Flags of 0 allow a similar character to stand in for one the code page lacks, unlike in
    // message_bytes.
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
    // Pointers are taken only after args is complete: a growing vector moves its strings, and
    // short ones keep their characters inside the object. They stay valid until body returns.
    std::vector<char*> ptrs;
    for (std::string& a : args) {
        ptrs.push_back(a.data());
    }
    ptrs.push_back(nullptr);
    return body(argc, ptrs.data());
}

std::FILE* open_locked(const char* path)
{
    // No _O_TRUNC here: it would empty the file before the lock is held, while another run may
    // still be writing it.
    const int fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    // The whole file and anything beyond its end; without
    // LOCKFILE_FAIL_IMMEDIATELY the call waits for another run's lock.
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED from_start = {};
    LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from_start);
    if (GetFileType(h) == FILE_TYPE_DISK && _chsize(fd, 0) != 0) {
        _close(fd);
        return nullptr;
    }
    std::FILE* fp = _fdopen(fd, "wb");
    if (fp == nullptr) {
        _close(fd);
    }
    return fp;
}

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

std::FILE* open_locked(const char* path)
{
    int fd = -1;
    do {
        // Opened without O_TRUNC, so that nothing is emptied before the lock is held.
        fd = ::open(path, O_WRONLY | O_CREAT, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return nullptr;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end, however far it grows
    // Waits for the lock and starts again when a signal interrupts; any other error ends the loop
    // and the file is written unlocked. The lock belongs to the process, and closing any
    // descriptor of this file in the process lets it go.
    while (::fcntl(fd, F_SETLKW, &whole) != 0 && errno == EINTR) {
    }
    // A device or a pipe (/dev/null, /dev/full) is written as it is.
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* fp = ::fdopen(fd, "wb");
    if (fp == nullptr) {
        ::close(fd);
    }
    return fp;
}

#endif

}  // namespace driver
