// The parts of clothoid-dxf on their own: layer names, units and the DXF
// text of a small drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dxf/names.h"
#include "dxf/writer.h"
#include "by_name.h"

namespace {

// The strings are std::string, not const char*, because a label may hold a NUL byte, as the
// control_and_line_ends case does; a C string would end there.
struct name_case {
    const char* name;
    std::string label;
    std::string layer;
};

class layer_name_of : public testing::TestWithParam<name_case> {};

// A layer name that a reader refuses, or a line end inside one, would make
// the whole drawing unreadable.
TEST_P(layer_name_of, is_dxf_text_of_the_label)
{
    EXPECT_EQ(dxf::layer_name(GetParam().label), GetParam().layer);
}

// Expected layers show how much one replacement covers. Each of the 12 forbidden ASCII signs
// becomes one underscore, but C2 9B, two bytes of one control character, also becomes a single
// one. The lone surrogate ED A0 80 turns into one U+FFFD (EF BF BD), as does the stray E9. The
// explicit length 8 keeps the text past the embedded NUL, and the literals split before "b" stop
// the hex escape from taking that letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    cases, layer_name_of,
    testing::Values(name_case{"plain", "temp.txt", "temp.txt"},
                    name_case{"spaces_and_signs_kept", "width -1 (A=100)", "width -1 (A_100)"},
                    name_case{"forbidden", "<>/\\\":;?*|=`", "____________"},
                    name_case{"control_and_line_ends", std::string("a\r\nb\x01\x7f\0c", 8), "a__b___c"},
                    name_case{"empty_is_layer_0", "", "0"},
                    name_case{"c1_controls", "a\xC2\x9B" "b", "a_b"},
                    name_case{"greek_and_cjk_as_they_are", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE9\x81\x93\xE8\xB7\xAF",
                              "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE9\x81\x93\xE8\xB7\xAF"},
                    name_case{"beyond_ffff", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    name_case{"lone_surrogate", "a\xED\xA0\x80" "b", "a\xEF\xBF\xBD" "b"},
                    name_case{"not_utf8", "caf\xE9", "caf\xEF\xBF\xBD"}),
    by_name());

// Spelling is matched with its case: "m" gives 6 while "M" gives no code. The list of names is
// compared as one string, so its order counts too.
TEST(unit_code, names_the_autocad_codes)
{
    EXPECT_EQ(dxf::unit_code("mm"), 4);
    EXPECT_EQ(dxf::unit_code("m"), 6);
    EXPECT_EQ(dxf::unit_code("us-ft"), 21);
    EXPECT_EQ(dxf::unit_code("mi"), 3);
    EXPECT_FALSE(dxf::unit_code("M"));
    EXPECT_FALSE(dxf::unit_code(""));
    EXPECT_EQ(dxf::unit_names(), "mm, cm, dm, m, km, in, ft, us-ft, yd, mi");
}

// The text of a drawing, group by group: the structure every reader
// expects, CR LF after every line.
TEST(writer, writes_the_sections_tables_and_entities)
{
    // tmpfile opens in binary update mode, so CR LF reaches the comparison untranslated.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    dxf::writer w(f);
    w.header(6);
    // Each pair is a layer and its colour: L with 1 comes back as group 62 value 1, and the two
    // pairs give the 70 / 2 of the LAYER table.
    w.tables({{"0", 7}, {"L", 1}});
    w.begin_entities();
    w.point("L", {1.5, -2});
    w.begin_polyline("L");
    w.vertex("L", {3, 4});
    w.end_polyline("L");
    w.finish();
    EXPECT_EQ(w.fault(), "");
    // A stream switched from writing to reading needs a repositioning in between; this also
    // flushes what is still buffered.
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        text.append(buf, n);
    }
    std::fclose(f);
    std::string want;
    // Lines alternate between a group code, padded to three columns, and its value.
    for (const char* line :
         {"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1021", "  9", "$DWGCODEPAGE", "  3",
          "ANSI_65001", "  9", "$HANDSEED", "  5", "FF", "  9", "$INSUNITS", " 70", "6", "  0", "ENDSEC", "  0", "SECTION", "  2", "TABLES", "  0",
          "TABLE", "  2", "LTYPE", "  5", "1", " 70", "1", "  0", "LTYPE", "  2", "CONTINUOUS", " 70", "0", "  3", "Solid line",
          " 72", "65", " 73", "0", " 40", "0.0", "  0", "ENDTAB", "  0", "TABLE", "  2", "LAYER", "  5", "2", " 70", "2", "  0",
          "LAYER", "  2", "0", " 70", "0", " 62", "7", "  6", "CONTINUOUS", "  0", "LAYER", "  2", "L", " 70", "0",
          " 62", "1", "  6", "CONTINUOUS", "  0", "ENDTAB", "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES",
          "  0", "POINT", "  8", "L", " 10", "1.5", " 20", "-2", " 30", "0", "  0", "POLYLINE", "  8", "L", " 66",
          "1", " 10", "0", " 20", "0", " 30", "0", " 70", "0", "  0", "VERTEX", "  8", "L", " 10", "3", " 20", "4",
          " 30", "0", "  0", "SEQEND", "  8", "L", "  0", "ENDSEC", "  0", "EOF"}) {
        want += line;
        want += "\r\n";
    }
    EXPECT_EQ(text, want);
}

}  // namespace
