// The calls on the system under the lock of open_locked and open_shared,
// and under error_reason: each system's file (platform_posix.cpp,
// platform_windows.cpp; the build compiles the one of its target) gives
// them, and platform.cpp builds the wait for a lock and the reasons of
// failures on them once for both.  Internal to io; it names no type of a
// system header, so that platform.cpp is plain C++.
#ifndef CLOTHOID_IO_PLATFORM_SYSTEM_H
#define CLOTHOID_IO_PLATFORM_SYSTEM_H

#include <cstdio>
#include <string>

namespace io::sys {

// What one try at a lock gave; moved: held, and the name no longer stands
// for the file tried (removed, renamed or replaced).
enum class attempt { locked, held, unsupported, moved };

// The file named path opened as a file descriptor: for writing, made when
// it is missing and not emptied; for reading.  A FIFO to write that no
// process reads fails at once.  -1, with errno set, on failure; *held then
// tells whether it failed only because another process has the file open
// in a way that shuts this open out for now (on Windows a handle that does
// not share it, or its lock), which is waited for as a lock is.
int open_fd(const char* path, bool for_writing, bool* held);

// Tries once, without waiting, to lock the whole open file, however far it
// grows: exclusive, or shared with other readers.  held: another process
// holds a lock that stands in the way, whose id *holder gets (0 when the
// system does not tell it); unsupported: the system cannot lock this file.
attempt try_lock(int fd, bool exclusive, long* holder);

// Whether the name path still stands for the open file: the same file on
// disk, or any device, FIFO or file the system cannot tell apart.
bool still_named(int fd, const char* path);

// Empties the open file when it is a file on disk; a device or a FIFO is
// written as it is.  false, with errno set, on failure.
bool empty_file(int fd);

void close_fd(int fd);

// The open file as a stream of this mode ("wb", "rb"), or nullptr with
// errno set; the stream then owns fd.
std::FILE* to_stream(int fd, const char* mode);

// The reason for a failed open_fd of path, which left err in errno: more
// telling than err's own text where the system knows more (a FIFO that no
// program reads, a folder).
std::string open_failure(const char* path, int err);

// The system's own text for the failure just reported with errno err, as
// error_reason describes (read before any other call changes it); "" when
// err's text says it all.
std::string system_reason(int err);

}  // namespace io::sys

#endif
