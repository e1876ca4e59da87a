#include "engine/composition.h"

#include "control/failure.h"
#include "control/particle_control.h"
#include "platform/platform.h"
#include "platform/raster_ops.h"

namespace sparkwell {
namespace {

int slotOf(const Particle& p) {
    if (p.PictureIndex < 0 || p.PictureIndex > 3) throw Failure(kSubscriptOutOfRange);
    return p.PictureIndex;
}

}  // namespace

void drawParticle(ParticleControl& control, int i) {
    EngineState& s = control.state();
    {
        const Particle& p = s.particle(i);
        const int x = nearestInt32(p.X);
        const int y = nearestInt32(p.Y);
        const Surface& mask = control.picMask[static_cast<std::size_t>(slotOf(p))];
        if (s.MaskLoaded) {
            bitBlt(control.picScreen, x, y, mask.width(), mask.height(), mask, 0, 0,
                   static_cast<std::uint32_t>(RasterOp::SrcAnd));
        }
    }
    control.context().platform().doEvents();
    const Particle& p = s.particle(i);
    const int x = nearestInt32(p.X);
    const int y = nearestInt32(p.Y);
    const Surface& sprite = control.picPart[static_cast<std::size_t>(slotOf(p))];
    bitBlt(control.picScreen, x, y, sprite.width(), sprite.height(), sprite, 0, 0,
           control.spriteRasterOp());
}

}  // namespace sparkwell
