// The tests that cannot hold on some platform, with the reasons that skip
// them there.  Everything else runs everywhere.
#ifndef CLOTHOID_TESTS_SKIPS_H
#define CLOTHOID_TESTS_SKIPS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>  // NOMINMAX, WIN32_LEAN_AND_MEAN: clothoid_flags
#endif

namespace skips {

// On Windows, why a test that expects the bytes of code page 1252 (what
// names them) cannot hold where the ANSI code page is another; "" where it
// can, and everywhere else.
inline std::string not_code_page_1252(std::string_view what)
{
#ifdef _WIN32
    if (GetACP() != 1252) {
        return std::string(what) + " of code page 1252; this system uses " + std::to_string(GetACP());
    }
#else
    (void)what;
#endif
    return "";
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

// Windows, where the reasons below skip a test.
#ifdef _WIN32
inline constexpr bool windows = true;
#else
inline constexpr bool windows = false;
#endif

// Why the runs that wait for a holder of temp.txt (e2e_complete_test.cpp)
// cannot run on Windows, each row naming its own.
//
// Every row: the test process holds the lock.
inline constexpr const char* lock_of_the_test_under_wine =
    "under wine, a lock that the test process takes and lets go goes on blocking the tool, while one of a holder "
    "process of its own does not (tried by hand); the wait for a run that lets go is shown by "
    "temp.overlapping_runs_leave_one_whole_list";
// The rows whose holder moves temp.txt away: the tool opens it without
// FILE_SHARE_DELETE, as the C run-time library opens files.
inline constexpr const char* open_file_stays_put =
    "Windows lets no program remove, rename or replace a file that the waiting run has open";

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

#endif
