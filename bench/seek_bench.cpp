// Going to any moment of a long, busy scene: random seeks after one pass forward, beside a
// straight run from the start to the same moments; and what one snapshot costs.
#include "host/scene_files.h"
#include "host/scene_player.h"
#include "host/session_snapshot.h"
#include "platform/imageio/image_files.h"
#include "script/script_parser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::bench {
namespace {

constexpr std::int64_t kSceneMs = 60'000;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three scenes of 10000 particles: the busy fountain with its 400 writes, and the demo's snow
// and the fire preset raised to 10000 (scenes the seeks were not tuned on).
struct SeekScene {
    const char* name;
    std::string text;
    std::string assets;
};

SeekScene seekScene(int index) {
    const std::string assets = builtInAssetsFolder();
    const std::string more = "\nComponent(\"Sparkwell\").Object.ParticleAmount = 10000\n";
    switch (index) {
    case 0: return {"busy_sparks", readText(SPARKWELL_BENCH_SCENES "/busy_sparks.scene"), assets + "/demo"};
    case 1: return {"snow", readText(assets + "/demo/snow.scene") + more, assets + "/demo"};
    default: return {"fire", readText(assets + "/presets/fire.scene") + more, assets + "/presets"};
    }
}

ScenePlayer::Scene sceneFor(int index) {
    const SeekScene s = seekScene(index);
    return {readPictureFile(builtInAssetsFolder() + "/demo/background.png"), parseScript(s.text).script, s.assets, 1};
}

double millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The same moments for every scene and every run.
std::vector<std::int64_t> randomMoments(std::size_t count) {
    std::mt19937_64 generator(20261213);
    std::uniform_int_distribution<std::int64_t> moment(0, kSceneMs);
    std::vector<std::int64_t> moments(count);
    for (auto& m : moments) m = moment(generator);
    return moments;
}

void reportSpread(benchmark::State& state, std::vector<double> millis) {
    if (millis.empty()) return;
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["worst_ms"] = millis.back();
}

// Each iteration is one seek to a random moment of a minute already played once, within the
// default budget.
void BM_SeekRandomMoment(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    state.SetLabel(seekScene(scene).name);
    ScenePlayer player(sceneFor(scene));
    const auto passStart = std::chrono::steady_clock::now();
    player.seek(kSceneMs);
    state.counters["first_pass_ms"] = millisSince(passStart);
    const std::vector<std::int64_t> moments = randomMoments(static_cast<std::size_t>(state.max_iterations));
    std::vector<double> millis;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        player.seek(moments[next++ % moments.size()]);
        millis.push_back(millisSince(start));
        benchmark::DoNotOptimize(player.session().host.surface().pixels().data());
    }
    reportSpread(state, millis);
    state.counters["snapshots"] = static_cast<double>(player.snapshots().size());
    state.counters["held_MB"] = static_cast<double>(player.snapshots().bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SeekRandomMoment)->DenseRange(0, 2)->Iterations(100)->Unit(benchmark::kMillisecond);

// What a timeline without snapshots does: the scene run again from its start to the moment.
void BM_SeekByRunningFromTheStart(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    state.SetLabel(seekScene(scene).name);
    const ScenePlayer::Scene s = sceneFor(scene);
    const std::vector<std::int64_t> moments = randomMoments(static_cast<std::size_t>(state.max_iterations));
    std::vector<double> millis;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ScenePlayer fresh(s, 0);  // no budget: nothing kept
        fresh.seek(moments[next++ % moments.size()]);
        millis.push_back(millisSince(start));
    }
    reportSpread(state, millis);
}
BENCHMARK(BM_SeekByRunningFromTheStart)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);

// One snapshot of the busy scene at 30 s: taken (sharing nothing) and restored.
void BM_SeekSnapshotTakeAndRestore(benchmark::State& state) {
    const bool restore = state.range(0) == 1;
    ScenePlayer player(sceneFor(0), 0);
    player.seek(30'000);
    SceneSession& session = player.session();
    SessionSnapshot snapshot = takeSnapshot(session);
    for (auto _ : state) {
        if (restore) {
            benchmark::DoNotOptimize(restoreSnapshot(session, snapshot));
        } else {
            snapshot = takeSnapshot(session);
            benchmark::DoNotOptimize(snapshot.bytes());
        }
    }
    state.SetLabel(restore ? "restore" : "take");
    state.counters["snapshot_MB"] = static_cast<double>(snapshot.bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SeekSnapshotTakeAndRestore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sparkwell::bench
