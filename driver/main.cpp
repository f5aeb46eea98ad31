#include <cstdio>

#include "driver/run.h"
#include "io/platform.h"

namespace {

int start(int argc, char** argv)
{
    // A message to a closed pipe is lost, and a write past a file-size
    // limit fails with "File too large" (status 2, as a full disk), but the
    // run still ends with its own status.
    io::write_errors_not_signals();
    return driver::run(argc, argv, "", stdout, stderr);
}

}  // namespace

CLOTHOID_MAIN(start)
