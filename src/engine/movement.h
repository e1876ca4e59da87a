#pragma once
#include "base/random.h"
#include "base/value.h"
#include "engine/engine_state.h"

#include <cstdint>

namespace sparkwell {

// The nearest of SwirlPower, remembered for the last SwirlPower seen: the setting seldom changes
// between particles, and its conversion costs as much as the jitter's own.
class SwirlWidth {
public:
    std::int16_t of(float swirlPower) {
        // NaN never equals itself, so it is converted (and refused) every time.
        if (!(swirlPower == power_ && known_)) {
            width_ = nearestInt16(swirlPower);
            power_ = swirlPower;
            known_ = true;
        }
        return width_;
    }

private:
    float power_ = 0;
    std::int16_t width_ = 0;
    bool known_ = false;
};

// The cycle's random jitter of one living particle: nearest of (r * s - s / 2) with s the
// nearest of SwirlPower. One number is drawn even when SwirlPower is 0.
std::int16_t drawSwirlOffset(EngineState& s, Random& random, SwirlWidth& width);

// Moves the particle by the model of MovementOption (0 to 13; other values stand still).
// swirlOffset is the cycle's jitter of this particle (drawSwirlOffset).
void moveParticle(EngineState& s, Random& random, Particle& p, double swirlOffset);

// The pre-rendering forms of the models: no swirl is drawn, the run's carried term takes its
// place, and several models add the particle's RiseSpeed where the render models do not.
void moveParticlePreRender(EngineState& s, Random& random, Particle& p, double carried);

// Unless LinearGravity holds, RiseSpeed loses GravityOffest.
void applyGravity(EngineState& s, Particle& p);

}  // namespace sparkwell
