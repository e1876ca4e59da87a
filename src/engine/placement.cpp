/*
 * Chooses a particle's position when it starts or is reborn, by MovementOption: a snow, a ring or
 * a screen rule, otherwise a random point within the emitter bounds. It also seeds a fresh life
 * after a rebirth. The snow rule alone writes the run's carried term, and only for a pre-render
 * rebirth, so later pre-render moves add that value in place of the swirl.
 */
#include "engine/placement.h"

#include <cmath>

namespace sparkwell {
namespace {

void placeBySnowRule(EngineState& s, Random& random, Particle& p, Placement how, double& carried) {
    const double wind = s.WindPower.toDouble();
    // W is rounded WindPower times Height in 16-bit arithmetic; for example, WindPower 2 and
    // Height 300 give W = 600.
    const std::int16_t w = mul16(nearestInt16(wind), s.Height);
    if (how == Placement::PreRenderRebirth) carried = w;
    if (wind >= 0) {
        // Example: Width 640 and W 600 give round(1240 * r + 1) - 600, so X lies from -599 to 641
        // and the wind can carry flakes in from the left.
        p.X = sub16(nearestInt16((s.Width.toDouble() + w) * random.next() + 1), w);
    } else {
        const float twoW = static_cast<float>(mul16(2, w));
        const std::int16_t t = nearestInt16(static_cast<double>(twoW) * random.next() + 1);
        // Example: W = -600 gives t from -1199 to 1, so X = 1240 + t lies from 41 to 1241.
        p.X = (s.Width.toDouble() - w) + t;
    }
    if (how != Placement::Start) {
        p.Y = s.EmitterYPos;  // reborn flakes start on the emitter line
    } else if (s.PreRenderEnabled == 1) {
        p.Y = nearestInt16(static_cast<double>(s.Height) * random.next() + 1);  // spread over the whole height
    } else {
        // Example: EmitterYPos 0 gives round(-100 * r + 1) from -99 to 1, minus 100, so flakes
        // start from -199 to -99.
        p.Y = sub16(nearestInt16(sub16(s.EmitterYPos, 100) * static_cast<double>(random.next()) + 1), 100);
    }
}

void placeByRingRule(EngineState& s, Random& random, Particle& p, Placement how) {
    // A pre-render rebirth rounds the angle to a whole number, while a start or a render rebirth
    // keeps single precision, as the matching move models do.
    const double a = how == Placement::PreRenderRebirth ? nearestInt16(random.next() * 361.0)
                                                        : static_cast<double>(static_cast<float>(random.next() * 361.0));
    const double wind = s.WindPower.toDouble();
    p.X = (s.SpreadX.toDouble() * std::cos(a) + s.EmitterXPos) + wind;
    p.Y = (static_cast<double>(s.SpreadY) * std::sin(a) + s.EmitterYPos) + wind;
}

void placeByScreenRule(EngineState& s, Random& random, Particle& p, double swirlOffset) {
    // Terms in written order: r1 is drawn before WindPower is converted.
    const double across = (s.Width.toDouble() + 1) * random.next();
    const double drift = (static_cast<double>(s.ParticleSpeed) + s.WindPower.toDouble()) + swirlOffset;
    p.X = across + drift * s.SpreadX.toDouble();
    const float q = static_cast<float>(add16(s.Height, 1) * static_cast<double>(random.next()));
    p.Y = q + drift * s.SpreadY;
}

// A whole number between the two bounds, or the emitter coordinate when both bounds are 0.
double emitterCoordinate(Random& random, double low, std::int16_t up, std::int16_t emitter) {
    if (up == 0 && low == 0) return emitter;
    // Example: low 10 and up 20 give floor(11 * r + 10), a whole number from 10 to 20.
    return nearestInt16(std::floor((up - low + 1) * random.next() + low));
}

}  // namespace

void placeParticle(EngineState& s, Random& random, Particle& p, Placement how, double swirlOffset, double& carried) {
    switch (s.MovementOption) {
        case 5:
            placeBySnowRule(s, random, p, how, carried);
            break;
        case 10:
            placeByRingRule(s, random, p, how);
            break;
        case 15:
            // At the start the screen rule gets no swirl term.
            placeByScreenRule(s, random, p, how == Placement::Start ? 0.0 : swirlOffset);
            break;
        default:
            p.X = emitterCoordinate(random, s.RandomEmitXLow.toDouble(), s.RandomEmitXUp, s.EmitterXPos);
            p.Y = emitterCoordinate(random, s.RandomEmitYLow.toDouble(), s.RandomEmitYUp, s.EmitterYPos);
            break;
    }
}

void seedLife(EngineState& s, Random& random, Particle& p) {
    // Example: LifeRandomness 50 and LifeAssurance 20 give Life from 20 to 69; RiseSpeed then lies
    // from 0.5 to 2.5.
    p.Life = nearestInt16(std::floor(static_cast<double>(random.next()) * s.LifeRandomness) + s.LifeAssurance);
    p.Dead = false;
    p.RiseSpeed = 2.0 * random.next() + 0.5;
    p.PictureIndex = 0;
    p.Age = 0;
}

}  // namespace sparkwell
