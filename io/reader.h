// The reference-point file: text lines, of which a line whose first token is
// "hp1" gives the start point of the clothoid and one whose first token is
// "hp2" a point on its initial tangent, each as y value then x value.
#ifndef CLOTHOID_IO_READER_H
#define CLOTHOID_IO_READER_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "io/platform.h"
#include "io/read.h"

namespace io {

// What the counting line of one keyword gave.
struct hp_line {
    bool seen = false;     // a line with this keyword was read
    int values = 0;        // value tokens on the last such line (0, 1 or 2)
    double y = 0.0;        // second token, read as a number
    double x = 0.0;        // third token, read as a number
    std::string overflow;  // a value token beyond the range of a double, or ""
};

// Reads the bytes of a reference-point file as they come, in any chunks.
//
// A carriage return right before a line feed is dropped, and a byte 0x1A
// ends the file.  What is left is taken in records as a line reader with a
// 256-byte buffer takes it: a record ends after a line feed or after 255
// characters, and each record is handled as a line of its own.  A record's
// text ends at its first NUL byte.  The tokens of a record are its runs of
// characters other than white space; the first is the keyword, compared
// whole and case-sensitively.  The last line of each keyword counts.
class ref_reader {
public:
    // Takes the next n bytes.  Returns false once the file has ended at a
    // 0x1A byte; later bytes are not looked at.
    bool feed(const char* p, std::size_t n);

    // Ends the file: handles the last record, also without a line feed.
    void finish();

    const hp_line& hp1() const { return hp1_; }
    const hp_line& hp2() const { return hp2_; }

private:
    static constexpr std::size_t record_max = 255;

    void put(char c);
    void end_record();
    void handle(std::string_view text);

    char record_[record_max];
    std::size_t len_ = 0;
    bool cr_ = false;     // a carriage return waits for the next byte
    bool ended_ = false;  // 0x1A seen
    hp_line hp1_;
    hp_line hp2_;
};

// The reference-point file read to its end into reader, under a shared lock
// (see read_file); after a read error the reader has what came before it.
read_status read_ref_file(const char* path, ref_reader& reader, std::string* why = nullptr,
                              const wait_note& note = {});

}  // namespace io

#endif
