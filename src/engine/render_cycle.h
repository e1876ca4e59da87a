#pragma once
#include "engine/engine_run.h"

namespace sparkwell {

// One render cycle: restore the background, move, age, kill, re-seed and draw every particle
// in index order, tell that the frame is composed after the last one, count the cycle; or
// tell that the series has ended. Failures propagate to the tick's guard. OwnerGone: the host
// destroyed the owner in the cycle's event, and run went with it.
AfterEvent runRenderCycle(EngineRun& run);

// The whole pre-rendering run of one start: its cycles unseen, then the hand-over to the
// render timer. OwnerGone as for a render cycle.
AfterEvent runPreRendering(EngineRun& run);

}  // namespace sparkwell
