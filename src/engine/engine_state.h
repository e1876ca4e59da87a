#pragma once
#include "base/value.h"

#include <array>
#include <cstdint>
#include <string>

namespace sparkwell {

inline constexpr int kParticleCapacity = 10000;

// RenderingMethode holds the decimal text of the sprites' raster operation; the numbers 0 to 4
// (InitializeEngine, the property, the Designer's "Drawing methode:" items) select these texts.
inline constexpr std::array<const char*, 5> kRenderingMethodeTexts = {"15597702", "6684742", "4457256", "13369376",
                                                                      "8913094"};
inline constexpr int kHighestParticleIndex = kParticleCapacity - 1;

// One particle. X, Y and RiseSpeed are numbers that only the engine's own arithmetic writes,
// so they are kept as doubles (whole numbers stay exact); the rest are the 16-bit fields.
struct Particle {
    double X = 0.0;
    double Y = 0.0;
    std::int16_t Life = 0;
    bool Dead = false;
    double RiseSpeed = 0.0;
    std::int16_t Age = 0;
    std::int16_t PictureIndex = 0;
};

// The state every component on a thread shares with the Designer and the File Selector.
// Settings carry the names of the properties that set them; "number" settings are Values and
// keep what their caller gave, the others are converted on the way in.
struct EngineState {
    // Settings
    std::int16_t ParticleUpperIndex = 0;  // ParticleAmount - 1
    Value Width;
    std::int16_t Height = 0;
    Value XPos;
    Value YPos;
    std::int16_t EmitterXPos = 0;
    std::int16_t EmitterYPos = 0;
    float ParticleSpeed = 0.0f;
    Value GravityOffest;
    Value DeathOffSet;
    std::int16_t TwinkelIntensity = 0;
    Value SpreadX;
    float SpreadY = 0.0f;
    std::int16_t MovementOption = 0;
    Value WindPower;
    float SwirlPower = 0.0f;
    std::int16_t RebirthDelay1 = 0;
    std::int16_t RebirthDelay2 = 0;
    std::int16_t RebirthDelay3 = 0;
    float LifeRandomness = 0.0f;
    float LifeAssurance = 0.0f;
    std::int16_t MovementDelay = 0;
    std::array<std::string, 4> ParticleFile;  // ParticleFile1 .. ParticleFile4
    std::array<std::string, 4> MaskingFile;   // MaskingFile1 .. MaskingFile4
    std::int16_t PreRenderCyclesAmount = 0;
    std::int16_t PreRenderEnabled = 0;  // 1 when PreRenderCyclesAmount >= 1
    Value RenderCycleAmount;
    std::int16_t ActionAfterRenderCycle = 0;
    std::string RenderingMethode;  // decimal text of the sprite's raster operation code
    bool LinearGravity = false;
    Value RandomEmitXLow;
    std::int16_t RandomEmitXUp = 0;
    Value RandomEmitYLow;
    std::int16_t RandomEmitYUp = 0;

    // Engine values
    std::int32_t HostDC = 0;
    std::int16_t RenderedCycles = 0;
    std::int16_t PictureCount = 0;
    bool MaskLoaded = false;
    std::int16_t CommandCode = 0;

    std::array<Particle, kParticleCapacity> Particles{};

    // The particle at index i, or Failure("Subscript out of range") outside 0..9999.
    Particle& particle(int i);
};

// Sizes of the hot table, kept small so a cycle over 10000 particles stays in cache.
static_assert(sizeof(Particle) <= 48);
static_assert(sizeof(std::array<Particle, kParticleCapacity>) < 2 * 1024 * 1024);

}  // namespace sparkwell
