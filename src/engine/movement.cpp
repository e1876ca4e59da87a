/*
 * Computes each cycle's swirl jitter and moves a particle by the model chosen by MovementOption,
 * in a render form and a pre-render form. The pre-render form handles options 4, 6 to 10 and 13
 * itself, using the run's carried term in place of the swirl and adding RiseSpeed. It passes every
 * other option to the render form. Within each model the random numbers are drawn in a fixed
 * order, so the sequence from a seeded generator depends on that order. Gravity is a separate step
 * that the render step calls after moving.
 */
#include "engine/movement.h"

#include <cmath>

namespace sparkwell {
namespace {

// Rounds through float and back, so the value keeps only single precision from here on.
inline double asSingle(double v) { return static_cast<float>(v); }

// Option 11 (and a twinkling particle of option 12): a random place in the rectangle.
void jumpToRandomPlace(EngineState& s, Random& random, Particle& p, double swirlOffset) {
    // Terms in written order: r1 is drawn before WindPower is converted.
    const double across = (s.Width.toDouble() + 1) * random.next();
    const double drift = (static_cast<double>(s.ParticleSpeed) + s.WindPower.toDouble()) + swirlOffset;
    p.X = across + drift * s.SpreadX.toDouble();
    // r2 is drawn only here, after WindPower has been read, so the draws always come in the order
    // r1, then r2.
    const double q = asSingle(add16(s.Height, 1) * static_cast<double>(random.next()));
    p.Y = q + drift * s.SpreadY;
}

// Option 12: a particle jumps when t = r * ParticleUpperIndex + 1 is at most TwinkelIntensity.
void twinkle(EngineState& s, Random& random, Particle& p, double swirlOffset) {
    // Example: r = 0.5 and ParticleUpperIndex 99 give t = 50.5, so the particle jumps only when
    // TwinkelIntensity is 51 or more.
    const double t = asSingle(random.next() * static_cast<double>(static_cast<float>(s.ParticleUpperIndex)) + 1);
    if (t <= s.TwinkelIntensity) jumpToRandomPlace(s, random, p, swirlOffset);
}

}  // namespace

std::int16_t drawSwirlOffset(EngineState& s, Random& random, SwirlWidth& swirlWidth) {
    const double width = swirlWidth.of(s.SwirlPower);
    // Example: SwirlPower 10 gives width 10, and r = 0.3 gives 3 - 5 = -2; the offset stays
    // roughly between -5 and 5.
    return nearestInt16(random.next() * width - width / 2);
}

void moveParticle(EngineState& s, Random& random, Particle& p, double swirlOffset) {
    const double speed = s.ParticleSpeed;
    const double spreadY = s.SpreadY;
    switch (s.MovementOption) {
        case 0:
        case 1: {
            // Options 0 and 1 differ only in taking sin or cos of the same random angle, so each
            // draws exactly one number.
            const double angle = random.next() * 360.0;
            const double wave = s.MovementOption == 0 ? std::sin(angle) : std::cos(angle);
            p.X = ((p.X + wave * s.SpreadX.toDouble()) + s.WindPower.toDouble()) + swirlOffset;
            p.Y = p.Y - (speed + p.RiseSpeed) * spreadY;
            break;
        }
        case 2:
            // tan of the random angle has no bound, so this model can make very large horizontal
            // steps.
            p.X = ((p.X + std::tan(random.next() * 360.0)) + s.WindPower.toDouble()) + swirlOffset;
            p.Y = p.Y - (speed + p.RiseSpeed) * spreadY;
            break;
        case 3: {
            // floor comes before the single-precision rounding, so a is a whole number from 0 to
            // 359.
            const double a = asSingle(std::floor(random.next() * 360.0));
            // X takes its sine from the Y held before this step.
            const double oldY = p.Y;
            p.X = ((p.X - std::sin(oldY)) + s.WindPower.toDouble()) + swirlOffset;
            p.Y = p.Y + (std::sin(a) + p.RiseSpeed) * spreadY;
            break;
        }
        case 4: {
            const double a = asSingle(random.next() * 360.0);
            p.X = ((p.X - std::cos(a) * s.SpreadX.toDouble()) + s.WindPower.toDouble()) + swirlOffset;
            // Here swirlOffset shifts both axes, and Y adds RiseSpeed scaled by SpreadY.
            p.Y = ((p.Y + std::sin(a)) + swirlOffset) + p.RiseSpeed * spreadY;
            break;
        }
        case 5:
            // swirlOffset acts twice, once scaled by SpreadX and once added, and Y grows where
            // options 0 to 2 make it shrink.
            p.X = ((p.X + swirlOffset * s.SpreadX.toDouble()) + s.WindPower.toDouble()) + swirlOffset;
            p.Y = p.Y + (speed + p.RiseSpeed) * spreadY;
            break;
        case 6: {
            // v runs from 1 up to ParticleSpeed + 1.
            const double v = asSingle(random.next() * speed + 1);
            p.X = (p.X + v * s.SpreadX.toDouble()) + s.WindPower.toDouble();
            const double w = asSingle(swirlOffset * spreadY);
            p.Y = (p.Y + std::sin(random.next() * 360.0)) + w;
            break;
        }
        case 7: {
            p.X = (p.X + std::sin(random.next() * 360.0) * s.SpreadX.toDouble()) + swirlOffset;
            const double v = asSingle((random.next() * speed + 1) * spreadY);
            p.Y = (p.Y + v) + s.WindPower.toDouble();
            break;
        }
        case 8:
            // Options 8 and 9 move along one axis only and draw no random number.
            p.X = p.X + ((speed + s.WindPower.toDouble()) + swirlOffset) * s.SpreadX.toDouble();
            break;
        case 9:
            p.Y = p.Y + ((speed + s.WindPower.toDouble()) + swirlOffset) * spreadY;
            break;
        case 10: {
            // The position is rebuilt from the emitter each cycle, not from the old X and Y, so
            // the particle lands on an ellipse with radii SpreadX and SpreadY, and WindPower
            // shifts both axes.
            const double a = asSingle(random.next() * 361.0);
            p.X = ((s.SpreadX.toDouble() * std::cos(a) + s.EmitterXPos) + swirlOffset) + s.WindPower.toDouble();
            p.Y = (spreadY * std::sin(a) + s.EmitterYPos + swirlOffset) + s.WindPower.toDouble();
            break;
        }
        case 11:
            jumpToRandomPlace(s, random, p, swirlOffset);
            break;
        case 12:
            twinkle(s, random, p, swirlOffset);
            break;
        case 13: {
            // Set from the emitter rather than the old position, so while the settings hold the
            // particle stays at one fixed offset.
            const double drift = (speed + s.WindPower.toDouble()) + swirlOffset;
            p.X = s.EmitterXPos + drift * s.SpreadX.toDouble();
            p.Y = s.EmitterYPos + drift * spreadY;
            break;
        }
        default:
            break;  // other options are accepted and stand still
    }
}

void moveParticlePreRender(EngineState& s, Random& random, Particle& p, double carried) {
    const double speed = s.ParticleSpeed;
    const double spreadY = s.SpreadY;
    const double rise = p.RiseSpeed;
    switch (s.MovementOption) {
        case 4: {
            // The angle is rounded to a whole 16-bit number here, while the render form keeps it
            // at single precision, so the same draw gives a different angle.
            const double a = nearestInt16(random.next() * 360.0);
            p.X = ((p.X - std::cos(a) * s.SpreadX.toDouble()) + s.WindPower.toDouble()) + carried;
            p.Y = ((p.Y + std::sin(a)) + carried) + rise * spreadY;
            break;
        }
        case 6: {
            const double v = asSingle(random.next() * speed + 1);
            p.X = (p.X + v * s.SpreadX.toDouble()) + s.WindPower.toDouble();
            p.Y = ((p.Y + std::sin(random.next() * 360.0)) + carried) + rise * spreadY;
            break;
        }
        case 7: {
            p.X = (p.X + std::sin(random.next() * 360.0) * s.SpreadX.toDouble()) + carried;
            const double v = asSingle((random.next() * speed + 1) * spreadY);
            p.Y = ((p.Y + v) + s.WindPower.toDouble()) + rise;
            break;
        }
        case 8:
            p.X = p.X + (((speed + s.WindPower.toDouble()) + carried) + rise) * s.SpreadX.toDouble();
            break;
        case 9:
            p.Y = p.Y + (((speed + s.WindPower.toDouble()) + carried) + rise) * spreadY;
            break;
        case 10: {
            // The same whole-number angle applies here, and RiseSpeed is added to Y, which the
            // render ring does not do.
            const double a = nearestInt16(random.next() * 361.0);
            p.X = ((s.SpreadX.toDouble() * std::cos(a) + s.EmitterXPos) + carried) + s.WindPower.toDouble();
            p.Y = (((spreadY * std::sin(a) + s.EmitterYPos) + carried) + s.WindPower.toDouble()) + rise;
            break;
        }
        case 13: {
            const double drift = (speed + s.WindPower.toDouble()) + carried;
            p.X = s.EmitterXPos + drift * s.SpreadX.toDouble();
            p.Y = s.EmitterYPos + (drift + rise) * spreadY;
            break;
        }
        default:
            moveParticle(s, random, p, carried);  // 0, 1, 2, 3, 5, 11 and 12 move as in a render cycle
            break;
    }
}

void applyGravity(EngineState& s, Particle& p) {
    // Gravity works through RiseSpeed: the next move shifts Y by RiseSpeed times SpreadY, so a
    // positive GravityOffest shrinks that term each cycle.
    if (!s.LinearGravity) p.RiseSpeed = p.RiseSpeed - s.GravityOffest.toDouble();
}

}  // namespace sparkwell
