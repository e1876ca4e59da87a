// One render cycle (movement, life, mask and sprite transfers, two yields per particle, the
// presented frame) against the bare transfers, fused in one tight pass and through QPainter.
#include "allocation_counter.h"
#include "bench_scene.h"

#include "platform/raster_ops.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace sparkwell::bench {
namespace {

void setPerParticleCounters(benchmark::State& state, int particles) {
    state.SetItemsProcessed(state.iterations() * particles);  // items/s: particles per second
    state.counters["per_particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * particles,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderCycle(benchmark::State& state) {
    const int particles = static_cast<int>(state.range(0));
    BenchScene scene(particles);
    const std::uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) scene.control.tmrInit_Timer();
    if (!scene.platform.messages().empty()) state.SkipWithError("the render cycle reported a failure");
    setPerParticleCounters(state, particles);
    // The status line is built once per presented frame; nothing may be allocated per particle.
    state.counters["allocs_per_cycle"] =
        static_cast<double>(allocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderCycle)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::vector<std::pair<int, int>> randomPositions(int count) {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> x(-8, kSceneWidth - 8);
    std::uniform_int_distribution<int> y(-8, kSceneHeight - 8);
    std::vector<std::pair<int, int>> positions(static_cast<std::size_t>(count));
    for (auto& p : positions) p = {x(generator), y(generator)};
    return positions;
}

// The engine's row loops are built for AVX2 and for any x86-64 and picked at start-up; the
// floor gets the same treatment, so that the comparison is of code, not of instruction sets.
#if defined(__x86_64__) && defined(__GNUC__)
#define REFERENCE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define REFERENCE_CLONES
#endif

// The floor: restore the background, then mask and sprite fused into one pass per pixel.
REFERENCE_CLONES void referenceFusedFrame(std::vector<Pixel>& screen, const Image& background, const Image& sprite,
                                          const Image& mask, const std::vector<std::pair<int, int>>& positions) {
    std::copy(background.pixels.begin(), background.pixels.end(), screen.begin());
    for (const auto& [px, py] : positions) {
        const int x0 = std::max(px, 0), x1 = std::min(px + kSpriteSide, kSceneWidth);
        const int y0 = std::max(py, 0), y1 = std::min(py + kSpriteSide, kSceneHeight);
        for (int y = y0; y < y1; ++y) {
            Pixel* __restrict dst = screen.data() + static_cast<std::size_t>(y) * kSceneWidth;
            const Pixel* __restrict s = sprite.pixels.data() + static_cast<std::size_t>(y - py) * kSpriteSide - px;
            const Pixel* __restrict m = mask.pixels.data() + static_cast<std::size_t>(y - py) * kSpriteSide - px;
            for (int x = x0; x < x1; ++x) dst[x] = (dst[x] & m[x]) | s[x];
        }
    }
}

void BM_ReferenceFusedBlits(benchmark::State& state) {
    const int particles = static_cast<int>(state.range(0));
    const auto positions = randomPositions(particles);
    const Image background = solidImage(kSceneWidth, kSceneHeight, 0x00203050);
    const Image sprite = flakeSprite();
    const Image mask = flakeMask();
    std::vector<Pixel> screen(background.pixels.size());
    for (auto _ : state) {
        referenceFusedFrame(screen, background, sprite, mask, positions);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    setPerParticleCounters(state, particles);
}
BENCHMARK(BM_ReferenceFusedBlits)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

QImage toQImage(const Image& image) {
    QImage q(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width, image.width,
                    reinterpret_cast<Pixel*>(q.scanLine(y)));
    return q;
}

// The same transfers through QPainter's raster operations, as a toolkit would draw them.
void BM_QPainterBlits(benchmark::State& state) {
    const int particles = static_cast<int>(state.range(0));
    const auto positions = randomPositions(particles);
    const QImage background = toQImage(solidImage(kSceneWidth, kSceneHeight, 0x00203050));
    const QImage sprite = toQImage(flakeSprite());
    const QImage mask = toQImage(flakeMask());
    QImage screen(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&screen);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, background);
        for (const auto& [px, py] : positions) {
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            painter.drawImage(px, py, mask);
            painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            painter.drawImage(px, py, sprite);
        }
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    setPerParticleCounters(state, particles);
}
BENCHMARK(BM_QPainterBlits)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sparkwell::bench
