// Encoding the animated GIF, in frames per second: the built-in snow scene's 75 frames of
// 640 x 480 (a tenth of the pixels change from frame to frame), and frames that change
// everywhere, the most a frame can cost.
#include "cli/command_line.h"
#include "export/gif_writer.h"
#include "platform/imageio/image_files.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace sparkwell::bench {
namespace {

namespace fs = std::filesystem;

// The frames of the demo run, rendered once through the command line and read back.
const std::vector<Image>& snowFrames() {
    static const std::vector<Image> frames = [] {
        const fs::path folder = fs::temp_directory_path() / ("sparkwell-gif-bench-" + std::to_string(::getpid()));
        std::ostringstream out, err;
        std::vector<Image> read;
        if (commandLineMain({"run", "--frames", folder.string()}, out, err) == 0) {
            for (int i = 1;; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%05d.png", i);
                if (!fs::exists(folder / name)) break;
                read.push_back(readPictureFile((folder / name).string()));
            }
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return read;
    }();
    return frames;
}

// Frames whose every pixel differs from the frame before, of a few thousand colours.
std::vector<Image> changingEverywhere(int count) {
    std::vector<Image> frames;
    for (int i = 0; i < count; ++i) {
        Image image{640, 480, std::vector<Pixel>(640 * 480)};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                image.pixels[static_cast<std::size_t>(y) * 640 + x] = rgb((x + 7 * i) / 3, (y + 5 * i) / 2, (x ^ y) + i);
        frames.push_back(std::move(image));
    }
    return frames;
}

void encode(benchmark::State& state, const std::vector<Image>& frames) {
    if (frames.empty()) {
        state.SkipWithError("no frames to encode");
        return;
    }
    for (auto _ : state) {
        AnimatedGifWriter writer("/dev/null");  // a device is written directly, not renamed
        std::int64_t atMs = 1;
        for (const Image& frame : frames) {
            writer.addFrame(frame, atMs);
            atMs += 40;
        }
        writer.finish(atMs);
        benchmark::DoNotOptimize(writer.framesWritten());
    }
    // items/s: frames encoded per second
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}

void BM_GifEncodeSnowDemo(benchmark::State& state) { encode(state, snowFrames()); }
BENCHMARK(BM_GifEncodeSnowDemo)->Unit(benchmark::kMillisecond);

void BM_GifEncodeChangingEverywhere(benchmark::State& state) {
    static const std::vector<Image> frames = changingEverywhere(8);
    encode(state, frames);
}
BENCHMARK(BM_GifEncodeChangingEverywhere)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sparkwell::bench
