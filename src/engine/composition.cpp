/*
 * Draws one particle onto the screen surface and keeps the raster-operation code parsed from the
 * RenderingMethode text. drawParticle first asks SpriteRasterOp::known for a cached code. With a
 * cached code and no pending yield, mask and sprite go in one masked transfer. Otherwise it does
 * an AND transfer of the mask, a yield, and a sprite transfer through codeFor, which converts the
 * text and remembers it.
 */
#include "engine/composition.h"

#include "base/failure.h"
#include "engine/engine_run.h"
#include "platform/platform.h"
#include "platform/raster_ops.h"

namespace sparkwell {
namespace {

std::size_t slotOf(const Particle& p) {
    // Slots 0 to 3 match the four sprite and mask surfaces; any other PictureIndex fails instead
    // of indexing past them.
    if (p.PictureIndex < 0 || p.PictureIndex > 3) throw Failure(kSubscriptOutOfRange);
    return static_cast<std::size_t>(p.PictureIndex);
}

}  // namespace

std::optional<std::uint32_t> SpriteRasterOp::known(const std::string& text) const {
    if (text.empty() || text != text_) return std::nullopt;
    return code_;
}

std::uint32_t SpriteRasterOp::codeFor(const std::string& text) {
    if (text.empty() || text != text_) {
        // The conversion runs before text_ is stored, so a failing conversion keeps the old text
        // and code, and the next call tries again.
        code_ = static_cast<std::uint32_t>(Value(text).toInt32());
        text_ = text;
    }
    return code_;
}

void drawParticle(EngineRun& run, int i) {
    EngineState& s = run.state;
    if (s.MaskLoaded) {
        const Particle& p = s.particle(i);
        const int x = nearestInt32(p.X);
        const int y = nearestInt32(p.Y);
        const Surface& mask = run.masks[slotOf(p)];
        const std::optional<std::uint32_t> rop = run.spriteRasterOp.known(s.RenderingMethode);
        // The fast path needs a code already cached, so the first sprite after a text change takes
        // the slow path, where codeFor caches it.
        if (rop && !run.platform.yieldMayRunSomething()) {
            // Nothing can change between mask and sprite: both go in one pass, then the yield.
            bitBltMasked(run.screen, x, y, mask, run.sprites[slotOf(p)], *rop);
            run.platform.doEvents();
            return;
        }
        bitBlt(run.screen, x, y, mask.width(), mask.height(), mask, 0, 0, static_cast<std::uint32_t>(RasterOp::SrcAnd));
    }
    run.platform.doEvents();
    const Particle& p = s.particle(i);
    const int x = nearestInt32(p.X);
    const int y = nearestInt32(p.Y);
    const Surface& sprite = run.sprites[slotOf(p)];
    bitBlt(run.screen, x, y, sprite.width(), sprite.height(), sprite, 0, 0,
           run.spriteRasterOp.codeFor(s.RenderingMethode));
}

}  // namespace sparkwell
