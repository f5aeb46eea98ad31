#include "io/about.h"

#include <cstdio>

#include "io/version.h"

namespace io {

namespace {

// The status of what was written on out: only a flush that
// succeeds shows that it reached its reader.
int flushed(std::FILE* out)
{
    return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace

int print_usage(const char* text, std::FILE* out)
{
    std::fputs(text, out);
    return flushed(out);
}

int print_version(const char* program, std::FILE* out)
{
    // Written in pieces, so that it asks for no memory.
    std::fputs(program, out);
    std::fputs(" " CLOTHOID_VERSION "\n" CLOTHOID_LICENCE_LINE "\n", out);
    return flushed(out);
}

}  // namespace io
