/*
 * Starts a run: every particle up to the capped upper index is placed at its start position and
 * given a life, then either the pre-rendering timer runs first or the particles are shown and the
 * render timer starts.
 */
#include "control/guarded.h"
#include "control/particle_control.h"
#include "engine/placement.h"
#include "platform/platform.h"

namespace sparkwell {

void ParticleControl::StartParticles() {
    // Set outside the guard, so even a failing start still counts as a new use for the
    // destructor's teardown.
    inUseAgain();
    runGuarded(context_.platform(), "A4", [this] {
        EngineState& s = state();
        Random& random = context_.random();
        if (s.ParticleUpperIndex > kHighestParticleIndex) s.ParticleUpperIndex = kHighestParticleIndex;
        double notCarried = 0;
        for (int i = 0; i <= s.ParticleUpperIndex; ++i) {
            Particle& p = s.particle(i);
            placeParticle(s, random, p, Placement::Start, 0.0, notCarried);
            seedLife(s, random, p);
        }
        s.RenderedCycles = 0;
        // Snow never pre-renders: its start rule already spreads the flakes over the height.
        if (s.MovementOption != 5 && s.PreRenderEnabled == 1) {
            // Returns with the particles hidden and the render timer untouched.
            tmrPreRender_->setEnabled(true);
            return;
        }
        ParticlesVisible = true;
        context_.logOnTop(": Engine started");
        // Replaces any interval that MovementDelay gave the timer.
        tmrInit_->setInterval(1);
        tmrInit_->setEnabled(true);
    });
}

}  // namespace sparkwell
