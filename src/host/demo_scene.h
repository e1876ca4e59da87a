#pragma once
#include "control/engine_parameters.h"
#include "host/host_surface.h"

#include <string>

namespace sparkwell {

// The built-in demo scene: snow falling over the winter background, flakes drawn through
// their masks. assetsFolder holds demo/background.png, demo/snowflake.bmp and its mask.
struct DemoScene {
    static std::string backgroundPath(const std::string& assetsFolder);
    // The InitializeEngine arguments of the scene on host.
    static EngineParameters parameters(const HostSurface& host, const std::string& assetsFolder);
    static constexpr int kMovementDelayMs = 40;
};

}  // namespace sparkwell
