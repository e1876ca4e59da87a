#pragma once

namespace sparkwell {

class ParticleControl;

// Draws particle i on picScreen: its slot's mask with AND while a mask is loaded, a yield,
// then its slot's sprite with the RenderingMethode operation. Position and slot are read
// at each transfer, so a change made during the yield applies to the sprite.
void drawParticle(ParticleControl& control, int i);

}  // namespace sparkwell
