// The C interface (clothoid_c.h) over the library's value functions: the
// checks of points/checks, the placing and the stations of points/, the
// line of io/format, the reader of io/reader.  Every function catches what
// the C++ below it may throw (only std::bad_alloc, from the texts of a
// refusal and the reading of a file) and answers with a status.
#include "clothoid_c.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "clothoid/clothoid.h"
#include "geometry/plane.h"
#include "io/format.h"
#include "io/reader.h"
#include "points/checks.h"
#include "points/place.h"
#include "points/stations.h"

namespace {

using points::or_refusal;
using points::refusal;

// What a cursor holds, copied out of the caller's block and back: plain
// data, so that the block may be copied by the caller as bytes.
struct state {
    std::uint64_t tag;           // started_tag or refused_tag; anything else: never started
    points::frame f;
    points::placer placing;
    points::stations from;       // the stations from the first, for the count
    points::stations next;       // the stations not yet given
    bool has_first;              // the run's first line is the start point
    points::first_line first;    // the start point, while not yet given
    double l1;
    double l2;
    double pch;
    bool lost;                   // stopped at the point of station lost_at
    double lost_at;
};

// Tags of a cursor, unlikely bytes in a block never started.
constexpr std::uint64_t started_tag = 0x636c6f74686f6964ULL;  // "clothoid"
constexpr std::uint64_t refused_tag = 0x7265667573656421ULL;  // "refused!"

static_assert(std::is_trivially_copyable_v<state>);
static_assert(sizeof(state) <= sizeof(clothoid_cursor), "the cursor's block holds the state");
static_assert(alignof(state) <= alignof(clothoid_cursor), "the cursor's block is aligned for the state");
static_assert(sizeof(clothoid_cursor) == CLOTHOID_CURSOR_SIZE);

bool load(const clothoid_cursor* c, state* s)
{
    if (c == nullptr) {
        return false;
    }
    std::memcpy(s, c->opaque, sizeof *s);
    return s->tag == started_tag;
}

void store(const state& s, clothoid_cursor* c)
{
    std::memcpy(c->opaque, &s, sizeof s);
}

// The cursor of a refused run: no points, status CLOTHOID_REFUSED.
void refuse(clothoid_cursor* c)
{
    std::memset(c->opaque, 0, sizeof c->opaque);
    const std::uint64_t tag = refused_tag;
    std::memcpy(c->opaque, &tag, sizeof tag);
}

// text into buf of size bytes, ended by a NUL; a text too long is cut
// before the first character that does not fit whole, so that what the
// caller gets is still UTF-8 (a cut at the byte count could end in the
// middle of an escaped or a non-ASCII file name's character: the cut backs
// over the continuation bytes 10xxxxxx to the byte that starts it).
void put_text(std::string_view text, char* buf, std::size_t size)
{
    if (buf == nullptr || size == 0) {
        return;
    }
    std::size_t n = std::min(text.size(), size - 1);
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0U) == 0x80U) {
            --n;
        }
    }
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// The status of a refusal, with its text.
int answer(const refusal& r, char* text, std::size_t size)
{
    put_text(!r.err.empty() ? std::string_view(r.err) : std::string_view(r.quiet), text, size);
    switch (r.what) {
    case points::cause::cannot_open:
        return CLOTHOID_CANNOT_OPEN;
    case points::cause::cannot_read:
        return CLOTHOID_CANNOT_READ;
    case points::cause::lost:
        return CLOTHOID_INCOMPLETE;
    case points::cause::value:
        break;
    }
    return CLOTHOID_REFUSED;
}

// What the C++ below may throw: only std::bad_alloc (and its kin), from the
// texts of a refusal and the reading of a file; each function catches
// everything, so that nothing crosses into the caller's C.
int no_memory(char* text, std::size_t size)
{
    put_text("out of memory", text, size);
    return CLOTHOID_NO_MEMORY;
}

int misuse(const char* what, char* text, std::size_t size)
{
    put_text(what, text, size);
    return CLOTHOID_MISUSE;
}

