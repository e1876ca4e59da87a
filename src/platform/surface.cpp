/*
 * Keeps a surface's pixels in one row-major vector of width x height and checks every size with
 * checkSurfaceSize before any field or buffer changes, so a refused size throws Failure and leaves
 * the surface as it was. The Picture sits behind a shared pointer to an immutable Image; clear()
 * draws it at the top-left over the back colour, and loadPicture() takes the picture's size and
 * then calls clear(). resize() and clear() address rows through row(), so width_ must match the
 * buffer whenever they read it.
 */
#include "platform/surface.h"

#include "base/failure.h"

#include <algorithm>
#include <string>
#include <utility>

namespace sparkwell {

void checkSurfaceSize(long long width, long long height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 0 || height < 0) throw Failure("Invalid surface size " + size);
    // Sides first: once both are within the side limit their product cannot overflow.
    if (width > kMaxSurfaceSide || height > kMaxSurfaceSide || width * height > kMaxSurfacePixels) {
        throw Failure("Surface size " + size + " exceeds the limit of " + std::to_string(kMaxSurfaceSide) + " x " +
                      std::to_string(kMaxSurfaceSide) + " pixels and " + std::to_string(kMaxSurfacePixels) +
                      " pixels in all");
    }
}

Surface::Surface(int width, int height, Pixel backColor) : backColor_(backColor) {
    checkSurfaceSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height, backColor_);
}

void Surface::resize(int width, int height) {
    // Checked before anything changes, so a refused size throws with the old pixels and size
    // intact.
    checkSurfaceSize(width, height);
    if (width == width_ && height == height_) return;
    std::vector<Pixel> grown(static_cast<std::size_t>(width) * height, backColor_);
    const int keepW = std::min(width, width_);
    const int keepH = std::min(height, height_);
    // row() reads with the old width_ here; width_ is only updated after the copy, so setting it
    // before this loop would misaddress the source rows.
    for (int y = 0; y < keepH; ++y) {
        const Pixel* from = row(y);
        std::copy(from, from + keepW, grown.data() + static_cast<std::size_t>(y) * width);
    }
    pixels_ = std::move(grown);
    width_ = width;
    height_ = height;
}

void Surface::clear() {
    // Only as much of the Picture as it really holds: a hand-made Image may be short of pixels.
    const Image& picture = this->picture();
    const int picW = picture.width;
    // Only rows the vector really holds: a 4-wide picture of height 3 with 10 pixels gives min(3,
    // 10 / 4) = 2 rows; a zero width gives 0 rows and only the back colour.
    const long long picRows =
        picW > 0 ? std::min<long long>(picture.height, static_cast<long long>(picture.pixels.size()) / picW) : 0;
    const int copyW = std::max(0, std::min(picW, width_));
    const int copyH = static_cast<int>(std::max(0LL, std::min<long long>(picRows, height_)));
    // Each pixel is written once: the picture where it reaches, the back colour elsewhere.
    // This runs at the start of every render cycle, over the whole engine rectangle.
    for (int y = 0; y < copyH; ++y) {
        const Pixel* from = picture.pixels.data() + static_cast<std::size_t>(y) * picW;
        Pixel* to = row(y);
        std::copy(from, from + copyW, to);
        std::fill(to + copyW, to + width_, backColor_);
    }
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(copyH) * width_, pixels_.end(), backColor_);
}

void Surface::setPicture(Image picture) { picture_ = std::make_shared<const Image>(std::move(picture)); }

const Image& Surface::noPicture() {
    static const Image none;
    return none;
}

bool Surface::operator==(const Surface& other) const {
    // A shared or doubly null picture pointer matches without comparing images; otherwise the
    // pictures compare by value, a null one read as the empty noPicture().
    return width_ == other.width_ && height_ == other.height_ && backColor_ == other.backColor_ &&
           currentX_ == other.currentX_ && currentY_ == other.currentY_ &&
           (picture_ == other.picture_ || picture() == other.picture()) && pixels_ == other.pixels_;
}

void Surface::loadPicture(Image picture) {
    checkSurfaceSize(picture.width, picture.height);
    width_ = picture.width;
    height_ = picture.height;
    // The buffer must have the picture's size before clear() runs, since clear() fills it through
    // row().
    pixels_.assign(static_cast<std::size_t>(width_) * height_, backColor_);
    picture_ = std::make_shared<const Image>(std::move(picture));
    clear();
}

Image Surface::image() const {
    Image copy;
    copy.width = width_;
    copy.height = height_;
    copy.pixels = pixels_;
    return copy;
}

}  // namespace sparkwell
