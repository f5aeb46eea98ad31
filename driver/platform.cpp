#include "driver/platform.h"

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
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace driver {

#ifdef _WIN32

std::FILE* open_locked(const char* path)
{
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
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

std::FILE* open_locked(const char* path)
{
    int fd = -1;
    do {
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
