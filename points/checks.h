// The checks of a run, which the tool and the C interface share: the five
// numbers, the reference points and the points of the first and the last
// station, each refusal with the tool's exit status and messages, in the
// tool's order.
#ifndef CLOTHOID_POINTS_CHECKS_H
#define CLOTHOID_POINTS_CHECKS_H

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "io/platform.h"
#include "io/reader.h"
#include "points/place.h"

namespace points {

// What a refusal is about, for the callers that tell the causes apart (the
// tool gives all but a lost point status 1).
enum class cause {
    value,        // a number or a reference point that cannot be used
    cannot_open,  // the reference-point file cannot be opened
    cannot_read,  // a read of it failed
    lost,         // a point of the run leaves the range of a double
};

// Why a run stops before its point list is complete: its exit status and
// what it says.  The checks decide and return one; the tool alone prints
// it.
struct refusal {
    int status = 1;               // the tool's exit status: 1, or 2 for a list started and not complete
    std::string out;              // the line for standard output, or ""
    std::string err;              // the message for standard error, after "clothoid: ", or ""
    const char* fixed = nullptr;  // a message for standard error written as it stands, asking for no memory
    std::string quiet;            // for a refusal the tool prints nothing about: what it is, for other callers
    cause what = cause::value;
};

// A check's value, or the refusal that stops the run.
template <class T>
using or_refusal = std::variant<T, refusal>;

// A refusal with a message on standard error ("" for a silent one).
refusal refused(std::string err, int status = 1);

// The names of the tool's arguments 2 to 6 (A, L1, L2, pitch, width) in
// messages.
extern const char* const arg_names[5];

// Number i of the five, given as text, beyond the range of a double.
refusal beyond_range(int i, std::string_view text);

// The numbers of a run, checked.
struct args {
    double a;      // |A|
    double curve;  // +1 when A is positive, -1 when negative
    double l1;
    double l2;
    double pch;    // the pitch, 1 for one of 0 or below
    double wid;    // the width in drawing units (times 1000)
};

// The five numbers A, L1, L2, pitch and width (in the length unit), read
// in range, as the run takes them, or the refusal of the first one
// rejected: the silent checks (A = 0, L1 and L2 on either side of 0, L1 not
// below L2), then those with messages (the pitch too small to advance the
// station, the width's thousandfold or A's square beyond the range of a
// double).  texts[i] is number i as the messages show it.
or_refusal<args> check(const std::array<double, 5>& v, const std::array<std::string_view, 5>& texts);

// The two reference points, y first as in the file.
struct reference {
    double hp1y;
    double hp1x;
    double hp2y;
    double hp2x;
};

// The file named path, which cannot be opened (why: the system's reason):
// the line the CAD host has always read on standard output, the reason on
// standard error.
refusal cannot_open(const char* path, const std::string& why);

// The reference points of a file read by reader (path: its name in the
// messages, before the fault; "": the fault alone), or the refusal: no line of a keyword, a line with fewer than
// two values, a value beyond the range of a double, points too far apart.
or_refusal<reference> reference_of(const io::ref_reader& reader, std::string_view path);

// The reference-point file named path read and its points taken as
// reference_of takes them, or the refusal (cannot be opened, a read error,
// or those of reference_of).  note: as io::read_ref_file's.
or_refusal<reference> read_reference(const char* path, const io::wait_note& note = {});

// Reference points given as numbers (not read from a file, so any double):
// a point that is no finite number, or points too far apart, are refused;
// keyword texts as a file's messages name them, without a file name.
or_refusal<reference> given_reference(const reference& r);

// The frame of the run's stations.
frame frame_of(const args& g, const reference& r);

// The message of a station whose point leaves the range of a double on the
// way (the point itself, or the tangent angle that leads to it).
std::string beyond(double l);

// The stations of largest magnitude are L1 and L2: a point of theirs that
// leaves the range of a double is refused before any point is given.
or_refusal<std::monostate> ends_in_range(const args& g, const placer& placing);

}  // namespace points

#endif
