// The tests that cannot hold on some platform, skipped there by name, each
// with the reason.  Everything else runs everywhere.
#ifndef CLOTHOID_TESTS_SKIPS_H
#define CLOTHOID_TESTS_SKIPS_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skips {

// mingw-w64 takes sin and cos from the x87 instructions fsin and fcos,
// whose reduction by a 66-bit pi leaves other residues where the exact
// result is 0: cos of the double nearest pi/2 comes out as
// 6.123031769111886e-17 instead of 6.123233995736766e-17, and sin and cos
// of arguments beyond about 1e15 lose their digits.
#if defined(__MINGW32__)
inline constexpr bool mingw_math = true;
#else
inline constexpr bool mingw_math = false;
#endif
inline constexpr const char* x87_reason =
    "mingw-w64's x87 sin and cos: other residues at multiples of pi/2 and no digits beyond 1e15 "
    "(README, \"Windows\")";

// The end-to-end rows whose expected lines hold the residue of cos(pi/2).
inline bool holds_x87_residue(std::string_view row)
{
    return row == "direction_pi" || row == "width_near_the_top_of_the_range" ||
           row == "width_near_the_bottom_of_the_range";
}

// A Windows command line holds at most 32767 characters.
inline bool too_long_for_windows(const std::vector<std::string>& args)
{
#ifdef _WIN32
    std::size_t n = 0;
    for (const auto& a : args) {
        n += a.size() + 3;
    }
    return n > 32000;
#else
    static_cast<void>(args);
    return false;
#endif
}

// The rows of the table of runs that wait for a holder of temp.txt
// (e2e_complete_test.cpp) that cannot run on Windows, with the reason; none
// for the others.
inline const char* held_row_skip(std::string_view row)
{
#ifdef _WIN32
    // The tool opens temp.txt without FILE_SHARE_DELETE, as the C run-time
    // library opens files.
    if (row == "removed" || row == "renamed" || row == "replaced") {
        return "Windows lets no program remove, rename or replace a file that the waiting run has open";
    }
    return "under wine, a lock that the test process takes and lets go goes on blocking the tool, while one of "
           "a holder process of its own does not (tried by hand); the wait for a run that lets go is shown by "
           "temp.overlapping_runs_leave_one_whole_list";
#else
    static_cast<void>(row);
    return nullptr;
#endif
}

// A limit on the address space: only POSIX systems have one, and a
// sanitizer's allocator, or valgrind, needs far more address space than
// such a limit leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

}  // namespace skips

// Skips the current test when the build's sine and cosine are the x87 ones.
#define SKIP_WITH_X87_TRIG()                     \
    do {                                         \
        if (skips::mingw_math) {                   \
            GTEST_SKIP() << skips::x87_reason;   \
        }                                        \
    } while (false)

#endif