// The five numbers as the C interface takes them: any double.  A value that
// is no finite number is refused first, in the order of the arguments, as
// the tool refuses a number beyond the range of a double; the rest as the
// tool checks them, each shown in the messages as its shortest text.
or_refusal<points::args> check_numbers(double a, double l1, double l2, double pitch, double width)
{
    const std::array<double, 5> v = {a, l1, l2, pitch, width};
    std::array<std::string, 5> shown;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) {
            return points::refused(std::string(points::arg_names[i]) + " nan is not a number");
        }
        shown[i] = io::shortest(v[i]);
        if (!std::isfinite(v[i])) {
            return points::beyond_range(static_cast<int>(i), shown[i]);
        }
    }
    return points::check(v, {shown[0], shown[1], shown[2], shown[3], shown[4]});
}

// The cursor of checked numbers and reference points: the frame, and the
// points of L1 and L2 checked.
int start_with(clothoid_cursor* cursor, const points::args& g, const points::reference& r, char* text,
               std::size_t size)
{
    const points::frame f = points::frame_of(g, r);
    const points::placer placing(f);
    const or_refusal<std::monostate> ends = points::ends_in_range(g, placing);
    if (const refusal* no = std::get_if<refusal>(&ends)) {
        refuse(cursor);
        return answer(*no, text, size);
    }
    const points::stations st(g.l1, g.l2, g.pch);
    const points::first_line first = points::start_point(f, g.l1);
    const state s = {started_tag, f, placing, st, st, first.given, first, g.l1, g.l2, g.pch, false, 0.0};
    store(s, cursor);
    put_text("", text, size);
    return CLOTHOID_OK;
}

// A start of either form: the cursor refused first, so that a refused
// start leaves no run in it; then the five numbers and, only once they
// pass, the reference points that reference() gives (a file is read only
// then), in the tool's order.  given says whether the caller gave the
// reference points or the file's name; missing is the text when it did not
// or gave no cursor.
template <typename of_reference>
int start(clothoid_cursor* cursor, bool given, const char* missing, const std::array<double, 5>& v,
          of_reference reference, char* text, std::size_t size)
{
    if (cursor == nullptr || !given) {
        if (cursor != nullptr) {
            refuse(cursor);
        }
        return misuse(missing, text, size);
    }
    try {
        refuse(cursor);
        const or_refusal<points::args> g = check_numbers(v[0], v[1], v[2], v[3], v[4]);
        if (const refusal* no = std::get_if<refusal>(&g)) {
            return answer(*no, text, size);
        }
        const or_refusal<points::reference> r = reference();
        if (const refusal* no = std::get_if<refusal>(&r)) {
            return answer(*no, text, size);
        }
        return start_with(cursor, std::get<points::args>(g), std::get<points::reference>(r), text, size);
    } catch (...) {
        return no_memory(text, size);
    }
}

int reference_answer(const or_refusal<points::reference>& r, clothoid_reference* ref, char* text, std::size_t size)
{
    if (const refusal* no = std::get_if<refusal>(&r)) {
        return answer(*no, text, size);
    }
    const points::reference& p = std::get<points::reference>(r);
    *ref = {p.hp1y, p.hp1x, p.hp2y, p.hp2x};
    put_text("", text, size);
    return CLOTHOID_OK;
}

// The points, at most max, from the state into yx, lockstep at a time; the
// state stops at the first point that is not finite.
std::size_t fill(state& s, double* yx, std::size_t max)
{
    std::size_t n = 0;
    if (s.first.given && n < max) {
        yx[0] = s.first.p.y;
        yx[1] = s.first.p.x;
        s.first.given = false;
        n = 1;
    }
    double l[clothoid::lockstep];
    points::point p[clothoid::lockstep];
    while (n < max && !s.lost) {
        const int want = static_cast<int>(std::min<std::size_t>(clothoid::lockstep, max - n));
        const int k = s.next.next(l, want);
        if (k == 0) {
            break;
        }
        s.placing.at(l, p, k);
        // Almost always every point is finite: then the group goes into yx
        // in one copy, y and x as a point holds them.
        bool finite = true;
        for (int j = 0; j < k; ++j) {
            finite = finite && std::isfinite(p[j].y) && std::isfinite(p[j].x);
        }
        if (finite) {
            static_assert(sizeof(points::point) == 2 * sizeof(double));
            std::memcpy(yx + 2 * n, p, static_cast<std::size_t>(k) * sizeof(points::point));
            n += static_cast<std::size_t>(k);
            continue;
        }
        for (int j = 0; j < k; ++j) {
            if (!std::isfinite(p[j].y) || !std::isfinite(p[j].x)) {
                s.lost = true;
                s.lost_at = l[j];
                break;
            }
            yx[2 * n] = p[j].y;
            yx[2 * n + 1] = p[j].x;
            ++n;
        }
    }
    return n;
}

