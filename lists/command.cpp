/*
 * Turns the arguments into a command_line and carries out the steps around a drawing. parse only
 * records what it finds and returns the first fault as text; program::start then acts on it, by
 * printing help or the version, by complaining, or by letting the run go on. program::open and
 * program::finish pass on an output_file's own fault. Messages go through complain, except the
 * hint after a fault and the out-of-memory message, which are written directly.
 */
#include "lists/command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "io/about.h"
#include "io/platform.h"
#include "io/read.h"
#include "io/utf.h"

namespace lists {

namespace {

bool looks_like_option(const std::string& a)
{
    // "-" alone and "-5" count as files, but "-.5" counts as an option.
    return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9');
}

// The file and label of a point list given as LIST, LIST=LABEL or after -l.
list_arg list_of(const std::string& arg, const std::optional<std::string>& label)
{
    // With -l the argument is not split, so a "=" in it belongs to the file name.
    if (label) {
        return {arg, *label};
    }
    std::error_code ec;
    const auto eq = arg.rfind('=');
    // With ec, a failed lookup does not throw but counts as no such file. "a=b=c" is then split at
    // the last "=": file "a=b", label "c".
    if (eq == std::string::npos || std::filesystem::exists(io::file_path(arg.c_str()), ec)) {
        return {arg, arg};
    }
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// The pointer leads into the caller's list and is valid only as long as that list's array lives.
const own_option* find(std::initializer_list<own_option> own, const std::string& a)
{
    for (const own_option& o : own) {
        if (o.name == a) {
            return &o;
        }
    }
    return nullptr;
}

}  // namespace

std::string parse(int argc, char** argv, std::initializer_list<own_option> own, command_line& cmd)
{
    bool ended = false;
    bool have_ref = false;
    std::optional<std::string> label;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const own_option* o = find(own, a);
        if (ended || !looks_like_option(a)) {
            // -l LABEL goes to the next point list, which is never the first file.
            if (!have_ref) {
                cmd.ref = a;
                have_ref = true;
            } else {
                cmd.lists.push_back(list_of(a, label));
                // A label serves one list; the next one needs its own -l.
                label.reset();
            }
        } else if (a == "--") {
            ended = true;
        } else if (a == "-h" || a == "--help") {
            cmd.help = true;
            // Later arguments are not checked, so "-h --bogus" gives help, while an unknown option
            // before -h is still a fault.
            return "";
        } else if (a == "--version") {
            cmd.version = true;
            return "";
        } else if (a == "-o" || a == "-l" || (o != nullptr && o->takes_value)) {
            if (i + 1 >= argc) {
                return "option " + a + " needs a value";
            }
            // The value is taken whatever it looks like: "-o -h" names the output file "-h".
            const std::string value = argv[++i];
            if (a == "-o") {
                // "" would be standard output, which is had without -o.
                if (value.empty()) {
                    return "option -o needs a file name, not an empty one (without -o the output goes to "
                           "standard output)";
                }
                cmd.out_path = value;
            } else if (a == "-l") {
                label = value;
            } else {
                cmd.given.emplace_back(a, value);
            }
        } else if (o != nullptr) {
            cmd.given.emplace_back(a, "");
        } else {
            return "unknown option " + a;
        }
    }
    // Still set here when no list came after the last -l, as in "REF LIST -l A".
    if (label) {
        return "-l " + *label + " is not followed by a point list";
    }
    // This covers a missing reference file too, since lists are filled only after it.
    if (cmd.lists.empty()) {
        return "a reference-point file and at least one point list are needed";
    }
    return "";
}

void program::complain(const std::string& text) const
{
    // The line feed is added after io::shown, which would otherwise write it as \x0A.
    std::fputs(io::message_bytes(std::string(name) + ": " + io::shown(text) + "\n").c_str(), stderr);
}

io::wait_note program::waiting_for(const std::string& path) const
{
    io::wait_note note;
    // path is copied into the note, but this is not: the note must not be called after the program
    // object is gone.
    note.held = [this, path](long holder) { complain(io::waiting_for_holder(path, holder)); };
    note.unended = [this, path] { complain(io::waiting_to_end(path)); };
    return note;
}

int program::out_of_memory() const
{
    // Written without asking for memory, where none may be left.
    std::fputs(name, stderr);
    std::fputs(": out of memory (an old output file of -o is as it was)\n", stderr);
    return 1;
}

std::optional<int> program::start(const command_line& cmd, const std::string& fault) const
{
    io::write_errors_not_signals();
    if (cmd.help) {
        return io::print_usage(usage);
    }
    if (cmd.version) {
        return io::print_version(name);
    }
    if (!fault.empty()) {
        complain(fault);
        std::fputs(("Try '" + std::string(name) + " --help' for more information.\n").c_str(), stderr);
        return 1;
    }
    // No status means that the caller goes on to its drawing.
    return std::nullopt;
}

bool program::open(output_file& out) const
{
    if (!out.open()) {
        complain(out.fault());
        return false;
    }
    return true;
}

bool program::finish(output_file& out, const std::string& write_fault) const
{
    if (!out.finish(write_fault)) {
        complain(out.fault());
        return false;
    }
    return true;
}

}  // namespace lists
