#include "io/about.h"

#include <cstdio>

#include "io/version.h"

namespace io {

namespace {

// The status of what was written on standard output: only a flush that
// succeeds shows that it reached its reader.
int flushed()
{
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int print_usage(const char* text)
{
    std::fputs(text, stdout);
    return flushed();
}

int print_version(const char* program)
{
    // Written in pieces, so that it asks for no memory.
    std::fputs(program, stdout);
    std::fputs(" " CLOTHOID_VERSION "\n" CLOTHOID_LICENCE_LINE "\n", stdout);
    return flushed();
}

}  // namespace io
