// File names and arguments end to end: any name the file system can give
// reaches the tool unchanged, and its message names the file as the user's
// console expects it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "by_name.h"
#include "skips.h"

namespace {

using e2e::outcome;
using e2e::scratch;
using e2e::with;

// Letters of three scripts, and spaces, in the folder and in the file name.
const std::string folder = "donn\xc3\xa9" "es \xe9\x81\x93\xe8\xb7\xaf \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1";
const std::string file = "r\xc3\xa9" "f \xe9\x81\x93.txt";

// On Windows the narrow command line and fopen went through the ANSI code
// page, so that such a file could not be opened.
TEST(paths, reference_file_named_in_any_script)
{
    scratch s;
    std::filesystem::create_directory(s.dir() / e2e::utf8_path(folder));
    s.put(folder + "/" + file, e2e::worked_ref);
    e2e::expect_lines(s.run(with(0, folder + "/" + file)), e2e::worked_plus);
}

// The same file by its absolute path, as a CAD program passes it (a drive
// letter and backslashes on Windows).
TEST(paths, reference_file_by_its_absolute_path)
{
    scratch s;
    std::filesystem::create_directory(s.dir() / e2e::utf8_path(folder));
    s.put(folder + "/" + file, e2e::worked_ref);
    std::filesystem::path ref = std::filesystem::absolute(s.dir() / e2e::utf8_path(folder) / e2e::utf8_path(file));
    e2e::expect_lines(s.run(with(0, e2e::utf8(ref.make_preferred()))), e2e::worked_plus);
}

struct missing_case {
    const char* name;
    std::string path;     // UTF-8
    std::string cp1252;   // the message's bytes on Windows in code page 1252
};

class missing : public testing::TestWithParam<missing_case> {};

// The message keeps the bytes it has always had where the ANSI code page
// holds the name; a name it cannot hold is written in UTF-8, not as "?".
TEST_P(missing, named_in_the_message)
{
    const missing_case& c = GetParam();
    std::string want = c.path;
#ifdef _WIN32
    if (const std::string why = skips::not_code_page_1252("the expected bytes are those"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    want = c.cp1252;
#endif
    scratch s;
    s.put("temp.txt", e2e::kept_temp);
    e2e::expect_refused(s.run(with(0, c.path)), "cannot open : " + want + "\n",
                        "clothoid: cannot open " + want + ": " + e2e::reason("No such file or directory"));
}

INSTANTIATE_TEST_SUITE_P(
    names, missing,
    testing::Values(missing_case{"ascii", "absent.txt", "absent.txt"},
                    missing_case{"in_the_code_page", "donn\xc3\xa9" "es/absent.txt", "donn\xe9" "es/absent.txt"},
                    missing_case{"beyond_the_code_page", folder + "/" + file, folder + "/" + file},
                    // Quotes, backslashes and spaces: the arguments reach the
                    // tool as they were given, with no shell or quoting rule
                    // in between.
                    missing_case{"quotes_and_backslashes", "a \"b\" \\c\\", "a \"b\" \\c\\"},
                    missing_case{"trailing_backslashes", "d\\\\", "d\\\\"},
                    missing_case{"empty", "", ""}),
    by_name());

struct number_case {
    const char* name;
    std::string a;            // the A argument, UTF-8
    e2e::lines on_windows;    // with Windows-1252's best fit; none: refused
};

class numbers : public testing::TestWithParam<number_case> {};

// On Windows the numbers come through the ANSI code page with its best fit,
// as the narrow command line has always given them: read from the UTF-8 text
// instead, a full-width 100 or a minus sign U+2212 became 0 and the run that
// had worked was refused.  Elsewhere such characters are no number.
TEST_P(numbers, read_as_the_command_line_always_gave_them)
{
    const number_case& c = GetParam();
    e2e::lines want;
#ifdef _WIN32
    if (const std::string why = skips::not_code_page_1252("the best fit is that"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    want = c.on_windows;
#endif
    scratch s;
    s.put("ref.txt", e2e::worked_ref);
    s.put("temp.txt", e2e::kept_temp);
    const outcome o = s.run(with(1, c.a));
    if (!want.empty()) {
        e2e::expect_lines(o, want);
    } else {
        e2e::expect_refused(o, "", "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    forms, numbers,
    testing::Values(number_case{"full_width_digits", "\xef\xbc\x91\xef\xbc\x90\xef\xbc\x90", e2e::worked_plus},
                    // U+2212 MINUS SIGN, then 100.
                    number_case{"minus_sign", "\xe2\x88\x92" "100", e2e::worked_minus},
                    // Best fit makes it an O: no number anywhere.
                    number_case{"greek_letter", "\xce\xa9", {}}),
    by_name());

}  // namespace
