#include "dxf/writer.h"

#include <cerrno>
#include <charconv>

#include "io/platform.h"

namespace dxf {

std::string num(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void writer::header(std::optional<int> units)
{
    group(0, "SECTION");
    group(2, "HEADER");
    group(9, "$ACADVER");
    group(1, "AC1021");
    // Release 2007 and later are UTF-8 whatever the code page says; GDAL's
    // reader goes by the code page alone, and reads 65001 as UTF-8.
    group(9, "$DWGCODEPAGE");
    group(3, "ANSI_65001");
    // Above the handles of the tables; the entities have none, the reader
    // gives them theirs.
    group(9, "$HANDSEED");
    group(5, "FF");
    if (units) {
        group(9, "$INSUNITS");
        group(70, std::to_string(*units));
    }
    group(0, "ENDSEC");
}

void writer::tables(const std::vector<layer>& layers)
{
    group(0, "SECTION");
    group(2, "TABLES");
    group(0, "TABLE");
    group(2, "LTYPE");
    group(5, "1");
    group(70, "1");
    group(0, "LTYPE");
    group(2, "CONTINUOUS");
    group(70, "0");
    group(3, "Solid line");
    group(72, "65");
    group(73, "0");
    group(40, "0.0");
    group(0, "ENDTAB");
    group(0, "TABLE");
    group(2, "LAYER");
    group(5, "2");
    group(70, std::to_string(layers.size()));
    for (const layer& l : layers) {
        group(0, "LAYER");
        group(2, l.name);
        group(70, "0");
        group(62, std::to_string(l.colour));
        group(6, "CONTINUOUS");
    }
    group(0, "ENDTAB");
    group(0, "ENDSEC");
}

void writer::begin_entities()
{
    group(0, "SECTION");
    group(2, "ENTITIES");
}

void writer::point(std::string_view layer, xy p)
{
    entity("POINT", layer);
    at(10, p);
}

void writer::line(std::string_view layer, xy from, xy to)
{
    entity("LINE", layer);
    at(10, from);
    at(11, to);
}

void writer::begin_polyline(std::string_view layer)
{
    entity("POLYLINE", layer);
    group(66, "1");  // vertices follow
    at(10, {0.0, 0.0});  // no point of its own: the elevation 0
    group(70, "0");  // open, two-dimensional
}

void writer::vertex(std::string_view layer, xy p)
{
    entity("VERTEX", layer);
    at(10, p);
}

void writer::end_polyline(std::string_view layer)
{
    entity("SEQEND", layer);
}

void writer::copy(std::FILE* from)
{
    hand_on();
    std::rewind(from);
    char buf[1 << 16];
    std::size_t n = 0;
    while (fault_.empty() && (n = std::fread(buf, 1, sizeof buf, from)) > 0) {
        buf_.assign(buf, n);
        hand_on();
    }
    if (fault_.empty() && std::ferror(from) != 0) {
        fault_ = io::error_reason(errno != 0 ? errno : EIO);
    }
}

void writer::finish()
{
    group(0, "ENDSEC");
    group(0, "EOF");
    flush();
}

void writer::flush()
{
    hand_on();
    errno = 0;
    if (std::fflush(out_) != 0 && fault_.empty()) {
        fault_ = io::error_reason(errno);
    }
}

// A code right-aligned in three places, as AutoCAD writes it, and the
// value, each on a line of its own.
void writer::group(int code, std::string_view value)
{
    if (code < 100) {
        buf_ += ' ';
    }
    if (code < 10) {
        buf_ += ' ';
    }
    buf_ += std::to_string(code);
    buf_ += "\r\n";
    buf_ += value;
    buf_ += "\r\n";
    spill();
}

void writer::entity(std::string_view type, std::string_view layer)
{
    group(0, type);
    group(8, layer);
}

void writer::at(int code, xy p)
{
    group(code, num(p.x));
    group(code + 10, num(p.y));
    group(code + 20, "0");
}

// Hands the text on in pieces of some 64 KiB.
void writer::spill()
{
    if (buf_.size() >= (std::size_t{1} << 16)) {
        hand_on();
    }
}

// Writes the text kept so far; after a failed write the rest is dropped.
void writer::hand_on()
{
    if (fault_.empty() && !buf_.empty()) {
        errno = 0;
        if (std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size()) {
            fault_ = io::error_reason(errno);
        }
    }
    buf_.clear();
}

}  // namespace dxf
