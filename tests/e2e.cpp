#include "e2e.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace e2e {

namespace {

std::string quote(const std::string& s)
{
    std::string q = "'";
    for (const char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

}  // namespace

scratch::scratch()
{
    static std::atomic<int> count{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("clothoid-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

scratch::~scratch()
{
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void scratch::put(const std::string& name, const std::string& bytes) const
{
    std::ofstream f(dir_ / name, std::ios::binary);
    f << bytes;
}

outcome scratch::run(const std::vector<std::string>& args) const
{
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain
    // of + that starts with a literal.
    std::string cmd = "cd ";
    cmd.append(quote(dir_.string())).append(" && ").append(quote(CLOTHOID_EXE));
    for (const auto& a : args) {
        cmd.append(" ").append(quote(a));
    }
    const auto out = dir_ / ".stdout";
    const auto err = dir_ / ".stderr";
    cmd.append(" >").append(quote(out.string()));
    cmd.append(" 2>").append(quote(err.string()));
    cmd.append(" </dev/null");
    const int rc = std::system(cmd.c_str());
    outcome o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = slurp(out);
    o.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    const auto temp = dir_ / "temp.txt";
    o.has_temp = std::filesystem::is_regular_file(temp);
    if (o.has_temp) {
        o.temp = slurp(temp);
    }
    return o;
}

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines) {
        s += l + "\r\n";
    }
    return s;
}

}  // namespace e2e
