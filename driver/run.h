// One run of the tool, from the command line to the finished point list.
#ifndef CLOTHOID_DRIVER_RUN_H
#define CLOTHOID_DRIVER_RUN_H

#include <cstdio>
#include <string>

namespace driver {

// Exit statuses.
inline constexpr int status_ok = 0;          // the point list is complete
inline constexpr int status_rejected = 1;    // nothing written, temp.txt as it was
inline constexpr int status_incomplete = 2;  // temp.txt started but incomplete

// Runs the tool on its command line and returns the exit status.  temp.txt
// is the one of folder ("" for the current folder; a relative name of the
// reference-point file is taken as it stands); what the run prints goes to
// out (the line the CAD host reads, --help and --version) and err (the
// messages).
int run(int argc, char** argv, const std::string& folder, std::FILE* out, std::FILE* err);

}  // namespace driver

#endif
