#pragma once
#include "platform/image.h"
#include "platform/imageio/image_files.h"

#include <optional>

namespace sparkwell {

// A particle made from any picture: a square sprite and its mask, as the engine draws them.
// The mask is ANDed onto the scene first (white keeps the scene, black clears it where the
// particle goes), then the sprite is drawn with the rendering method, black where the
// particle is not, so that it leaves the scene as it is there.
struct SpriteRecipe {
    static constexpr int kSmallest = 8;
    static constexpr int kLargest = 128;

    int size = 32;  // the sprite's side, kSmallest to kLargest
    // Multiplies each colour channel (white keeps the picture's colours).
    Pixel tint = rgb(255, 255, 255);
    // The mask from this colour of the picture, within tolerance on every channel, rather than
    // from its alpha.
    std::optional<Pixel> background;
    int tolerance = 24;
    // How much of a sprite pixel the picture must cover for it to be part of the particle.
    int coverage = 128;
};

struct SpritePair {
    Image sprite;
    Image mask;
};

// The picture fitted into the square (proportions kept, centred), tinted, with its mask.
// Throws Failure for a size out of range or an empty picture.
SpritePair makeSprite(const PictureWithAlpha& picture, const SpriteRecipe& recipe);

}  // namespace sparkwell
