// The parts both drawing programs share, on their own: the point-list
// reader, the output file replaced only when complete, and the sink their
// writers write through.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "io/platform.h"
#include "lists/dot.h"
#include "lists/output.h"
#include "lists/read.h"
#include "lists/sink.h"
#include "feed.h"
#include "by_name.h"
#include "skips.h"

namespace {

// ---- point lists ----------------------------------------------------------

struct list_case {
    const char* name;
    std::string bytes;
    std::vector<lists::dot> dots;
    std::string fault;  // "" when the list reads
};

class list_reads : public testing::TestWithParam<list_case> {};

TEST_P(list_reads, whole_and_bytewise_alike)
{
    for (const bool bytewise : {false, true}) {
        std::vector<lists::dot> dots;
        lists::list_reader r([&dots](lists::dot d) { dots.push_back(d); });
        read_all(r, GetParam().bytes, bytewise);
        EXPECT_EQ(r.fault(), GetParam().fault) << (bytewise ? "bytewise" : "whole");
        if (GetParam().fault.empty()) {
            ASSERT_EQ(dots.size(), GetParam().dots.size());
            for (std::size_t i = 0; i < dots.size(); ++i) {
                EXPECT_EQ(dots[i].h, GetParam().dots[i].h);
                EXPECT_EQ(dots[i].v, GetParam().dots[i].v);
            }
        }
    }
}

const std::string long_token(lists::list_reader::token_max + 1, '1');

INSTANTIATE_TEST_SUITE_P(
    cases, list_reads,
    testing::Values(
        list_case{"tool_output", "pt 2.000000e+003 2.000000e+003\r\npt 1.5 -3\r\n", {{2000, 2000}, {1.5, -3}}, ""},
        list_case{"other_lines_skipped", "# note\nhp1 1 2\nptx 5 5\n\npt 1 2\n", {{1, 2}}, ""},
        list_case{"no_line_end", "pt 1 2", {{1, 2}}, ""},
        list_case{"white_space", " \tpt\v3\f4\r\n", {{3, 4}}, ""},
        // A line is only needed up to its third token: the rest is not kept.
        list_case{"long_tail_skipped", "pt 1 2 " + std::string(100000, 'x') + " y\npt 3 4\n", {{1, 2}, {3, 4}}, ""},
        list_case{"long_other_line", std::string(100000, '\0') + "\npt 3 4\n", {{3, 4}}, ""},
        list_case{"empty", "", {}, "no \"pt\" line"},
        list_case{"zeros_only", std::string(5000, '\0'), {}, "no \"pt\" line"},
        list_case{"one_number", "pt 1 2\n\nx\npt 1\n", {}, "line 4 has no two numbers (pt Y X)"},
        list_case{"keyword_only", "pt", {}, "line 1 has no two numbers (pt Y X)"},
        list_case{"overflow", "pt 1 1e999\n", {}, "line 1 has a number beyond the range of a double"},
        list_case{"token_too_long", "pt 1 " + long_token + "\n", {}, "line 1 has a number of more than 1000 characters"}),
    by_name());

// ---- the output file ------------------------------------------------------

namespace fs = std::filesystem;

std::string contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class output : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("lists_output_" + std::to_string(std::random_device{}()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes text into name through an output_file; write_fault stands for
    // a write that failed.
    bool write(const fs::path& name, const std::string& text, const std::string& write_fault = "")
    {
        const std::u8string u = name.u8string();
        return write_named(std::string(u.begin(), u.end()), text, write_fault);
    }
    // The same, the name given as the programs get it (UTF-8 on Windows).
    bool write_named(const std::string& name, const std::string& text, const std::string& write_fault = "")
    {
        lists::output_file out(name);
        if (!out.open()) {
            fault_ = out.fault();
            return false;
        }
        std::fputs(text.c_str(), out.stream());
        const bool ok = out.finish(write_fault);
        fault_ = out.fault();
        return ok;
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    std::string fault_;
};

// A failed write once emptied the old picture at the open and then removed
// the file: it must stay as it was, with nothing left beside it.
TEST_F(output, replaces_a_file_only_when_complete)
{
    const fs::path pic = dir_ / "picture.svg";
    EXPECT_TRUE(write(pic, "first")) << fault_;
    EXPECT_EQ(contents(pic), "first");
    EXPECT_TRUE(write(pic, "second")) << fault_;
    EXPECT_EQ(contents(pic), "second");
    EXPECT_FALSE(write(pic, "cut", "No space left on device"));
    EXPECT_EQ(fault_, "cannot write " + pic.string() + ": No space left on device");
    EXPECT_EQ(contents(pic), "second");
    EXPECT_EQ(names(), std::vector<std::string>{"picture.svg"});
    // A failed write of a new file leaves no file.
    EXPECT_FALSE(write(dir_ / "new.svg", "cut", "File too large"));
    EXPECT_EQ(names(), std::vector<std::string>{"picture.svg"});
}

// Files that happen to have the name of the new file belong to someone
// else: they are left alone.
TEST_F(output, leaves_other_files_beside_it_alone)
{
    const fs::path pic = dir_ / "picture.svg";
    std::ofstream(dir_ / "picture.svg.new") << "someone's";
    EXPECT_TRUE(write(pic, "drawn")) << fault_;
    EXPECT_EQ(contents(pic), "drawn");
    EXPECT_EQ(contents(dir_ / "picture.svg.new"), "someone's");
    EXPECT_EQ(names(), (std::vector<std::string>{"picture.svg", "picture.svg.new"}));
}

// A folder is no picture, and a missing folder gets no file.
TEST_F(output, says_why_it_cannot_write)
{
    fs::create_directories(dir_ / "folder");
    EXPECT_FALSE(write(dir_ / "folder", "x"));
    EXPECT_NE(fault_.find(": Is a directory"), std::string::npos) << fault_;
    EXPECT_FALSE(write(dir_ / "missing" / "x.svg", "x"));
    EXPECT_NE(fault_.find("cannot write "), std::string::npos) << fault_;
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

#ifndef _WIN32
// A link to the picture was once removed by a failed write, and replaced
// by a file: it stays a link, the picture it points to is replaced.
TEST_F(output, keeps_a_link_a_link)
{
    fs::create_directories(dir_ / "pictures");
    std::ofstream(dir_ / "pictures" / "old.svg") << "old";
    fs::create_symlink("pictures/old.svg", dir_ / "link.svg");
    fs::create_symlink("link.svg", dir_ / "link2.svg");
    fs::create_symlink("pictures/none.svg", dir_ / "dangling.svg");
    EXPECT_FALSE(write(dir_ / "link2.svg", "cut", "No space left on device"));
    EXPECT_EQ(contents(dir_ / "pictures" / "old.svg"), "old");
    EXPECT_TRUE(write(dir_ / "link2.svg", "new")) << fault_;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.svg")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link2.svg")));
    EXPECT_EQ(contents(dir_ / "pictures" / "old.svg"), "new");
    EXPECT_TRUE(write(dir_ / "dangling.svg", "made")) << fault_;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "dangling.svg")));
    EXPECT_EQ(contents(dir_ / "pictures" / "none.svg"), "made");
    fs::create_symlink("loop.svg", dir_ / "loop.svg");
    EXPECT_FALSE(write(dir_ / "loop.svg", "x"));
    EXPECT_EQ(names(), (std::vector<std::string>{"dangling.svg", "link.svg", "link2.svg", "loop.svg", "pictures"}));
}

