#include "dxf/writer.h"

#include "io/format.h"

namespace dxf {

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
    out_.copy(from);
}

void writer::finish()
{
    group(0, "ENDSEC");
    group(0, "EOF");
    flush();
}

// A code right-aligned in three places, as AutoCAD writes it, and the
// value, each on a line of its own.
void writer::group(int code, std::string_view value)
{
    if (code < 100) {
        out_.put(' ');
    }
    if (code < 10) {
        out_.put(' ');
    }
    out_.put(std::to_string(code));
    out_.put("\r\n");
    out_.put(value);
    out_.put("\r\n");
}

void writer::entity(std::string_view type, std::string_view layer)
{
    group(0, type);
    group(8, layer);
}

void writer::at(int code, xy p)
{
    group(code, io::shortest(p.x));
    group(code + 10, io::shortest(p.y));
    group(code + 20, "0");
}

}  // namespace dxf
