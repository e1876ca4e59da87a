#include "host/scene_session.h"

#include "platform/imageio/cached_picture_loader.h"
#include "platform/imageio/image_files.h"

namespace sparkwell {

std::unique_ptr<PictureLoader> defaultPictureLoader() {
    // A script may load one picture many times: each file is decoded once while it is unchanged.
    return std::make_unique<CachedPictureLoader>(std::make_unique<FilePictureLoader>());
}

}  // namespace sparkwell
