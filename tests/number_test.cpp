// to_number: a table of texts, a slow reading of the same grammar over
// random texts, and independence from the locale.
#include "io/number.h"
#include "tests/reference/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using io::number;
using io::to_number;

std::string repeat(char c, std::size_t n)
{
    // The parentheses matter: the count comes first and the character second, and braces would ask
    // for a list of characters instead.
    return std::string(n, c);
}

// 1 + 2^-53, exactly halfway between 1 and the next double.
const std::string half_above_one = "1.00000000000000011102230246251565404236316680908203125";

// One row of the table. The value is compared by its bits, so a row that expects -0.0 fails on
// 0.0, and the other way round.
struct text_case {
    std::string text;
    double value;  // not looked at when overflow is expected
    bool overflow;
};

const double max = std::numeric_limits<double>::max();
const double denorm = std::numeric_limits<double>::denorm_min();

// The strings are built at start-up in order of definition, so half_above_one has to stay above
// this array. Reading stops at the first character that doesn't fit: "12 5" gives 12, and "1e+"
// gives 1 because an exponent without digits is dropped. A text with no digits in its mantissa
// gives 0. Leading zeros and exponent must offset each other exactly: in "0.", 999 zeros, "1e1000"
// the digit 1 stands for 10^-1000, so the value is 1. A result too small for a double is a signed
// zero, not an overflow.
const text_case cases[] = {
    {"", 0.0, false},
    {"12", 12.0, false},
    {" 12", 12.0, false},
    {"\t12", 12.0, false},
    {"\n12", 12.0, false},
    {"\v12", 12.0, false},
    {"\f12", 12.0, false},
    {"\r12", 12.0, false},
    {" \t\n\v\f\r-12", -12.0, false},
    {"+12", 12.0, false},
    {"-12.25", -12.25, false},
    {"12.5m", 12.5, false},
    {"12 5", 12.0, false},
    {"- 5", 0.0, false},
    {"+-5", 0.0, false},
    {"1.2.3", 1.2, false},
    {".5", 0.5, false},
    {"5.", 5.0, false},
    {"+.5", 0.5, false},
    {"-.5e1", -5.0, false},
    {"5.e1", 50.0, false},
    {"-0", -0.0, false},
    {"-0.0e10", -0.0, false},
    {"0", 0.0, false},
    {".", 0.0, false},
    {"-", 0.0, false},
    {"+", 0.0, false},
    {"-.", 0.0, false},
    {".e5", 0.0, false},
    {"e5", 0.0, false},
    {"1d3", 1000.0, false},
    {"1D3", 1000.0, false},
    {"1E3", 1000.0, false},
    {"1e+3", 1000.0, false},
    {"25e-1", 2.5, false},
    {"1e", 1.0, false},
    {"1e+", 1.0, false},
    {"1e-x", 1.0, false},
    {"1d", 1.0, false},
    {"1e 3", 1.0, false},
    {"1e3.5", 1000.0, false},
    {"abc", 0.0, false},
    {"inf", 0.0, false},
    {"-inf", 0.0, false},
    {"nan", 0.0, false},
    {"infinity", 0.0, false},
    {"INFINITY", 0.0, false},
    {"0x10", 0.0, false},
    {"0X1p3", 0.0, false},
    {"0.1", 0.1, false},
    {"1234.5", 1234.5, false},
    {"1e400", 0.0, true},
    {"-1e400", 0.0, true},
    {"1e-400", 0.0, false},
    {"-1e-400", -0.0, false},
    {"1e-310", 1e-310, false},
    {"4.9406564584124654e-324", denorm, false},
    // Just above and just below half the smallest subnormal.
    {"2.4703282292062328e-324", denorm, false},
    {"2.4703282292062327e-324", 0.0, false},
    {"1.7976931348623157e308", max, false},
    // Rounds to the largest double, and past its halfway point to infinity.
    {"1.7976931348623158e308", max, false},
    {"1.7976931348623159e308", 0.0, true},
    // Long digit strings round correctly, however far the deciding digit.
    {half_above_one, 1.0, false},
    {half_above_one + repeat('0', 950) + "1", 1.0 + std::numeric_limits<double>::epsilon(), false},
    {"1.00000000000000011102230246251565404236316680908203124" + repeat('9', 950), 1.0, false},
    {repeat('0', 1000) + "1.5", 1.5, false},
    {"0." + repeat('0', 999) + "1e1000", 1.0, false},
    {"0." + repeat('0', 999) + "1e999", 0.1, false},
    {"1" + repeat('0', 400) + "e-400", 1.0, false},
    {"0." + repeat('0', 1000) + "1", 0.0, false},
    {repeat('9', 1000), 0.0, true},
    {"-" + repeat('9', 1000) + "e-1000", -1.0, false},
    {"1e99999999999999999999", 0.0, true},
    {"-1e99999999999999999999", 0.0, true},
    // Exponents that wrap a 64-bit counter to a negative value still overflow.
    {"1e9223372036854775808", 0.0, true},
    {"1e9999999999999999999", 0.0, true},
    {"1e-99999999999999999999", 0.0, false},
    {"0e99999", 0.0, false},
    {"0e99999999999999999999", 0.0, false},
    {"-0.000e-99999999999999999999", -0.0, false},
};

