#pragma once
// A 640 x 480 engine rectangle with 16 x 16 sprites and masks, drawn with OR: the scene every
// render benchmark measures.
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "host/host_surface.h"
#include "platform/headless/headless_platform.h"

#include <memory>

namespace sparkwell::bench {

inline constexpr int kSceneWidth = 640;
inline constexpr int kSceneHeight = 480;
inline constexpr int kSpriteSide = 16;

Image solidImage(int width, int height, Pixel colour);
// A round flake: colour inside the circle, black around it; the mask is its negative.
Image flakeSprite();
Image flakeMask();

// The scene's InitializeEngine arguments on host: 640 x 480 snow, no picture files.
EngineParameters benchSceneParameters(const HostSurface& host, int particles);

// The flake sprite and mask in slot 0, with the counters a picture load would set.
void loadFlakeSlots(ParticleControl& control);

struct BenchScene {
    explicit BenchScene(int particles);
    HeadlessPlatform platform;
    EngineContext context;
    HostSurface host;
    ParticleControl control;
};

}  // namespace sparkwell::bench
