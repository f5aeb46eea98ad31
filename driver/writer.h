// The point list "temp.txt": one line "pt Y X" per point, each number in
// the form of io::format_e, each line ended by a carriage return and a line
// feed, whatever the platform.
#ifndef CLOTHOID_DRIVER_WRITER_H
#define CLOTHOID_DRIVER_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "io/format.h"
#include "io/platform.h"

namespace driver {

// The line of one point (io/format.h), which the loop formats.
using io::format_line;
using io::line_max;

// The one owner of the file's bytes: a sink of blocks.  Text is placed at
// its offset in the file (by any thread, each into bytes of its own) into a
// ring of whole blocks; the writing thread writes each block once all its
// bytes are placed, and at the end the rest.
//
// Who may call what: ring() before anything else; place() from any thread,
// for bytes that no other call touches at the same time and that lie in the
// ring (from written() to written() + room()); every other member from one
// thread at a time, the writing thread, which hands written() to the
// placing threads under a lock of its own.
class point_writer {
public:
    point_writer() = default;
    point_writer(const point_writer&) = delete;
    point_writer& operator=(const point_writer&) = delete;
    ~point_writer();

    // Has the memory of a ring of blocks (at least two, so that a block's
    // last line can be placed in the next one while it is not yet written);
    // throws std::bad_alloc when it is refused.  Before open(): the text may
    // be placed before the file is emptied.
    void ring(std::size_t blocks);

    // Creates or empties the file, once no other run or program holds it
    // (see io::open_locked, which gives note); false when it cannot be opened,
    // error() then telling why.
    bool open(const char* path, const io::wait_note& note = {});

    // Copies len bytes of text to offset at of the file, into the ring.
    void place(std::uint64_t at, const char* text, std::size_t len);

    // The bytes the ring holds.
    std::size_t room() const { return size_; }

    // The bytes written so far: always a whole number of blocks until
    // finish().
    std::uint64_t written() const { return written_; }

    // The bytes below end are all placed: writes the whole blocks among them
    // not yet written.
    void write_full(std::uint64_t end);

    // The bytes below end are all placed, and nothing more will be: writes
    // them all, the last block shorter.
    void finish(std::uint64_t end);

    // Closes the file.  False when any write or the close failed; error()
    // then tells why.
    bool close();

    const std::string& error() const { return error_; }

    // A write has failed: the lines from here on are lost anyway.
    bool failed() const { return !error_.empty(); }

    // The file is written in blocks of exactly block bytes (1 MiB), each starting at
    // a multiple of the block in the file, so that the kernel copies whole
    // pages; only the last block is shorter.
    static constexpr std::size_t block = std::size_t{1} << 20;

private:
    // Writes the len bytes from offset written_, in the ring's one run of
    // memory (they do not cross its end).
    void put(std::size_t len);

    std::FILE* fp_ = nullptr;
    std::string error_;
    std::unique_ptr<char[]> buf_;  // the ring: byte at of the file is at at % size_
    std::size_t size_ = 0;         // a whole number of blocks
    std::uint64_t written_ = 0;
};

}  // namespace driver

#endif
