#include "engine/engine_state.h"

#include "base/failure.h"

namespace sparkwell {

Particle& EngineState::particle(int i) {
    // The amount can be raised after the start, so the loops can ask for more than the table holds.
    if (i < 0 || i > kHighestParticleIndex) throw Failure(kSubscriptOutOfRange);
    return Particles[static_cast<std::size_t>(i)];
}

}  // namespace sparkwell
