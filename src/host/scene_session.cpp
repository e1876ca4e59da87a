/*
 * Builds one scene session's parts and records the component's two events with the virtual time at
 * which each is raised.
 */
#include "host/scene_session.h"

namespace sparkwell {

SceneSession::SceneSession(Image background, std::uint64_t seed)
    : SceneSession(std::move(background), seed, defaultPictureLoader()) {}

// The list follows the members' declaration order, in which they are built, with each later part
// taking earlier ones.
SceneSession::SceneSession(Image background, std::uint64_t seed, std::unique_ptr<PictureLoader> pictures)
    : platform(std::move(pictures)),
      context(platform, seed),
      windows(context),
      host(platform, std::move(background)),
      control(context) {
    control.CyclesRendered = [this](std::int16_t rrc) { events.push_back({platform.now(), "CyclesRendered", rrc}); };
    control.FinishedPreRendering = [this](std::int16_t fpr) {
        events.push_back({platform.now(), "FinishedPreRendering", fpr});
    };
}

}  // namespace sparkwell
