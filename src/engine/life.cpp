/*
 * Ages particles, marks them dead, advances their picture stage, and rebirths dead ones by placing
 * them and then seeding a new life.
 */
#include "engine/life.h"

namespace sparkwell {

void ageParticle(Particle& p) { p.Age = add16(p.Age, 1); }

void testDeathAndPictureStage(const EngineState& s, Particle& p) {
    if (p.Life <= s.DeathOffSet.toDouble()) p.Dead = true;
    // The tests run in order, so with four pictures loaded a particle older than all three delays
    // ends at index 3.
    if (s.PictureCount > 1 && p.Age > s.RebirthDelay1) p.PictureIndex = 1;
    if (s.PictureCount > 2 && p.Age > s.RebirthDelay2) p.PictureIndex = 2;
    if (s.PictureCount > 3 && p.Age > s.RebirthDelay3) p.PictureIndex = 3;
}

void rebirth(EngineState& s, Random& random, Particle& p, Placement how, double swirlOffset, double& carried) {
    placeParticle(s, random, p, how, swirlOffset, carried);
    seedLife(s, random, p);
}

}  // namespace sparkwell