// The new file takes the old one's permissions.
TEST_F(output, keeps_the_permissions)
{
    const fs::path pic = dir_ / "picture.svg";
    std::ofstream(pic) << "old";
    fs::permissions(pic, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(write(pic, "new")) << fault_;
    EXPECT_EQ(fs::status(pic).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

// On Windows, -o NUL, -o nul.svg and the other reserved names once failed
// ("Permission denied"): the system's status of NUL is "not found", and a
// new file was made beside it to be renamed.  They are devices, in any
// folder, with any extension, and written as such; elsewhere they are
// names like any other.
TEST(output_names, reserved_device_names_on_windows)
{
    struct name_case {
        const char* name;
        bool device;  // on Windows
    };
    const name_case cases[] = {
        // Devices: any case, extension, folder, trailing spaces or stream.
        {"NUL", true}, {"nul.svg", true}, {"Con", true}, {"prn.dxf", true}, {"aux", true},
        {"C:\\out\\Com1.dxf", true}, {"dir/LPT9.a.b", true}, {"NUL  .svg", true}, {"C:nul", true},
        {"nul:", true},
        // Names like any other (COM0, LPT0 and the superscript digits are
        // plain files on some versions of the system, and taken as files).
        {"COM0", false}, {"lpt\xC2\xB3.txt", false}, {"null", false}, {"nul-road.svg", false}, {"COM10", false},
        {"CONSOLE.svg", false}, {"NUL/x.svg", false},
        {"road.nul", false}, {"LPT", false}, {"dir/", false}, {"", false},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(io::names_device(c.name), skips::windows && c.device) << "\"" << c.name << "\"";
    }
}

TEST_F(output, writes_a_reserved_device_name_directly)
{
    EXPECT_TRUE(write(dir_ / "nul.svg", "gone")) << fault_;
    EXPECT_TRUE(write(dir_ / "NUL", "gone")) << fault_;
    const std::vector<std::string> files = skips::windows ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"NUL", "nul.svg"};
    EXPECT_EQ(names(), files);
}

// A name with an unpaired surrogate, which an NTFS name may hold (on
// Windows; elsewhere its three bytes are a name like any other), once ended
// the programs in an abort: turning the name that the links end at back
// into UTF-8 threw.  It is written, or refused with the system's reason
// where the file system cannot hold it (wine), and nothing throws.
TEST_F(output, takes_a_name_with_an_unpaired_surrogate)
{
    const std::u8string dir = dir_.u8string();
    const std::string name = std::string(dir.begin(), dir.end()) + "/a\xED\xA0\x80" "b.svg";
    bool ok = false;
    EXPECT_NO_THROW(ok = write_named(name, "drawn"));
    if (ok) {
        const std::vector<std::string> got = names();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(contents(io::file_path(name.c_str())), "drawn");
    } else {
        EXPECT_EQ(fault_.rfind("cannot write " + name + ": ", 0), 0u) << fault_;
        EXPECT_GT(fault_.size(), ("cannot write " + name + ": ").size()) << fault_;
        EXPECT_TRUE(skips::windows) << fault_;
    }
}

// ---- files of the programs' own -------------------------------------------

// The descriptor calls of the C library, named alike on every system.
#ifdef _WIN32
int fd_copy(int fd) { return _dup(fd); }
int fd_onto(int from, int to) { return _dup2(from, to); }
int fd_close(int fd) { return _close(fd); }
int fd_of(std::FILE* f) { return _fileno(f); }
#else
int fd_copy(int fd) { return ::dup(fd); }
int fd_onto(int from, int to) { return ::dup2(from, to); }
int fd_close(int fd) { return ::close(fd); }
int fd_of(std::FILE* f) { return ::fileno(f); }
#endif

// With standard output closed, clothoid-dxf --points once made its scratch
// file on descriptor 1, so that what it wrote to standard output went into
// the scratch file: with 0, 1 and 2 closed, every file the platform place
// opens is on a descriptor above them.
TEST_F(output, files_of_its_own_take_no_standard_descriptor)
{
    const auto name = [this](const char* file) {
        const std::u8string u = (dir_ / file).u8string();
        return std::string(u.begin(), u.end());
    };
    const std::string plain = name("plain.txt");
    const std::string made = name("made.txt");
    const std::string locked = name("locked.txt");
    std::vector<std::pair<const char*, int>> got;  // what was opened, its descriptor
    const auto take = [&got](const char* what, std::FILE* f) {
        got.emplace_back(what, f != nullptr ? fd_of(f) : -1);
        if (f != nullptr) {
            io::close_file(f);
        }
    };
    std::fflush(stdout);
    std::fflush(stderr);
    int saved[3];
    for (int fd = 0; fd < 3; ++fd) {
        saved[fd] = fd_copy(fd);
    }
    for (int fd = 0; fd < 3; ++fd) {
        fd_close(fd);
    }
    // Each file is closed before the next opens: each could take 0.
    take("scratch_file", io::scratch_file());
    take("open_file wb", io::open_file(plain.c_str(), "wb"));
    take("open_file rb", io::open_file(plain.c_str(), "rb"));
    take("create_new", io::create_new(made.c_str()));
    io::remove_on_signal(nullptr);
    take("open_locked", io::open_locked(locked.c_str(), {}).fp);
    take("open_shared", io::open_shared(locked.c_str(), {}).fp);
    for (int fd = 0; fd < 3; ++fd) {
        fd_onto(saved[fd], fd);
        fd_close(saved[fd]);
    }
    ASSERT_EQ(got.size(), 6u);
    for (const auto& [what, fd] : got) {
        EXPECT_GT(fd, 2) << what;
    }
}

// ---- the sink --------------------------------------------------------------

// What the stream f holds, from its start.
std::string written(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        text.append(buf, n);
    }
    return text;
}

// Text of many batches arrives whole and in order, what is copied from
// another stream in its place; without a stream it is all kept.
TEST(sink, writes_all_it_is_given_in_order)
{
    std::FILE* scratch = io::scratch_file();
    std::FILE* f = io::scratch_file();
    ASSERT_NE(scratch, nullptr);
    ASSERT_NE(f, nullptr);
    lists::sink marks(scratch);
    marks.put("copied");
    marks.put('!');
    ASSERT_TRUE(marks.flush());

    lists::sink s(f);
    lists::sink kept(nullptr);
    std::string want;
    while (want.size() < 3 * lists::sink::batch) {
        const std::string line = "line " + std::to_string(want.size()) + "\r\n";
        s.put(line);
        kept.put(line);
        want += line;
    }
    s.copy(scratch);
    kept.copy(scratch);
    s.put('.');
    kept.put('.');
    want += "copied!.";
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(kept.flush());
    EXPECT_EQ(s.fault(), "");
    EXPECT_EQ(written(f), want);
    EXPECT_EQ(kept.text(), want);
    std::fclose(f);
    std::fclose(scratch);
}

// A stream that cannot be written: the file at path opened to be read.
std::FILE* read_only(const std::string& path)
{
    return io::open_file(path.c_str(), "rb");
}

#ifdef __GLIBC__
// Writes nothing and says nothing: glibc takes a -1 of a cookie's write
// for the whole written, and 0 for a failed write.
ssize_t refuse(void*, const char*, size_t)
{
    return 0;
}
#endif

// A stream whose every write fails and leaves errno as it was (glibc's
// fopencookie, unbuffered); nullptr elsewhere.
std::FILE* no_reason(const std::string&)
{
#ifdef __GLIBC__
    std::FILE* f = fopencookie(nullptr, "w", {nullptr, refuse, nullptr, nullptr});
    if (f != nullptr) {
        std::setvbuf(f, nullptr, _IONBF, 0);
    }
    return f;
#else
    return nullptr;
#endif
}

struct failing_stream {
    const char* name;
    std::FILE* (*open)(const std::string& scratch_name);
    std::string reason;  // the fault named; "" for any but "unknown error"
    const char* skip;    // why open may give no stream on some platform, or ""
};

class sink_fails : public testing::TestWithParam<failing_stream> {};

// A failed write once read "unknown error" in the drawing program whose
// writer took errno as it found it: the fault is the system's reason, also
// where the stream gives none (errno 0), and the text after it is dropped.
TEST_P(sink_fails, with_a_reason)
{
    namespace fs = std::filesystem;
    const fs::path name = fs::temp_directory_path() /
                          ("lists_sink_" + std::to_string(std::random_device{}()) + "_" + GetParam().name);
    std::ofstream(name) << "old";
    const std::u8string u = name.u8string();
    std::FILE* f = GetParam().open(std::string(u.begin(), u.end()));
    if (f == nullptr) {
        fs::remove(name);
        if (*GetParam().skip != '\0') {
            GTEST_SKIP() << GetParam().skip;
        }
        FAIL() << "no stream";
    }
    lists::sink s(f);
    s.put(std::string(lists::sink::batch, 'x'));  // a whole batch: handed on at once
    const std::string first = s.fault();
    s.put("more");
    EXPECT_FALSE(s.flush());
    std::fclose(f);
    EXPECT_EQ(s.fault(), first);
    EXPECT_NE(first, "");
    EXPECT_NE(first, io::error_reason(0));
    if (!GetParam().reason.empty()) {
        EXPECT_EQ(first, GetParam().reason);
    }
    std::error_code ec;
    fs::remove(name, ec);
}

INSTANTIATE_TEST_SUITE_P(
    streams, sink_fails,
    testing::Values(failing_stream{"read_only", read_only, "", ""},
                    failing_stream{"no_reason_given", no_reason, io::error_reason(EIO),
                                   "a stream that fails without a reason is made only with glibc"}),
    by_name());

}  // namespace
