// One 16 x 16 sprite transfer per raster operation, inside a 640 x 480 surface.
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

}  // namespace
}  // namespace sparkwell::bench
