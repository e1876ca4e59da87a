// One 16 x 16 sprite transfer per raster operation, inside a 640 x 480 surface: the row loops
// the engine picks at start-up for this processor (scripts/vectorisation_report.sh shows them).
#include "bench_scene.h"

#include "platform/raster_ops.h"

#include <benchmark/benchmark.h>

namespace sparkwell::bench {
namespace {

// One run per raster operation a sprite may be drawn with.
void everyRasterOp(benchmark::internal::Benchmark* b) {
    for (RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint, RasterOp::SrcInvert, RasterOp::SrcErase})
        b->Arg(static_cast<std::int64_t>(op));
}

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
BENCHMARK(BM_SpriteTransfer)->ArgName("rop")->Apply(everyRasterOp);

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
BENCHMARK(BM_MaskedSpriteTransfer)->ArgName("rop")->Apply(everyRasterOp);

}  // namespace
}  // namespace sparkwell::bench