// Far enough inside the range of a double that no point of the run can
// leave it: each coordinate is at most hp1's, the clothoid point's (the
// chord is no longer than the arc, 1000 drawing units per length unit) and
// the width's magnitudes together, each turned by sines and cosines of at
// most 1; the margin of a factor of 2^20 takes in every rounding.  (The
// tangent angles are finite, as those of L1 and L2, the largest, are.)
bool none_lost(const state& s)
{
    const double reach = std::fabs(s.f.hp1x) + std::fabs(s.f.hp1y) +
                         4.0 * (1000.0 * std::fmax(std::fabs(s.l1), std::fabs(s.l2)) + std::fabs(s.f.wid));
    return reach < 0x1p1003;
}

// Passes over the next points, at most max, as fill() would give them, and
// returns how many.  Where none_lost() holds, no point needs placing: only
// the start point is passed and the stations stepped (the same sums as
// fill's, so the state goes on with the same stations); otherwise the
// points are placed into a scratch array, to stop at a lost one.
std::uint64_t pass(state& s, std::uint64_t max)
{
    std::uint64_t n = 0;
    if (!none_lost(s)) {
        constexpr std::size_t room = clothoid::lockstep * 16;
        double yx[2 * room];
        for (std::size_t k = 1; k > 0 && n < max; n += k) {
            k = fill(s, yx, static_cast<std::size_t>(std::min<std::uint64_t>(room, max - n)));
        }
        return n;
    }
    if (s.first.given && n < max) {
        s.first.given = false;
        n = 1;
    }
    for (int k = 1; k > 0 && n < max; n += static_cast<std::uint64_t>(k)) {
        k = s.next.skip(static_cast<int>(std::min<std::uint64_t>(std::uint64_t{1} << 20, max - n)));
    }
    return n;
}

}  // namespace

