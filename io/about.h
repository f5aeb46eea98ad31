// What the programs (clothoid, clothoid-svg, clothoid-dxf) print for
// --help and --version, on standard output.
#ifndef CLOTHOID_IO_ABOUT_H
#define CLOTHOID_IO_ABOUT_H

namespace io {

// Writes a program's usage text.  Returns the exit status: 0 once the text
// has reached its reader, 1 when standard output cannot take it (a full
// disk, a closed pipe).
int print_usage(const char* text);

// Writes what --version prints for program: its name and the version, then
// one line on the copyright and the licence, as GNU tools have it.  Returns
// the exit status as print_usage does.
int print_version(const char* program);

}  // namespace io

#endif
