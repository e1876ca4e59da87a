#pragma once
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "windows/tool_window_set.h"
#include "host/host_surface.h"

namespace sparkwell {

// One scene of the studio: a fresh component and its windows on the background picture, as a
// host has when it loads a scene. It stays until the next scene replaces it or the studio closes.
struct StudioScene {
    StudioScene(Platform& platform, Image background)
        : context(platform), windows(context), host(platform, std::move(background)), control(context) {}
    EngineContext context;
    ToolWindowSet windows;
    HostSurface host;
    ParticleControl control;
    bool terminated = false;  // torn down: the component takes no more calls
};

}  // namespace sparkwell
