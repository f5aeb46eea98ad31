// What the tool needs from the system that standard C++ does not give, for
// POSIX systems and Windows side by side in platform.cpp.
#ifndef CLOTHOID_DRIVER_PLATFORM_H
#define CLOTHOID_DRIVER_PLATFORM_H

#include <cstdio>

namespace driver {

// Opens the file named path for writing in binary mode, creating it when it
// is missing, and then waits until no other run holds it: the stream holds
// an exclusive lock on the file until it is closed (fcntl on POSIX systems,
// LockFileEx on Windows).  Only then is the file emptied, so two runs that
// write it at the same time take turns and it ends as the complete list of
// one of them.  Where the system cannot lock the file (some network file
// systems) it is written all the same.  Returns nullptr, with the file as
// it was, when it cannot be opened or emptied.
std::FILE* open_locked(const char* path);

}  // namespace driver

#endif
