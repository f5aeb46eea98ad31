// The conversions between the UTF-16 command line and file names of Windows
// and the UTF-8 text the rest of the tool handles.
#include <gtest/gtest.h>

#include <string>

#include "io/utf.h"
#include "by_name.h"

namespace {

struct text_case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

class converts : public testing::TestWithParam<text_case> {};

// A path outside the ANSI code page once could not be opened: each form of
// character must reach the file system as it was given.
TEST_P(converts, both_ways)
{
    const text_case& c = GetParam();
    EXPECT_EQ(io::to_utf8(c.utf16), c.utf8);
    EXPECT_EQ(io::to_utf16(c.utf8), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    texts, converts,
    testing::Values(text_case{"empty", u"", ""},
                    text_case{"ascii", u"ref.txt", "ref.txt"},
                    text_case{"two_bytes", u"donn\u00e9es \u03a9\u03bc\u03ad\u03b3\u03b1",
                              "donn\xc3\xa9" "es \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1"},
                    text_case{"three_bytes", u"\u9053\u8def", "\xe9\x81\x93\xe8\xb7\xaf"},
                    text_case{"edges", u"\u007f\u0080\u07ff\u0800\uffff", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
                    // A pair of surrogates is one code point of four bytes.
                    text_case{"surrogate_pair", u"a\U0001F600b", "a\xf0\x9f\x98\x80" "b"},
                    text_case{"last_code_point", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
                    // Windows names may hold a surrogate without its partner;
                    // such a name must still come back as it was.
                    text_case{"lone_high_surrogate", std::u16string{u'x', char16_t(0xD800), u'y'},
                              "x\xed\xa0\x80y"},
                    text_case{"lone_low_surrogate", std::u16string(1, char16_t(0xDFFF)), "\xed\xbf\xbf"}),
    by_name());

struct bad_case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class replaces : public testing::TestWithParam<bad_case> {};

// Bytes that are no UTF-8 must not be read past or turned into another
// character: each stray byte becomes U+FFFD and the rest is read as it is.
TEST_P(replaces, stray_bytes)
{
    EXPECT_EQ(io::to_utf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    bytes, replaces,
    testing::Values(bad_case{"lone_continuation", "a\x80" "b", u"a\ufffdb"},
                    bad_case{"cut_short_at_the_end", "a\xe9\x81", u"a\ufffd\ufffd"},
                    bad_case{"cut_short_by_ascii", "\xe9" "a", u"\ufffda"},
                    bad_case{"overlong_slash", "\xc0\xaf", u"\ufffd\ufffd"},
                    bad_case{"overlong_three", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
                    bad_case{"beyond_10ffff", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
                    bad_case{"latin1_byte", "donn\xe9" "es", u"donn\ufffdes"}),
    by_name());

}  // namespace

namespace {

struct shown_case {
    const char* name;
    std::string text;
    std::string shown;
};

class shows : public testing::TestWithParam<shown_case> {};

// A name's bytes that steer a terminal (ESC [ 2 J clears it; 9B is CSI
// in an 8-bit terminal, U+009B in a UTF-8 one) reached it from messages.
TEST_P(shows, what_could_steer_a_terminal_escaped)
{
    EXPECT_EQ(io::shown(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    names, shows,
    testing::Values(shown_case{"plain_and_backslash", "C:\\work\\a b.txt", "C:\\work\\a b.txt"},
                    shown_case{"escape_sequence", "a\x1b[2Jb", "a\\x1B[2Jb"},
                    shown_case{"tab_line_ends_del", "\t\r\n\x7f", "\\x09\\x0D\\x0A\\x7F"},
                    shown_case{"c1_control", "a\xc2\x9b" "1m", "a\\xC2\\x9B1m"},
                    shown_case{"stray_byte", "a\x9b" "1m", "a\\x9B1m"},
                    shown_case{"cut_short", "a\xe9\x81", "a\\xE9\\x81"},
                    shown_case{"scripts_kept", "\xce\xa9 \xe9\x81\x93 \xf0\x9f\x98\x80 \xc2\xa0",
                               "\xce\xa9 \xe9\x81\x93 \xf0\x9f\x98\x80 \xc2\xa0"}),
    by_name());

}  // namespace
