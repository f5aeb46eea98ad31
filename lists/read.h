// Reading point lists: files of lines "pt Y X", such as the tool's
// temp.txt.  The points are handed on as they are read, and memory stays
// small whatever the length of a line: a line is only looked at up to its
// first three tokens.
#ifndef CLOTHOID_LISTS_READ_H
#define CLOTHOID_LISTS_READ_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "io/platform.h"
#include "lists/dot.h"

namespace lists {

// Takes the bytes of a point list as they come, in any chunks.  Lines end
// at a line feed; tokens are runs of characters other than space, \t, \v,
// \f and \r.  A line whose first token is "pt" gives a point from its next
// two tokens, read as numbers, and handed to put; other lines are skipped.
class list_reader {
public:
    explicit list_reader(std::function<void(dot)> put) : put_(std::move(put)) {}

    // The longest number token taken.
    static constexpr std::size_t token_max = 1000;

    // Takes the next n bytes.  Returns false once a fault is found; later
    // bytes are not looked at.
    bool feed(const char* p, std::size_t n);

    // Ends the list: handles the last line, also without a line feed.
    void finish();

    // The fault found, "" when none; finish() finds a list without points.
    const std::string& fault() const { return fault_; }

private:
    void put(char c);
    void end_token();
    void end_line();

    std::function<void(dot)> put_;
    std::uint64_t points_ = 0;
    std::string fault_;
    std::uint64_t line_ = 1;
    int token_ = 0;          // tokens ended on this line
    bool in_token_ = false;
    bool skip_ = false;      // the rest of the line does not matter
    std::string keyword_;    // up to three bytes of the first token
    std::string text_;       // the number token being read
    bool too_long_ = false;  // a number token longer than token_max
    bool overflow_ = false;  // a number beyond the range of a double
    double y_ = 0.0;
    double x_ = 0.0;
};

// Reads the point list in the file path (not a directory), handing each
// point to put, under a shared lock, with the notes of its wait (see
// io::read_file): a list that a run of the tool is writing is read once
// that run has ended, whole.  Returns "" or a message naming the file and
// the fault.
std::string read_list(const std::string& path, const std::function<void(dot)>& put, const io::wait_note& note = {});

// Reads the start point hp1 and the point hp2 on the initial tangent from
// the reference-point file path (lines "hp1 Y X" and "hp2 Y X", read as the
// tool reads them), under a shared lock, with the notes of its wait (see
// io::read_file).  Returns "" or a message naming the file and the fault.
std::string read_ref(const std::string& path, dot& hp1, dot& hp2, const io::wait_note& note = {});

// "cannot open PATH: WHY", for a file that io::read_file could not open,
// with the reason it gave (the system's, or that another process held the
// file for the whole wait).
std::string open_fault(const std::string& path, const std::string& why);

}  // namespace lists

#endif
