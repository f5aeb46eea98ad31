// The reference-point reader on bytes, fed whole and one byte at a time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "io/reader.h"
#include "feed.h"
#include "by_name.h"

namespace {

using io::hp_line;
using io::ref_reader;

struct read_case {
    const char* name;
    std::string bytes;
    bool hp1_seen;
    int hp1_values;
    double hp1_y;
    double hp1_x;
    bool hp2_seen;
};

// A failing case is shown by its name.
std::ostream& operator<<(std::ostream& os, const read_case& c)
{
    return os << c.name;
}

class reads : public testing::TestWithParam<read_case> {};

TEST_P(reads, whole_and_bytewise_alike)
{
    const read_case& c = GetParam();
    for (const bool bytewise : {false, true}) {
        ref_reader r;
        read_all(r, c.bytes, bytewise);
        const hp_line& h = r.hp1();
        EXPECT_EQ(h.seen, c.hp1_seen) << (bytewise ? "bytewise" : "whole");
        EXPECT_EQ(h.values, c.hp1_values) << (bytewise ? "bytewise" : "whole");
        if (c.hp1_values == 2) {
            EXPECT_EQ(h.y, c.hp1_y);
            EXPECT_EQ(h.x, c.hp1_x);
        }
        EXPECT_EQ(r.hp2().seen, c.hp2_seen);
    }
}

const std::string x254(254, 'x');
const std::string x255(255, 'x');

INSTANTIATE_TEST_SUITE_P(
    files, reads,
    testing::Values(
        read_case{"plain", "hp1 1 2\nhp2 3 4\n", true, 2, 1, 2, true},
        read_case{"crlf", "hp1 1 2\r\nhp2 3 4\r\n", true, 2, 1, 2, true},
        read_case{"no_final_line_feed", "hp2 3 4\nhp1 1 2", true, 2, 1, 2, true},
        read_case{"last_line_counts", "hp1 1 2\nhp1 5 6\n", true, 2, 5, 6, false},
        read_case{"whitespace_of_every_kind", " \t\v\fhp1\t 1 \f2 \r\n", true, 2, 1, 2, false},
        read_case{"capitals_and_longer_tokens", "HP1 1 2\nhp10 1 2\nhp1: 1 2\nhp 1 2\n", false, 0, 0, 0, false},
        // Nothing after 0x1A is read, not even the rest of its line.
        read_case{"1a_ends_file", "hp2 3 4\x1ahp1 1 2\n", false, 0, 0, 0, true},
        read_case{"1a_in_a_value", "hp1 1 2\x1a" "5\n", true, 2, 1, 2, false},
        // A record's text ends at a NUL byte.
        read_case{"nul_ends_record", std::string("hp1 1 2\0 hp1 9 9\n", 16), true, 2, 1, 2, false},
        read_case{"nul_hides_keyword", std::string("\0hp1 1 2\n", 9), false, 0, 0, 0, false},
        read_case{"one_value", "hp1 1\n", true, 1, 0, 0, false},
        read_case{"extra_tokens", "hp1 1 2 3 4\n", true, 2, 1, 2, false},
        // 254 characters and the line feed fit in one record; the next line is whole.
        read_case{"line_of_254", x254 + "\nhp1 1 2\n", true, 2, 1, 2, false},
        // 255 characters fill a record; the line feed makes an empty one.
        read_case{"line_of_255", x255 + "\nhp1 1 2\n", true, 2, 1, 2, false},
        // The second record of a long line starts with hp1 and counts.
        read_case{"second_record_is_a_line", x255 + "  hp1 1 2\n", true, 2, 1, 2, false},
        // The carriage return before the line feed is dropped before the
        // records are cut: 254 x and CR LF is one record, then "hp1 1 2".
        read_case{"crlf_does_not_count_in_record", x254 + "\r\nhp1 1 2\n", true, 2, 1, 2, false},
        // A lone carriage return is kept and counts: the record of 255 ends
        // right after it, and "hp1 7 8" starts a record of its own.
        read_case{"lone_cr_counts", x254 + "\rhp1 7 8\n", true, 2, 7, 8, false},
        read_case{"cr_at_end_of_file", "hp1 1 2\r", true, 2, 1, 2, false},
        // The 255th character ends the record inside the x token: "0...01" reads as 1.
        read_case{"value_cut_by_record", "hp1 1 " + std::string(248, '0') + "12\n", true, 2, 1, 1, false}),
    by_name());

// An overflowing value is kept for the message; one on an earlier line that
// a later line replaces does not count.
TEST(reads, overflow_of_the_counting_line_only)
{
    ref_reader a;
    read_all(a, "hp1 1 1e400\n", false);
    EXPECT_EQ(a.hp1().overflow, "1e400");
    ref_reader b;
    read_all(b, "hp1 1 1e400\nhp1 1 2\n", false);
    EXPECT_EQ(b.hp1().overflow, "");
    EXPECT_EQ(b.hp1().x, 2);
}

}  // namespace
