// One run of the tool, from the command line to the finished point list.
#ifndef CLOTHOID_DRIVER_RUN_H
#define CLOTHOID_DRIVER_RUN_H

namespace driver {

// Exit statuses.
inline constexpr int status_ok = 0;          // the point list is complete
inline constexpr int status_rejected = 1;    // nothing written, temp.txt as it was
inline constexpr int status_incomplete = 2;  // temp.txt started but incomplete

// Runs the tool on its command line and returns the exit status.
int run(int argc, char** argv);

}  // namespace driver

#endif
