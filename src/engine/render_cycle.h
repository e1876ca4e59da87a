#pragma once

namespace sparkwell {

class ParticleControl;

// One render cycle: restore the background, move, age, kill, re-seed and draw every particle
// in index order, present the frame after the last one, count the cycle; or end the series.
// Failures propagate to the tick's guard.
void runRenderCycle(ParticleControl& control);

// The whole pre-rendering run of one start: its cycles unseen, then the hand-over to the
// render timer.
void runPreRendering(ParticleControl& control);

}  // namespace sparkwell
