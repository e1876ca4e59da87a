// One 16 x 16 sprite transfer per raster operation, inside a 640 x 480 surface: the row loops
// the engine picks at start-up for this processor (scripts/vectorisation_report.sh shows them).
#include "bench_scene.h"

#include "platform/raster_ops.h"

#include <benchmark/benchmark.h>

namespace sparkwell::bench {
namespace {

void BM_SpriteTransfer(benchmark::State& state) {
    const auto rop = static_cast<std::uint32_t>(state.range(0));
    Surface screen(kSceneWidth, kSceneHeight, 0x00203050);
    Surface sprite;
    sprite.loadPicture(flakeSprite());
    int x = 0;
    for (auto _ : state) {
        bitBlt(screen, x, 100, kSpriteSide, kSpriteSide, sprite, 0, 0, rop);
        x = (x + 17) % (kSceneWidth - kSpriteSide);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpriteTransfer)
    ->ArgName("rop")
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcCopy))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcAnd))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcPaint))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcInvert))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcErase));

// Mask and sprite in one pass, per raster operation of the sprite: what a particle costs when
// the yield between its two transfers would run nothing.
void BM_MaskedSpriteTransfer(benchmark::State& state) {
    const auto rop = static_cast<std::uint32_t>(state.range(0));
    Surface screen(kSceneWidth, kSceneHeight, 0x00203050);
    Surface sprite;
    sprite.loadPicture(flakeSprite());
    Surface mask;
    mask.loadPicture(flakeMask());
    int x = 0;
    for (auto _ : state) {
        bitBltMasked(screen, x, 100, mask, sprite, rop);
        x = (x + 17) % (kSceneWidth - kSpriteSide);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MaskedSpriteTransfer)
    ->ArgName("rop")
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcCopy))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcAnd))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcPaint))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcInvert))
    ->Arg(static_cast<std::int64_t>(RasterOp::SrcErase));

}  // namespace
}  // namespace sparkwell::bench
