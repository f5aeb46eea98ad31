// Writing an ASCII DXF drawing of release 2007 (AC1021): groups of a code
// line and a value line, each line ended by CR LF on every platform, in
// the sections HEADER, TABLES and ENTITIES.  Everything is written as it
// comes, so that a polyline of any length takes no memory beyond the
// stream's buffer.
//
// Release 2007 because from it on DXF text is UTF-8, which every current
// reader takes, so a layer name in any script arrives as it is
// (dxf/names.h); its polyline POLYLINE, one VERTEX per point, SEQEND needs
// no count of its points before them, unlike the LWPOLYLINE.  The tables
// have handles; the entities have none, and readers give them theirs.
#ifndef CLOTHOID_DXF_WRITER_H
#define CLOTHOID_DXF_WRITER_H

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/sink.h"

namespace dxf {

// A point of the drawing: DXF X and Y.
struct xy {
    double x;
    double y;
};

// A layer of the table: its name as DXF text (names.h) and its colour.
struct layer {
    std::string name;
    int colour;  // AutoCAD colour index: 1 red, 5 blue, 7 black on white
};

class writer {
public:
    explicit writer(std::FILE* out) : out_(out) {}

    // The HEADER section: the release, the code page, and $INSUNITS when a
    // unit is given (its AutoCAD code, names.h).
    void header(std::optional<int> units);
    // The TABLES section: the line type CONTINUOUS and the layers, layer 0
    // first (which every drawing has).
    void tables(const std::vector<layer>& layers);

    // The ENTITIES section, between begin_entities and finish.
    void begin_entities();
    void point(std::string_view layer, xy p);
    void line(std::string_view layer, xy from, xy to);
    // A polyline: begin_polyline, a vertex per point, end_polyline; no
    // other entity in between.
    void begin_polyline(std::string_view layer);
    void vertex(std::string_view layer, xy p);
    void end_polyline(std::string_view layer);
    // Copies the whole of from (entities written by another writer onto a
    // scratch file), from its start.
    void copy(std::FILE* from);

    // Ends the ENTITIES section and the file, and flushes.
    void finish();
    // Hands all that is written on to the stream and flushes it.
    void flush() { out_.flush(); }
    // The system's reason for the first write that failed, "" when none.
    const std::string& fault() const { return out_.fault(); }

private:
    void group(int code, std::string_view value);
    void entity(std::string_view type, std::string_view layer);
    void at(int code, xy p);  // code, code + 10 and code + 20 (z = 0)

    lists::sink out_;
};

}  // namespace dxf

#endif
