// A whole sweep in one process, as `sparkwell sweep` runs it: the demo scene at 2000 ms, 12 or 48
// cells, on 1 or 2 threads, its sheet and cell scripts written to a scratch folder. Against one
// thread, two show what of the sweep is spread over the workers and what stays fixed.
#include "cli/sweep_command.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::bench {
namespace {

namespace fs = std::filesystem;

void BM_Sweep(benchmark::State& state) {
    const auto cells = state.range(0);
    const auto threads = state.range(1);
    const fs::path folder = fs::temp_directory_path() / ("sparkwell-sweep-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::string> args = {"sweep", "--vary", "WindPower=-2,-1,0,1,2,3", "--seeds", "1-2", "--at", "2000",
                                      "--threads", std::to_string(threads), "--out", (folder / "sheet.png").string()};
    // 6 values x 2 seeds, and x 4 more values for 48.
    if (cells == 48) args.insert(args.begin() + 3, {"--vary", "SwirlPower=0,1,2,3"});
    const SweepOptions options = parseSweepOptions(args);
    for (auto _ : state) {
        std::ostringstream out, err;
        if (sweepCommand(options, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["cells_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * cells), benchmark::Counter::kIsRate);
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_Sweep)
    ->ArgNames({"cells", "threads"})
    ->Args({12, 1})
    ->Args({12, 2})
    ->Args({48, 1})
    ->Args({48, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sparkwell::bench
