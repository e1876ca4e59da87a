#pragma once
#include "base/random.h"
#include "engine/engine_state.h"

namespace sparkwell {

// Where a particle's position comes from: its start, a rebirth in a render cycle, or a rebirth
// while pre-rendering (which keeps the snow rule's W in the run's carried term).
enum class Placement { Start, Rebirth, PreRenderRebirth };

// The placement rule of MovementOption: snow (5), ring (10), screen (15), emitter (others).
// swirlOffset is the particle's swirl term: 0 at start, the cycle's jitter at a rebirth, the
// carried term while pre-rendering; carried receives W of the snow rule while pre-rendering.
void placeParticle(EngineState& s, Random& random, Particle& p, Placement how, double swirlOffset, double& carried);

// A new life: Life, Dead, RiseSpeed, PictureIndex and Age, drawing two random numbers.
void seedLife(EngineState& s, Random& random, Particle& p);

}  // namespace sparkwell
