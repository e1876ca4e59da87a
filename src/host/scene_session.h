#pragma once
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "windows/tool_window_set.h"
#include "host/host_surface.h"
#include "host/state_json.h"
#include "platform/headless/headless_platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sparkwell {

// The loader a session reads pictures with unless it is given one: the picture files, each
// decoded once while it is unchanged (host/file_pictures.cpp). The web page's engine has no
// decoders and links its own, which serves the pictures carried in the page.
std::unique_ptr<PictureLoader> defaultPictureLoader();

// One host application stand-in for one run: the headless platform with the real picture
// loader, the engine context seeded for a reproducible run with the tool windows on it, the
// host surface holding the background, and one component whose events are recorded as the
// host receives them.
class SceneSession {
public:
    // The pictures come from defaultPictureLoader().
    SceneSession(Image background, std::uint64_t seed);
    SceneSession(Image background, std::uint64_t seed, std::unique_ptr<PictureLoader> pictures);

    HeadlessPlatform platform;
    EngineContext context;
    ToolWindowSet windows;
    HostSurface host;
    ParticleControl control;
    std::vector<RecordedEvent> events;

    std::string stateJson() { return engineStateJson(control, platform, events); }
};

}  // namespace sparkwell