// Kept apart from the test because the locale test runs it again under a decimal comma. It uses
// only EXPECT checks, so a bad row neither hides the later ones nor ends the run early.
void check_table()
{
    for (const auto& c : cases) {
        const number n = to_number(c.text);
        // Some rows are over a thousand characters long; the cut keeps failure messages readable.
        const std::string shown = c.text.substr(0, 60);
        EXPECT_EQ(n.overflow, c.overflow) << shown;
        if (!c.overflow) {
            // Bits, so that the sign of a zero counts.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(n.value), std::bit_cast<std::uint64_t>(c.value))
                << shown << " read as " << n.value;
        }
    }
}

TEST(number, table)
{
    check_table();
}

// The seed is fixed, so a failure comes back on the next run with the same library. ASSERT stops
// at the first text on which the two readings differ.
TEST(number, random_texts_agree_with_slow_reading)
{
    static constexpr char alphabet[] = " \t+-.0123456789eEdDx";
    std::mt19937 rng(11);
    // Both bounds are inclusive and sizeof counts the closing NUL: 20 characters give a sizeof of
    // 21, so the last index is 19. With - 1 the NUL would be drawn as well.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof alphabet - 2);
    // Length 0 is included, so the empty text is tried too.
    std::uniform_int_distribution<int> length(0, 14);
    for (int i = 0; i < 300000; ++i) {
        std::string s;
        for (int k = length(rng); k > 0; --k) {
            s += alphabet[letter(rng)];
        }
        const number want = reference::read_number(s);
        const number got = to_number(s);
        ASSERT_EQ(got.overflow, want.overflow) << '"' << s << '"';
        if (!want.overflow) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(want.value))
                << '"' << s << "\" read as " << got.value << ", not " << want.value;
        }
    }
}

// A decimal comma in the process's locale changes nothing.
TEST(number, independent_of_locale)
{
    std::locale comma;
    bool found = false;
    // Systems spell and install locales differently, so the first name that can be constructed is
    // taken; std::locale throws runtime_error for the others.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        try {
            comma = std::locale(name);
            found = true;
            break;
        } catch (const std::runtime_error&) {
        }
    }
    if (!found) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::locale old = std::locale::global(comma);  // sets the C locale too
    // Stored, not asserted here: a failed ASSERT would return at once and leave the comma locale
    // set for the tests that follow.
    const bool in_force = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    // A reading that followed the locale would give 12.5 here; the expected 12 means that the
    // comma ends the number.
    const number comma_text = to_number("12,5");
    check_table();
    std::locale::global(old);
    // Without this check the test could pass with a decimal point still in force, having shown
    // nothing.
    ASSERT_TRUE(in_force);
    EXPECT_EQ(comma_text.value, 12.0);
}

}  // namespace
