// What the programs (clothoid, clothoid-svg, clothoid-dxf) print for
// --help and --version, on standard output (or another stream).
#ifndef CLOTHOID_IO_ABOUT_H
#define CLOTHOID_IO_ABOUT_H

#include <cstdio>

namespace io {

// Writes a program's usage text on out.  Returns the exit status: 0 once
// the text has reached its reader, 1 when out cannot take it (a full disk,
// a closed pipe).
int print_usage(const char* text, std::FILE* out = stdout);

// Writes what --version prints for program: its name and the version, then
// one line on the copyright and the licence, as GNU tools have it.  Returns
// the exit status as print_usage does.
int print_version(const char* program, std::FILE* out = stdout);

}  // namespace io

#endif
