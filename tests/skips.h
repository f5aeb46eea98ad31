// The tests that cannot hold on some platform, skipped there by name, each
// with the reason.  Everything else runs everywhere.
#ifndef CLOTHOID_TESTS_SKIPS_H
#define CLOTHOID_TESTS_SKIPS_H

#include <cstddef>
#include <string>
#include <vector>

namespace skips {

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

}  // namespace skips

#endif
