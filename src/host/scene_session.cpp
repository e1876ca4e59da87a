#include "host/scene_session.h"

#include "platform/imageio/cached_picture_loader.h"
#include "platform/imageio/image_files.h"

namespace sparkwell {

SceneSession::SceneSession(Image background, std::uint64_t seed)
    // A script may load one picture many times: each file is decoded once while it is unchanged.
    : platform(std::make_unique<CachedPictureLoader>(std::make_unique<FilePictureLoader>())),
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
