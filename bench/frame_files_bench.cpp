// Frame files: one frame of the built-in demo (snow over the night picture) encoded as PNG, by
// the toolkit's general encoder and by the fast one --frames uses, and frames per second
// through the --frames output itself (encoding on its worker, files written whole).
#include "export/png_encoder.h"
#include "export/png_frame_files.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace sparkwell::bench {
namespace {

// The demo as the command line runs it, one second in.
Image demoFrame() {
    SceneSession session(loadBackgroundPicture(defaultBackgroundPath()), 1);
    const LoadedScript loaded = loadSceneScript(defaultSceneScriptPath());
    ScriptRunner runner(session.control, session.host, session.platform, loaded.assetsFolder);
    if (runner.run(loaded.script)) return {};
    session.platform.advance(1000);
    return session.host.surface().image();
}

void setFrameCounter(benchmark::State& state) {
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PngEncodeToolkit(benchmark::State& state) {
    const Image frame = demoFrame();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePng(frame).size();
    setFrameCounter(state);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeToolkit)->Unit(benchmark::kMillisecond);

void BM_PngEncodeFast(benchmark::State& state) {
    const Image frame = demoFrame();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePngFast(frame).size();
    setFrameCounter(state);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeFast)->Unit(benchmark::kMillisecond);

// 25 frames through the --frames output into a scratch folder, as a one-second run gives them.
void BM_FramesFolder(benchmark::State& state) {
    const Image frame = demoFrame();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sparkwell-bench-frames";
    std::filesystem::create_directories(folder);
    constexpr int kFrames = 25;
    for (auto _ : state) {
        PngFrameFiles files(folder.string(), std::uint64_t{1} << 30);
        for (int i = 0; i < kFrames; ++i) files.addFrame(frame, i * 40);
        files.finish(kFrames * 40);
    }
    std::filesystem::remove_all(folder);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sparkwell::bench
