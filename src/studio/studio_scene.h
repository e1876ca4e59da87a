#pragma once
#include "host/scene_player.h"
#include "studio/studio_platform.h"

#include <memory>

namespace sparkwell {

// One scene of the studio: the scene's script played on virtual time from a fresh component on
// the background, as a host has when it loads a scene; its windows, boxes, dialogs and the
// clipboard are the desktop's. It stays until the next scene replaces it or the studio closes.
// The player may make its session anew (a seek back before everything it kept), so the parts
// are asked for each time rather than held.
struct StudioScene {
    StudioScene(StudioPlatform& desktop, ScenePlayer::Scene scene, std::size_t budgetBytes)
        : player(std::make_unique<ScenePlayer>(std::move(scene), budgetBytes,
                                               [&desktop](SceneSession& s) { s.platform.useDesktop(&desktop); })) {}
    std::unique_ptr<ScenePlayer> player;
    bool terminated = false;  // torn down: the component takes no more calls

    EngineContext& context() { return player->session().context; }
    ToolWindowSet& windows() { return player->session().windows; }
    HostSurface& host() { return player->session().host; }
    ParticleControl& control() { return player->session().control; }
};

}  // namespace sparkwell
