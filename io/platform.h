// The platform place: all that the three programs need from the system and
// that standard C++ does not give, as one contract that holds on every
// system.  Each function below says what it promises; where a system keeps
// a promise in its own way, that is said beside it.  The build compiles one
// file for the target system, io/platform_posix.cpp or
// io/platform_windows.cpp, each whole; what both share (the wait for a lock,
// the reasons of failures) is io/platform.cpp, over the calls of
// io/platform_system.h.  This header includes only standard C++ headers,
// no header of a system (unistd.h, windows.h), and no other file of the
// programs' code includes one.  Everywhere else the programs handle their
// command lines and file names as UTF-8 text and open files through these
// functions.
//
// Every file that they open is on a descriptor above 0, 1 and 2, also when
// the program started with standard input, output or error closed: a file
// of the program's own never stands in for one of them, so that a write to
// a closed standard output fails as it should and lands in no other file.
//
// On Windows the command line arrives as UTF-16 (wmain) and is handed on as
// UTF-8, and files are opened by their UTF-16 names, so that every name
// Windows can give works, not only those of the ANSI code page.  Elsewhere
// the bytes of the command line and of file names pass through unchanged.
#ifndef CLOTHOID_IO_PLATFORM_H
#define CLOTHOID_IO_PLATFORM_H

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace io {

// How long a run waits for a file that another run or program holds
// locked: after lock_note_after it says that it waits (wait_note), and
// after lock_give_up_after it gives up.  Long enough for any real run to
// write its list (a million points take well under a second), short enough
// for a person waiting at a CAD program.
inline constexpr std::chrono::milliseconds lock_note_after{1000};
inline constexpr std::chrono::seconds lock_give_up_after{20};

// What a run says while it waits for a file, once, after lock_note_after.
struct wait_note {
    // Another run or program holds the file's lock: called with the holding
    // process's id (0 when the system does not tell it).
    std::function<void(long holder)> held;
    // A file to read that is no regular file (a FIFO, a device) has not
    // ended yet: its open or its reading goes on (see io::read_file).
    std::function<void()> unended;
};

// A file opened under a lock, or why it could not be had.
struct locked_file {
    std::FILE* fp = nullptr;  // the open file, or nullptr
    std::string why;          // when fp is nullptr: the system's reason, or that
                              // another process held the lock for the whole wait
};

// Opens the file named path for writing in binary mode, creating it when it
// is missing, and waits (see lock_give_up_after) until no other run or
// program holds it: the stream then holds an exclusive lock on the file
// until it is closed (fcntl on POSIX systems, LockFileEx on Windows).  On
// Windows a program that has the file open without sharing it (a CAD
// program that reads temp.txt and lets no one write it) holds it too, and
// is waited for in the same way; a real refusal (a read-only file, a
// folder without rights) is the reason at once, as everywhere.  Once
// locked, the file must still be the one of that name (the same device and
// inode, or volume and file index): a file removed, renamed or replaced
// meanwhile is let go and the name opened again (made again when it is
// gone), so the lines go to the file named path and to no other.  The name
// is looked at while the lock is held too: a file removed or replaced under
// a holder that keeps it locked is not waited for.  Only then is it emptied, so two runs
// that write it at the same time take turns and it ends as the complete
// list of one of them.  A FIFO with no reader is not waited for: it cannot
// be opened.  A device or a FIFO is written as it is.  Where the system
// cannot lock the file (some network file systems) it is written all the
// same.  On failure the file is as it was.
locked_file open_locked(const char* path, const wait_note& note);

// Opens the file named path for reading in binary mode under a shared lock,
// waiting as open_locked does while a run or program writes it, and with
// the same check of its name: a run reads either the whole list of a run
// that writes it or the file from before, never one half-written.  Several
// readers share it; the lock ends with the close, before the reading run
// asks for the exclusive lock, so that two runs never wait for each other.
locked_file open_shared(const char* path, const wait_note& note);

// Closes a stream of open_locked or open_shared (or any other), as fclose
// does, letting go of its lock first: Windows releases the lock of a closed
// handle only in its own time, which another handle, also of this process,
// may not wait for.
int close_file(std::FILE* fp);

// Turns the signals that a failed write may raise into failed writes that
// the program reports with its own message and status: a closed pipe
// (SIGPIPE) and a write past the file-size limit (SIGXFSZ, ulimit -f), which
// would otherwise end the program without a word.  Windows raises neither:
// there a closed pipe and a full disk fail as writes, and it does nothing.
void write_errors_not_signals();

// The system's reason for the failure of the call just made, as a short
// text for messages ("No space left on device").  err is the errno that the
// call left (0 when it set none).  On Windows, where the C library leaves a
// vague errno for some failures (EINVAL for a full disk), the reason comes
// from GetLastError when err is 0 or EINVAL and the system has one.
std::string error_reason(int err);

// The file named by path (UTF-8 on Windows, the bytes as given elsewhere).
std::filesystem::path file_path(const char* path);

// std::fopen of the file named by path.
std::FILE* open_file(const char* path, const char* mode);

// A new file for the program's own use, open for writing and reading in
// binary mode, in the system's folder for such files (std::tmpfile; on
// Windows a file of GetTempPath opened to be deleted on closing, since the
// C library's tmpfile makes its file in the root folder of the drive).  It
// has no name left that another program could open, and it is gone when
// it is closed or the program ends.  nullptr, with errno set where the
// system says why, when none can be made.
std::FILE* scratch_file();

// The bytes to write for a message holding this text.  On Windows: the text
// in the ANSI code page, the bytes the tool has always written, when that
// code page holds every character of it; the UTF-8 text unchanged when it
// does not.  Elsewhere: the text unchanged.
std::string message_bytes(std::string_view text);

// The text of a numeric argument as the number conversion reads it.  On
// Windows: the argument in the ANSI code page with Windows's best-fit
// mapping, as the narrow command line has always given it, so that the
// numbers read as they always have (a full-width 1 or a minus sign U+2212
// read as 1 and -).  Elsewhere: the argument unchanged.
std::string number_text(const char* arg);

// ---- Output files replaced whole (clothoid-svg's picture) -----------------
// A program that replaces a file writes a new file beside it and puts it in
// the old one's place only once it is complete (svg/output.h).

// Makes the file named path for writing in binary mode; it must not exist
// yet (O_EXCL, CREATE_NEW), so that no other file is ever taken over.  It is
// the file of remove_on_signal from the moment it exists (made and named
// in one step, which no signal comes between), until replace_file renames
// it or remove_on_signal(nullptr).  Returns nullptr, with errno set (EEXIST
// when it exists), when it cannot be made.
std::FILE* create_new(const char* path);

// Writes what stream holds through to the disk (fsync, _commit), so that a
// file put in another's place holds its bytes even after a crash.  Returns
// false, with errno set, when the system reports a fault.
bool sync_file(std::FILE* stream);

// The name of p as the functions here take it, the inverse of file_path:
// on Windows its UTF-16 name as UTF-8, an unpaired surrogate carried as
// its three bytes (io/utf.h), so that every name that file_path makes comes
// back whole and nothing throws; elsewhere the bytes of p.
std::string file_name(const std::filesystem::path& p);

// Whether the file named path, its links followed, is the very file that
// the program's standard output writes into, at its end: the same device
// and inode on POSIX systems (also a pipe or a terminal, named as
// /dev/stdout or /proc/self/fd/1), the same volume serial and file index
// of a file on disk on Windows; a regular file only where standard output
// writes at its end (opened to append, or at an offset that is its size;
// on POSIX systems also not opened only to read).  A program that is to
// write such a name writes into its standard output, where the shell put
// it (at the end of the file with >>FILE, after what came before within
// { ...; } >FILE), rather than making or replacing a file of that name;
// written at an earlier place (1<>FILE), the output would leave the old
// file's tail after it, and such a file is replaced as any other (on
// Windows refused, and left as it was, where the handle of standard output
// lets no one rename over it).  false when standard output is closed or
// the name names nothing.
bool names_standard_output(const char* path);

// Makes the standard output stream write the bytes it is given, as a file
// of open_file does: on Windows, where it is a text stream that writes
// each LF as CR LF (_setmode with _O_BINARY); elsewhere it does so
// already, and this does nothing.  For a program whose output is a file
// (a picture, a drawing) and goes to standard output, called before
// anything is written there.
void standard_output_as_bytes();

// Whether path names a device by its name alone, whatever is on the disk.
// On Windows, the names that every version of the system keeps for its
// devices: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9; in any case,
// with any extension or trailing spaces, also as the last part of a path
// (NUL, nul.svg, C:\out\Com1.dxf): the system opens the device for each of
// them, and no file of that name can be made.  (COM0, LPT0 and COM or LPT
// with a superscript digit are names that some versions keep and others
// store as files: taken as files, which are replaced whole.)  Elsewhere
// false: a device is a file of the file system there, and its status says
// what it is.
bool names_device(const char* path);

// Whether the file named path, its links followed, is a regular file whose
// owner is not the effective user of the program (a file of another user
// that root or a member of its group may write).  A program writes such a
// file in place, so that its owner, group, links and permissions stay: a
// new file put in its place would be the runner's.  Windows: false.  There
// the owner counts for little beside the file's access list, and it can be
// read only through the security calls of advapi32.dll, which the programs
// do not load (they need only kernel32.dll and the C run-time library); a
// file there is replaced as any other.
bool owned_by_another(const char* path);

// Renames the file from to the name to, replacing the file of that name in
// one step if there is one (rename; MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows, whose rename refuses an existing
// name).  Returns "" or the system's reason.  When from is the file of
// remove_on_signal, it is no longer removed on a signal once renamed: the
// rename and that end in one step, which no signal comes between.
std::string replace_file(const char* from, const char* to);

// Names path as the new file the program is making, nullptr for none any
// more.  A signal that ends a program (SIGINT, SIGTERM, SIGHUP; on Windows
// Ctrl+C, Ctrl+Break and the closing of the console) then first removes
// that file, and the program ends as the signal ends it, with its usual
// status (130, 143, 129 in a shell; STATUS_CONTROL_C_EXIT on Windows).  The
// handler does only what a signal handler may (unlink, signal, raise); a
// signal that was ignored when the program started (nohup) stays ignored.
// Without a file named, the signals end the program as they always do.
void remove_on_signal(const char* path);

}  // namespace io

// The entry point of a program whose body takes (argc, argv) in UTF-8: main,
// or on Windows wmain, which hands the UTF-16 arguments on as UTF-8 (the one
// choice of system outside the system files, since a program's entry can be
// named only where the program is).
#ifdef _WIN32
namespace io {
// Runs body on the wide command line converted to UTF-8.
int utf8_main(int argc, wchar_t** argv, int (*body)(int, char**));
}  // namespace io
#define CLOTHOID_MAIN(body) \
    int wmain(int argc, wchar_t** argv) { return ::io::utf8_main(argc, argv, body); }
#else
#define CLOTHOID_MAIN(body) \
    int main(int argc, char** argv) { return body(argc, argv); }
#endif

#endif
