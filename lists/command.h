// The command line of the programs that turn point lists into drawings,
// clothoid-svg and clothoid-dxf:
//
//   PROGRAM [-o OUT] [OPTION...] [--] REFFILE [-l LABEL] LIST[=LABEL]...
//   PROGRAM --help | -h | --version
//
// Options and files may come in any order; after -- every argument is a
// file.  An argument that starts with - and a digit is a file, not an
// option.  Each point list is labelled with its file name, with the LABEL
// of -l LABEL before it (taken whole), or with the text after the last =
// of LIST=LABEL when no file of the whole name exists.
//
// And what both programs do around their drawing (program): the start of
// a run, its messages, the output file opened and ended.
#ifndef CLOTHOID_LISTS_COMMAND_H
#define CLOTHOID_LISTS_COMMAND_H

#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/platform.h"
#include "io/reserve.h"
#include "lists/output.h"

namespace lists {

// An option of one of the programs: its name, and whether a value follows
// it.
struct own_option {
    std::string_view name;
    bool takes_value;
};

struct list_arg {
    std::string path;
    std::string label;
};

struct command_line {
    std::string out_path;  // of -o; "" for standard output
    bool help = false;     // -h or --help: the rest is not looked at
    bool version = false;  // --version: the rest is not looked at
    std::string ref;       // the reference-point file
    std::vector<list_arg> lists;
    // The program's own options as given, in order, with their values ("" for
    // one that takes none).
    std::vector<std::pair<std::string, std::string>> given;
};

// Reads argv into cmd, with the options own of the program beside -o, -l,
// --, --help, -h and --version.  Returns "" or the fault.
std::string parse(int argc, char** argv, std::initializer_list<own_option> own, command_line& cmd);

// A drawing program as it speaks to its user: its name and its usage text.
struct program {
    const char* name;
    const char* usage;

    // Writes "NAME: text" as a line on standard error.
    void complain(const std::string& text) const;

    // The notes of a wait for the file path, the reference-point file or a
    // point list (io::read_file): "NAME: waiting for PATH, which another
    // run or program holds (process N)" and "NAME: waiting for PATH to end
    // (it is a FIFO or a device)".
    io::wait_note waiting_for(const std::string& path) const;

    // What every run of the program does first, with the command line
    // read into cmd and its fault ("" for none): failed writes become
    // errors, not signals (a closed pipe, a file-size limit); --help and
    // --version print; a fault is complained of in one line, followed by
    // "Try 'NAME --help' for more information.".  Returns the exit status of a run that ends there, or none for
    // a run that goes on.
    std::optional<int> start(const command_line& cmd, const std::string& fault) const;

    // Opens out, or complains of why it cannot be written and returns false.
    bool open(output_file& out) const;

    // Ends out, into which the program wrote; write_fault is the system's
    // reason for the first write that failed ("" when all succeeded).  True
    // when the whole output is in place; otherwise complains of the fault
    // and returns false, an old file of -o as it was.
    bool finish(output_file& out, const std::string& write_fault) const;

    // The whole of a run: memory held back first (io/reserve.h); the
    // command line read into new options by parse, which returns its fault
    // ("" for none), and started by start(options.cmd, fault); then
    // body(options), whose status ends the run.  A refused allocation
    // anywhere in it ends the run with the message "NAME: out of memory
    // (...)" and status 1, never in an abort, after its objects are gone
    // (an output_file's new file is removed, an old output of -o stays).
    // Messages show the control characters of names escaped (io::shown).
    template <class Options>
    int run(int argc, char** argv, std::string (*parse)(int, char**, Options&), int (*body)(const Options&)) const
    {
        if (!io::hold_reserve()) {
            return out_of_memory();
        }
        try {
            Options opt;
            if (const std::optional<int> status = start(opt.cmd, parse(argc, argv, opt))) {
                return *status;
            }
            return body(opt);
        } catch (const std::bad_alloc&) {
            // The run's objects are gone: the new file of -o is removed.
            return out_of_memory();
        }
    }

private:
    // Says that memory ran out, without asking for any, and returns the
    // status 1.
    int out_of_memory() const;
};

}  // namespace lists

#endif