extern "C" {

const char* clothoid_version(void)
{
    return CLOTHOID_VERSION;
}

int clothoid_version_number(void)
{
    return CLOTHOID_VERSION_NUMBER;
}

int clothoid_read_reference(const char* path, clothoid_reference* ref, char* text, size_t size)
{
    if (path == nullptr || ref == nullptr) {
        return misuse("no file name or no reference points given", text, size);
    }
    try {
        return reference_answer(points::read_reference(path), ref, text, size);
    } catch (...) {
        return no_memory(text, size);
    }
}

int clothoid_parse_reference(const char* bytes, size_t n, const char* name, clothoid_reference* ref, char* text,
                             size_t size)
{
    if ((bytes == nullptr && n > 0) || ref == nullptr) {
        return misuse("no bytes or no reference points given", text, size);
    }
    try {
        io::ref_reader reader;
        reader.feed(bytes, n);
        reader.finish();
        return reference_answer(points::reference_of(reader, name != nullptr ? name : ""), ref, text, size);
    } catch (...) {
        return no_memory(text, size);
    }
}

int clothoid_start(clothoid_cursor* cursor, const clothoid_reference* ref, double a, double l1, double l2,
                   double pitch, double width, char* text, size_t size)
{
    const bool given = ref != nullptr;
    return start(cursor, given, "no cursor or no reference points given", {a, l1, l2, pitch, width},
                 [ref] { return points::given_reference({ref->hp1y, ref->hp1x, ref->hp2y, ref->hp2x}); }, text,
                 size);
}

int clothoid_start_file(clothoid_cursor* cursor, const char* path, double a, double l1, double l2, double pitch,
                        double width, char* text, size_t size)
{
    const bool given = path != nullptr;
    return start(cursor, given, "no cursor or no file name given", {a, l1, l2, pitch, width},
                 [path] { return points::read_reference(path); }, text, size);
}

size_t clothoid_next(clothoid_cursor* cursor, double* yx, size_t max)
{
    state s;
    if (!load(cursor, &s) || yx == nullptr || max == 0) {
        return 0;
    }
    const std::size_t n = fill(s, yx, max);
    store(s, cursor);
    return n;
}

size_t clothoid_skip(clothoid_cursor* cursor, size_t max)
{
    state s;
    if (!load(cursor, &s) || max == 0) {
        return 0;
    }
    const std::uint64_t n = pass(s, max);
    store(s, cursor);
    return static_cast<size_t>(n);
}

int clothoid_status(const clothoid_cursor* cursor, char* text, size_t size)
{
    state s;
    if (!load(cursor, &s)) {
        if (cursor != nullptr && s.tag == refused_tag) {
            put_text("", text, size);
            return CLOTHOID_REFUSED;
        }
        return misuse("the cursor was never started", text, size);
    }
    if (!s.lost) {
        put_text("", text, size);
        return CLOTHOID_OK;
    }
    try {
        put_text(points::beyond(s.lost_at), text, size);
    } catch (...) {
        put_text("", text, size);
    }
    return CLOTHOID_INCOMPLETE;
}

double clothoid_count(const clothoid_cursor* cursor)
{
    state s;
    if (!load(cursor, &s)) {
        return 0.0;
    }
    // From the first point again.
    state all = s;
    all.next = s.from;
    all.first.given = s.has_first;
    all.lost = false;
    return static_cast<double>(pass(all, UINT64_MAX));
}

int clothoid_point_at(const clothoid_cursor* cursor, double l, double* yx)
{
    state s;
    if (!load(cursor, &s) || yx == nullptr) {
        return CLOTHOID_MISUSE;
    }
    const points::point p = s.placing.at(l);
    yx[0] = p.y;
    yx[1] = p.x;
    return CLOTHOID_OK;
}

size_t clothoid_line(double y, double x, char* buf, size_t size)
{
    if (buf == nullptr || size < CLOTHOID_LINE_SIZE || !std::isfinite(y) || !std::isfinite(x)) {
        return 0;
    }
    static_assert(CLOTHOID_LINE_SIZE == io::line_max + 1);
    char line[io::line_max];
    const std::size_t n = io::format_line(y, x, line);
    std::memcpy(buf, line, n);
    buf[n] = '\0';
    return n;
}

int clothoid_evaluate(double a, double l, clothoid_cloth* out)
{
    if (out == nullptr) {
        return CLOTHOID_MISUSE;
    }
    const clothoid::cloth_point c = clothoid::evaluate(a, l);
    *out = {c.x, c.y, c.r, c.t};
    return CLOTHOID_OK;
}

int clothoid_carry_out(double a, double x0, double y0, double x, double y, double* out_x, double* out_y)
{
    if (out_x == nullptr || out_y == nullptr) {
        return CLOTHOID_MISUSE;
    }
    const geometry::point p = geometry::carry_out(a, x0, y0, x, y);
    *out_x = p.x;
    *out_y = p.y;
    return CLOTHOID_OK;
}

int clothoid_carry_in(double a, double x0, double y0, double x, double y, double* out_x, double* out_y)
{
    if (out_x == nullptr || out_y == nullptr) {
        return CLOTHOID_MISUSE;
    }
    const geometry::point p = geometry::carry_in(a, x0, y0, x, y);
    *out_x = p.x;
    *out_y = p.y;
    return CLOTHOID_OK;
}

int clothoid_polar(double x, double y, double* a, double* l)
{
    if (a == nullptr || l == nullptr) {
        return CLOTHOID_MISUSE;
    }
    const geometry::polar p = geometry::polar_of(x, y);
    *a = p.a;
    *l = p.l;
    return CLOTHOID_OK;
}

int clothoid_rectangular(double l, double a, double* x, double* y)
{
    if (x == nullptr || y == nullptr) {
        return CLOTHOID_MISUSE;
    }
    const geometry::point p = geometry::rectangular(l, a);
    *x = p.x;
    *y = p.y;
    return CLOTHOID_OK;
}

}  // extern "C"
