#pragma once

namespace sparkwell {

struct EngineRun;

// One render cycle: restore the background, move, age, kill, re-seed and draw every particle
// in index order, tell that the frame is composed after the last one, count the cycle; or
// tell that the series has ended. Failures propagate to the tick's guard.
void runRenderCycle(EngineRun& run);

// The whole pre-rendering run of one start: its cycles unseen, then the hand-over to the
// render timer.
void runPreRendering(EngineRun& run);

}  // namespace sparkwell
