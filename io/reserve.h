// Memory held back for the report of running out of it.
//
// Throwing std::bad_alloc takes memory itself: the C++ run time allocates
// the exception object, and falls back on an emergency pool of its own only
// when that pool could be had at the start of the process.  Where the system
// leaves too little for even that pool, the first refused allocation would
// end the run in std::terminate (status 134) instead of the refusal that
// says what became of the output (temp.txt, a picture, a drawing).  The
// reserve makes the report sure; the tool and both drawing programs hold it.
#ifndef CLOTHOID_IO_RESERVE_H
#define CLOTHOID_IO_RESERVE_H

namespace io {

// Holds the reserve (once in a process) and has operator new let it go at
// the first refusal; false when not even the reserve is had, and the run is
// then to be refused before anything else is allocated.
bool hold_reserve();

}  // namespace io

#endif
