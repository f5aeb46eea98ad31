#include "e2e.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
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

// The command the tool runs under, from CLOTHOID_E2E_WRAPPER, such as a
// memory checker: spliced into the shell command as it stands.
std::string wrapper()
{
    const char* w = std::getenv("CLOTHOID_E2E_WRAPPER");
    return w != nullptr && *w != '\0' ? std::string(w) + " " : std::string();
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
    cmd.append(quote(dir_.string())).append(" && ");
    // A run that hangs is ended (status 124) rather than holding up the
    // whole suite; no run of these tests comes anywhere near this limit.
    cmd.append(wrapper().empty() ? "timeout -k 5 60 " : "timeout -k 5 600 ");
    cmd.append(wrapper()).append(quote(CLOTHOID_EXE));
    for (const auto& a : args) {
        cmd.append(" ").append(quote(a));
    }
    // Names of their own, for runs at the same time in one directory.
    static std::atomic<int> calls{0};
    const std::string n = std::to_string(calls++);
    const auto out = dir_ / (".stdout" + n);
    const auto err = dir_ / (".stderr" + n);
    cmd.append(" >").append(quote(out.string()));
    cmd.append(" 2>").append(quote(err.string()));
    cmd.append(" </dev/null");
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    outcome o;
    o.took = std::chrono::steady_clock::now() - start;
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

std::chrono::steady_clock::duration time_limit(std::chrono::steady_clock::duration plain)
{
    return wrapper().empty() ? plain : 30 * plain;
}

args with(std::size_t pos, const std::string& text, args a)
{
    a[pos] = text;
    return a;
}

outcome timed_run(const scratch& s, const args& a)
{
    const outcome o = s.run(a);
    EXPECT_LT(o.took, time_limit(std::chrono::seconds(1)))
        << "the run took " << std::chrono::duration<double>(o.took).count() << " s";
    return o;
}

void expect_lines(const outcome& o, const lines& expected)
{
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(o.has_temp);
    EXPECT_EQ(o.temp, crlf(expected));
}

void expect_refused(const outcome& o, const std::string& out, const std::string& err)
{
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, out);
    if (err.size() >= 3 && err.compare(err.size() - 3, 3, "...") == 0) {
        EXPECT_EQ(o.err.substr(0, err.size() - 3), err.substr(0, err.size() - 3));
    } else {
        EXPECT_EQ(o.err, err);
    }
    EXPECT_EQ(o.temp, kept_temp);
}

void expect_same_file(const outcome& o1, const outcome& o2)
{
    EXPECT_EQ(o1.status, 0);
    EXPECT_EQ(o1.out, "");
    EXPECT_EQ(o1.err, "");
    EXPECT_EQ(o2.status, 0);
    EXPECT_FALSE(o1.temp.empty());
    EXPECT_EQ(o1.temp, o2.temp);
}

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    if (f) {
        s << f.rdbuf();  // whole blocks: point lists of megabytes come up
    }
    return s.str();
}

std::string crlf(const lines& l)
{
    std::string s;
    for (const auto& line : l) {
        s += line + "\r\n";
    }
    return s;
}

}  // namespace e2e
