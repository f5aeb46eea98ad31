// A whole run of the tool from fuzzed arguments and file contents, in the
// process itself, on the files of a scratch directory made once (under
// $TMPDIR or /tmp).
//
// Input: the first six lines are the arguments (argv[1] to argv[6]; fewer
// lines give fewer arguments), the rest is the reference-point file
// "ref.txt".  When the first argument is "temp.txt" that file holds the
// reference points; otherwise "temp.txt" holds a line of its own before the
// run.  A first argument with a '/' is skipped, so that only names within
// the scratch directory are opened.  So is a run of more than 10000
// stations ((L2 - L1) / pitch, as the arguments read), to keep every run
// short; long runs are no different from short ones but for their length.
// A pitch too small to move the station is not skipped: the run must
// refuse it.
//
// The exit-status contract is checked:
// - 0: standard output and error are empty (for --help and --version:
//   output only, temp.txt untouched); temp.txt holds the start point (when
//   L1 is not 0) and one "pt" line for every station, each of two finite
//   numbers in the form -d.dddddde+ddd;
// - 1: temp.txt is as it was;
// - 2: a message on standard error, and temp.txt holds only such lines, as
//   many as the message says;
// - nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "io/number.h"
#include "tests/reference/shape.h"

namespace {

namespace fs = std::filesystem;

fs::path dir;        // the scratch directory

const std::string kept = "pt 1.000000e+000 2.000000e+000\r\n";

void remove_dir()
{
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void put(const char* name, std::string_view bytes)
{
    std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string slurp(const char* name)
{
    std::ifstream f(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

[[noreturn]] void fail(const std::vector<std::string>& args, int status, const std::string& what)
{
    std::string all;
    for (const auto& a : args) {
        all += " '" + a.substr(0, 80) + "'";
    }
    std::fprintf(stderr, "run:%s gave status %d: %s\n", all.c_str(), status, what.c_str());
    std::abort();
}

// The number of "pt Y X" lines of text; -1 if anything else is in it.
long long point_lines(const std::string& text)
{
    long long n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find("\r\n", i);
        if (end == std::string::npos) {
            return -1;
        }
        const std::string_view line(text.data() + i, end - i);
        const std::size_t gap = line.find(' ', 3);
        if (line.substr(0, 3) != "pt " || gap == std::string_view::npos || !reference::number_shaped(line.substr(3, gap - 3)) ||
            !reference::number_shaped(line.substr(gap + 1))) {
            return -1;
        }
        ++n;
        i = end + 2;
    }
    return n;
}

constexpr long long no_end = -2;

// The number of lines a completed run writes; -1 past the bound, no_end
// when adding the pitch stops moving the station before L2.
long long lines_of(const std::vector<std::string>& args)
{
    double v[5];
    for (int i = 0; i < 5; ++i) {
        const io::number n = io::to_number(args[static_cast<std::size_t>(i) + 1]);
        if (n.overflow) {
            return 0;  // refused before any file is touched
        }
        v[i] = n.value;
    }
    const double l1 = v[1];
    const double l2 = v[2];
    const double pch = v[3] <= 0.0 ? 1.0 : v[3];
    if (!(l1 < l2)) {
        return 0;
    }
    if (!((l2 - l1) / pch <= 10000.0)) {
        return -1;
    }
    long long n = l1 != 0.0 ? 1 : 0;
    for (double l = l1; l < l2; l += pch) {
        if (l + pch == l) {
            return no_end;
        }
        ++n;
    }
    return n + 1;
}

// Runs the tool on temp.txt of the scratch directory, the reference-point
// file named as a file there; standard output and error are gathered in
// files there.
int run_tool(const std::vector<std::string>& args, std::string* out, std::string* err)
{
    std::vector<std::string> own = args;
    if (own.size() == 6) {
        own[0] = (dir / own[0]).string();
    }
    std::vector<char*> argv;
    static char name[] = "clothoid";
    argv.push_back(name);
    for (auto& a : own) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    std::FILE* fo = std::fopen((dir / ".out").c_str(), "wb");
    std::FILE* fe = std::fopen((dir / ".err").c_str(), "wb");
    if (fo == nullptr || fe == nullptr) {
        std::fprintf(stderr, "run_fuzz: cannot set up the run in %s\n", dir.c_str());
        std::abort();
    }
    const int status = driver::run(static_cast<int>(argv.size() - 1), argv.data(), dir.string(), fo, fe);
    std::fclose(fo);
    std::fclose(fe);
    *out = slurp(".out");
    *err = slurp(".err");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/clothoid-fuzz-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
        std::perror("run_fuzz: mkdtemp");
        std::abort();
    }
    dir = templ;
    std::atexit(remove_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (args.size() < 6) {
        const std::size_t nl = input.find('\n', pos);
        if (nl == std::string_view::npos) {
            break;
        }
        std::string a(input.substr(pos, nl - pos));
        args.push_back(a.substr(0, a.find('\0')));  // an argument ends at a NUL, as in argv
        pos = nl + 1;
    }
    const std::string_view file = input.substr(args.size() < 6 ? input.size() : pos);
    if (!args.empty() && args[0].find('/') != std::string::npos) {
        return -1;
    }
    long long lines = 0;
    if (args.size() == 6) {
        lines = lines_of(args);
        if (lines == -1) {
            return -1;
        }
    }

    const bool ref_is_temp = !args.empty() && args[0] == "temp.txt";
    put("ref.txt", file);
    const std::string before = ref_is_temp ? std::string(file) : kept;
    put("temp.txt", before);

    std::string out;
    std::string err;
    const int status = run_tool(args, &out, &err);
    const std::string temp = slurp("temp.txt");

    const bool info = args.size() == 1 && (args[0] == "-h" || args[0] == "--help" || args[0] == "--version");
    if (status == 0 && info) {
        if (out.empty() || !err.empty() || temp != before) {
            fail(args, status, "help or version: not only standard output");
        }
    } else if (status == 0) {
        if (!out.empty() || !err.empty()) {
            fail(args, status, "a message from a completed run: " + out + err);
        }
        const long long n = point_lines(temp);
        if (n < 0) {
            fail(args, status, "temp.txt holds more than point lines");
        }
        if (lines == no_end) {
            fail(args, status, "completed, but the stations never reach L2");
        }
        if (n != lines) {
            fail(args, status, "temp.txt holds " + std::to_string(n) + " lines, not " + std::to_string(lines));
        }
    } else if (status == 1) {
        if (temp != before) {
            fail(args, status, "temp.txt changed");
        }
        if (!out.empty() && out.rfind("cannot open : ", 0) != 0) {
            fail(args, status, "on standard output: " + out);
        }
        if (!err.empty() && err.rfind("clothoid: ", 0) != 0) {
            fail(args, status, "on standard error: " + err);
        }
    } else if (status == 2) {
        if (!out.empty() || err.rfind("clothoid: ", 0) != 0 || err.back() != '\n') {
            fail(args, status, "no message on standard error");
        }
        const long long n = point_lines(temp);
        if (n < 0) {
            fail(args, status, "temp.txt holds more than point lines");
        }
        const std::string holds = "temp.txt holds the ";
        const std::size_t at = err.find(holds);
        if (at != std::string::npos && std::atoll(err.c_str() + at + holds.size()) != n) {
            fail(args, status, "temp.txt holds " + std::to_string(n) + " lines, but the message says: " + err);
        }
    } else {
        fail(args, status, "an exit status outside 0, 1 and 2");
    }
    return 0;
}
