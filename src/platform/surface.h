#pragma once
#include "platform/image.h"

#include <memory>
#include <span>

namespace sparkwell {

// Largest surface we allocate: either side at most kMaxSurfaceSide pixels and at most
// kMaxSurfacePixels in all (256 MB of pixels). Larger requests are a reported failure of the
// routine that asked, never an attempt to allocate.
inline constexpr int kMaxSurfaceSide = 32767;
inline constexpr long long kMaxSurfacePixels = 64LL * 1024 * 1024;

// The colour a cleared surface shows where its Picture does not reach.
inline constexpr Pixel kDefaultBackColor = 0x00F0F0F0;

// Throws Failure with a description naming the size when w x h cannot be a surface.
void checkSurfaceSize(long long width, long long height);

// A picture surface with a persistent image: what is drawn into it stays until it is cleared,
// and clearing shows its Picture again (at the top-left corner, back colour elsewhere).
class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel backColor = kDefaultBackColor);

    int width() const { return width_; }
    int height() const { return height_; }

    // New size; content is kept at the top-left, new area takes the back colour.
    void resize(int width, int height);
    // Fill with the back colour and draw the Picture at (0, 0).
    void clear();

    const Image& picture() const { return picture_ ? *picture_ : noPicture(); }
    void setPicture(Image picture);
    // A picture file loaded into the surface: it takes the picture's size and shows it.
    void loadPicture(Image picture);
    // A copy of the current image, assignable as another surface's Picture.
    Image image() const;

    void setDrawingPosition(int x, int y) { currentX_ = x; currentY_ = y; }
    int drawingX() const { return currentX_; }
    int drawingY() const { return currentY_; }
    // Our surfaces are always up to date; kept so the callers read as the drawing steps do.
    void refresh() {}

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }
    std::span<const Pixel> pixels() const { return pixels_; }
    std::span<Pixel> pixels() { return pixels_; }
    Pixel backColor() const { return backColor_; }

    // Same size, pixels, picture, back colour and drawing position.
    bool operator==(const Surface& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    Pixel backColor_ = kDefaultBackColor;
    std::vector<Pixel> pixels_;
    // Set once and only read: copies of the surface (snapshots of a run) share it.
    std::shared_ptr<const Image> picture_;
    static const Image& noPicture();
    int currentX_ = 0;
    int currentY_ = 0;
};

}  // namespace sparkwell
