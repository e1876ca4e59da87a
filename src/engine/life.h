#pragma once
#include "base/random.h"
#include "engine/engine_state.h"
#include "engine/placement.h"

namespace sparkwell {

// One more cycle of age (16-bit; an overflow is a failure).
void ageParticle(Particle& p);

// The death test against DeathOffSet, then the picture stages by age, as far as pictures
// were loaded. The index only grows here; life seeding resets it.
void testDeathAndPictureStage(const EngineState& s, Particle& p);

// A dead particle is placed again and given a new life in the same step.
void rebirth(EngineState& s, Random& random, Particle& p, Placement how, double swirlOffset, double& carried);

}  // namespace sparkwell
