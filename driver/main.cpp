#include <csignal>

#include "driver/platform.h"
#include "driver/run.h"

namespace {

int start(int argc, char** argv)
{
#ifdef SIGPIPE
    // A message to a closed pipe is lost, but the run still ends with its
    // own status (0, 1 or 2), not killed by the signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // Past a file-size limit (ulimit -f) a write fails with EFBIG instead,
    // which the run reports ("File too large", status 2) as it does a full
    // disk, rather than the signal ending it without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return driver::run(argc, argv);
}

}  // namespace

CLOTHOID_MAIN(start)
