// The C interface's cursor against the tool's run on one thread, for the
// easy run (A = 100, L 0 to 100, pitch 0.0001) and the hard one (A = 10,
// L 0 to 63.245, pitch 0.000063245, tangent angles up to 20), 1,000,001
// points each: the cursor fills a caller's array of 4096 points again and
// again until the run ends; the tool (its run(), built for one thread)
// writes temp.txt in a scratch folder.  Run with interleaved repetitions
// (bench/capi.sh), whose ratios are the figures.
#include <benchmark/benchmark.h>

#include <clothoid_c.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "driver/run.h"

namespace {

struct run {
    const char* a;
    const char* l2;
    const char* pitch;
};

const run easy = {"100", "100", "0.0001"};
const run hard = {"10", "63.245", "0.000063245"};

// The scratch folder with the worked example's reference points, removed
// with its temp.txt at the end.
struct scratch {
    std::filesystem::path dir;
    scratch() : dir(std::filesystem::temp_directory_path() / "clothoid_capi_bench")
    {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "ref.txt", std::ios::binary) << "hp1 1000 2000\nhp2 1000 3000\n";
    }
    ~scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const std::filesystem::path& folder()
{
    static const scratch s;
    return s.dir;
}

void cursor(benchmark::State& state, const run& r)
{
    const clothoid_reference ref = {1000.0, 2000.0, 1000.0, 3000.0};
    std::vector<double> yx(2 * 4096);
    std::size_t points = 0;
    for (auto _ : state) {
        clothoid_cursor c;
        if (clothoid_start(&c, &ref, std::stod(r.a), 0.0, std::stod(r.l2), std::stod(r.pitch), 1.0, nullptr, 0) !=
            CLOTHOID_OK) {
            state.SkipWithError("the run is refused");
            return;
        }
        for (std::size_t n; (n = clothoid_next(&c, yx.data(), 4096)) > 0;) {
            points += n;
            benchmark::DoNotOptimize(yx.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<long long>(points));
}

void tool_one_thread(benchmark::State& state, const run& r)
{
    const std::string ref = (folder() / "ref.txt").string();
    std::string args[] = {"clothoid", ref, r.a, "0", r.l2, r.pitch, "1"};
    char* argv[7];
    for (int i = 0; i < 7; ++i) {
        argv[i] = args[i].data();
    }
    std::FILE* out = std::tmpfile();
    for (auto _ : state) {
        if (driver::run(7, argv, folder().string(), out, out) != 0) {
            state.SkipWithError("the run fails");
            break;
        }
    }
    std::fclose(out);
    state.SetItemsProcessed(state.iterations() * 1000001);
}

BENCHMARK_CAPTURE(cursor, easy, easy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(tool_one_thread, easy, easy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(cursor, hard, hard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(tool_one_thread, hard, hard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
