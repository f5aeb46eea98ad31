// The point list "temp.txt": one line "pt Y X" per point, each number in
// the form of io::format_e, each line ended by a carriage return and a line
// feed, whatever the platform.
#ifndef CLOTHOID_DRIVER_WRITER_H
#define CLOTHOID_DRIVER_WRITER_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "io/format.h"
#include "io/platform.h"

namespace driver {

// Longest line: "pt ", two numbers, a space and CR LF.
inline constexpr std::size_t line_max = 3 + io::format_max + 1 + io::format_max + 2;

// Writes the line of the point (y, x) into out (at least line_max bytes)
// and returns its length.
std::size_t format_line(double y, double x, char* out);

class point_writer {
public:
    point_writer();
    point_writer(const point_writer&) = delete;
    point_writer& operator=(const point_writer&) = delete;
    ~point_writer();

    // Creates or empties the file, once no other run or program holds it
    // (see io::open_locked, which gives note); false when it cannot be opened,
    // error() then telling why.
    bool open(const char* path, const io::wait_note& note = {});

    // Appends the line of one point (y first, as in the file).
    void write(double y, double x);

    // Appends lines already formatted by format_line.
    void append(const char* text, std::size_t len);

    // For a caller that gathers the pieces itself: take() moves the bytes
    // appended but not yet written (fewer than a piece) to out and returns
    // how many; put() then writes len bytes straight from text, with nothing
    // buffered: pieces of exactly piece bytes, only the last one shorter.
    std::size_t take(char* out);
    void put(const char* text, std::size_t len);

    // Writes out what is buffered and closes the file.  False when any write
    // or the close failed; error() then tells why.
    bool close();

    const std::string& error() const { return error_; }

    // A write has failed: the lines from here on are lost anyway.
    bool failed() const { return !error_.empty(); }

    // The file is written in pieces of exactly piece bytes, each starting at
    // a multiple of the piece in the file, so that the kernel copies whole
    // pages; only the last piece is shorter.  A line that crosses the end of
    // a piece is finished in the slack behind it.
    static constexpr std::size_t piece = std::size_t{1} << 20;

private:
    void flush(std::size_t len);

    std::FILE* fp_ = nullptr;
    std::size_t len_ = 0;
    std::string error_;
    std::unique_ptr<char[]> buf_;  // piece + line_max bytes
};

}  // namespace driver

#endif
