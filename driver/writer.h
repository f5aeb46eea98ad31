// The point list "temp.txt": one line "pt Y X" per point, each number in
// the form of format_e, each line ended by a carriage return and a line
// feed, whatever the platform.
#ifndef CLOTHOID_DRIVER_WRITER_H
#define CLOTHOID_DRIVER_WRITER_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "driver/format.h"

namespace driver {

class point_writer {
public:
    point_writer() = default;
    point_writer(const point_writer&) = delete;
    point_writer& operator=(const point_writer&) = delete;
    ~point_writer();

    // Creates or empties the file, once no other run writes it (see
    // open_locked); false when it cannot be opened.
    bool open(const char* path);

    // Appends the line of one point (y first, as in the file).
    void write(double y, double x);

    // Writes out what is buffered and closes the file.  False when any write
    // or the close failed; error() then tells why.
    bool close();

    const std::string& error() const { return error_; }

    // A write has failed: the lines from here on are lost anyway.
    bool failed() const { return !error_.empty(); }

private:
    static constexpr std::size_t buf_size = 1 << 16;
    // One line: "pt ", two numbers, a space and CR LF.
    static constexpr std::size_t line_max = 3 + format_max + 1 + format_max + 2;

    void flush();

    std::FILE* fp_ = nullptr;
    std::size_t len_ = 0;
    std::string error_;
    char buf_[buf_size];
};

}  // namespace driver

#endif
