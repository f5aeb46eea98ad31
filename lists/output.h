// An output file that a failed write never costs: the file a program draws
// into is replaced only by a complete one, and nothing but a file the
// program made itself is ever removed.
//
// - A regular file, or a symbolic link to one: a new file is written beside
//   it (beside the link's target, so that the link stays a link) and
//   renamed over it once it is complete and on the disk.  A failed write
//   removes that new file and leaves the old one as it was.  The new file
//   takes the old one's permissions; a file the user could not write is
//   refused, as writing into it would be.
// - A name that does not exist yet: the same, so that a failed write leaves
//   no file at all.
// - A regular file of another owner (links followed; what root or a member
//   of its group may write): written directly, in place, so that its owner,
//   group, links and permissions stay; what a failed write put there stays
//   there.  A new file put in its place would be the runner's.
// - A device, a FIFO or a pipe (/dev/null, >(...)), and on Windows a
//   reserved device name (NUL, nul.svg, CON, COM1): written directly, never
//   removed; what a failed write put there stays there.
// - Standard output, for the name "" and for any name of the file standard
//   output writes into at its end (/dev/stdout, /proc/self/fd/1, the FILE
//   of >>FILE; links followed: io::names_standard_output): written into the
//   standard output stream itself, so that what the shell put there before
//   stays and nothing is truncated or renamed.  A file that standard output
//   has open at an earlier place (1<>FILE) or only to read is replaced as
//   any other.
#ifndef CLOTHOID_LISTS_OUTPUT_H
#define CLOTHOID_LISTS_OUTPUT_H

#include <cstdio>
#include <string>

namespace lists {

class output_file {
public:
    // path: the file named by the user, "" for standard output.
    explicit output_file(std::string path);
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Opens the stream to write; false, with fault() set, when that fails.
    bool open();
    std::FILE* stream() const { return out_; }

    // Ends the writing.  write_fault is the system's reason for the first
    // write that failed, "" when all succeeded.  Returns true when the whole
    // output is in place; otherwise fault() says why, and a regular file
    // named by path is as it was before.
    bool finish(const std::string& write_fault);

    // "cannot write NAME: reason", or "".
    const std::string& fault() const { return fault_; }

private:
    bool write_directly();
    bool fail(int err);
    bool fail(const std::string& reason);
    void drop_new() noexcept;

    // All fixed by open() except out_, closed by finish() or the destructor.
    std::string path_;     // as given; "" for standard output
    std::string target_;   // the file replaced: path_ with its links followed
    std::string fresh_;    // the new file beside target_, "" when written directly
    std::FILE* out_ = nullptr;
    std::string fault_;
};

}  // namespace lists

#endif
