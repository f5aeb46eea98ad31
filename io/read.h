// A file read in pieces, as it comes, so that no file needs more memory
// than one piece: the reference-point file of the tool and the point lists
// and reference points of clothoid-svg and clothoid-dxf.
#ifndef CLOTHOID_IO_READ_H
#define CLOTHOID_IO_READ_H

#include <cstddef>
#include <functional>
#include <string>

#include "io/platform.h"

namespace io {

enum class read_status {
    ok,
    cannot_open,  // missing, unreadable, or a directory
    read_error,   // opened, but a read failed (an I/O error)
};

// Opens the file named path in binary mode (a directory is no file) and
// hands its bytes to feed in pieces of at most 4 KiB, until the file ends,
// a read fails or feed returns false.  With shared, the file is read under
// a shared lock, waited for as open_shared waits (shared->held its note),
// so that no run writes it meanwhile; and a file that is no regular file
// (a FIFO, a device), whose open or reading may not end, gets
// shared->unended once when they have not ended after lock_note_after,
// and is waited for as long as it takes.  One wait has one note: the other
// is not given after it.  When it cannot be opened, or after a read
// error, *why (if given) holds the system's text for it.  The file is
// closed on return.
read_status read_file(const char* path, const std::function<bool(const char*, std::size_t)>& feed,
                      std::string* why = nullptr, const wait_note* shared = nullptr);

// The text of the note shared->unended of a file named path: "waiting for
// PATH to end (it is a FIFO or a device)".
std::string waiting_to_end(const std::string& path);

// The text of the note shared->held of a file named path, which the
// process holder holds (0 when the system does not tell it): "waiting for
// PATH, which another run or program holds (process N)".
std::string waiting_for_holder(const std::string& path, long holder);

}  // namespace io

#endif
