#include "export/sprite_sheet.h"

#include "base/failure.h"
#include "base/json_writer.h"
#include "export/output_options.h"
#include "platform/imageio/image_files.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

namespace sparkwell {

namespace {

SheetLayout gridOf(std::int64_t count, int frameWidth, int frameHeight, std::int64_t columns) {
    const std::int64_t rows = (count + columns - 1) / columns;
    return SheetLayout{static_cast<int>(columns), static_cast<int>(rows), static_cast<int>(columns * frameWidth),
                       static_cast<int>(rows * frameHeight)};
}

bool fits(std::int64_t count, int frameWidth, int frameHeight, std::int64_t columns) {
    const std::int64_t rows = (count + columns - 1) / columns;
    const std::int64_t width = columns * frameWidth;
    const std::int64_t height = rows * frameHeight;
    return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

std::string sizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::optional<SheetLayout> sheetLayoutFor(std::int64_t count, int frameWidth, int frameHeight, std::optional<int> columns) {
    if (count <= 0 || frameWidth <= 0 || frameHeight <= 0) return std::nullopt;
    if (columns) {
        const std::int64_t c = std::min<std::int64_t>(*columns, count);
        if (c <= 0 || !fits(count, frameWidth, frameHeight, c)) return std::nullopt;
        return gridOf(count, frameWidth, frameHeight, c);
    }
    // Square when columns x frameWidth = rows x frameHeight, rows being count / columns; the
    // rounding of the last row moves the best a little, so the neighbours are weighed too.
    const double square = std::sqrt(static_cast<double>(count) * frameHeight / frameWidth);
    const auto centre = std::clamp<std::int64_t>(std::llround(square), 1, count);
    std::optional<SheetLayout> best;
    std::tuple<std::int64_t, std::int64_t, std::int64_t> bestScore;
    const auto weigh = [&](std::int64_t c) {
        if (c < 1 || c > count || !fits(count, frameWidth, frameHeight, c)) return;
        const SheetLayout grid = gridOf(count, frameWidth, frameHeight, c);
        // The smallest longer side, then the least empty space, then the fewest columns.
        const auto score = std::make_tuple(std::max<std::int64_t>(grid.width, grid.height),
                                           std::int64_t{grid.width} * grid.height, c);
        if (!best || score < bestScore) {
            best = grid;
            bestScore = score;
        }
    };
    for (std::int64_t c = centre - 2; c <= centre + 2; ++c) weigh(c);
    // Frames too tall for a square within the side limit: as wide as the limit allows.
    if (!best) weigh(std::min<std::int64_t>(count, kMaxPictureSide / frameWidth));
    return best;
}

SpriteSheetFile::SpriteSheetFile(std::string pngPath, std::uint64_t limitBytes, std::optional<int> columns)
    : pngPath_(std::move(pngPath)), tablePath_(sheetTablePath(pngPath_)), limitBytes_(limitBytes), columns_(columns) {}

void SpriteSheetFile::fail(const std::string& why) const { throw Failure("cannot write " + pngPath_ + ": " + why); }

void SpriteSheetFile::addFrame(const Image& image, std::int64_t atMs) {
    if (!frames_.empty() && (image.width != frames_.front().width || image.height != frames_.front().height))
        fail("the frames changed size from " + sizeText(frames_.front().width, frames_.front().height) + " to " +
             sizeText(image.width, image.height));
    // A frame replaced within the same millisecond is never seen.
    if (!shownFromMs_.empty() && shownFromMs_.back() == atMs) {
        frames_.back() = image;
        return;
    }
    const auto count = static_cast<std::int64_t>(frames_.size()) + 1;
    if (!sheetLayoutFor(count, image.width, image.height, columns_)) {
        fail(std::to_string(count) + " frames of " + sizeText(image.width, image.height) +
             (columns_ ? " in " + std::to_string(*columns_) + " columns" : std::string()) +
             " make a sheet larger than one picture may be (" + std::to_string(kMaxPictureSide) + " pixels a side, " +
             sizeText(4096, 4096) + " in all); a shorter run or smaller frames fit");
    }
    frames_.push_back(image);
    shownFromMs_.push_back(atMs);
}

void SpriteSheetFile::finish(std::int64_t endMs) {
    if (frames_.empty()) throw Failure("--sheet " + pngPath_ + ": no frame was presented, nothing to write");
    const int frameWidth = frames_.front().width;
    const int frameHeight = frames_.front().height;
    const auto count = static_cast<std::int64_t>(frames_.size());
    const std::optional<SheetLayout> layout = sheetLayoutFor(count, frameWidth, frameHeight, columns_);
    if (!layout) fail("the frames do not fit in one sheet");

    Image sheet{layout->width, layout->height,
                std::vector<Pixel>(static_cast<std::size_t>(layout->width) * static_cast<std::size_t>(layout->height), 0)};
    JsonWriter table;
    table.beginObject();
    table.key("frames");
    table.beginArray();
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const int left = static_cast<int>(i % static_cast<std::size_t>(layout->columns)) * frameWidth;
        const int top = static_cast<int>(i / static_cast<std::size_t>(layout->columns)) * frameHeight;
        for (int y = 0; y < frameHeight; ++y) {
            const auto from = frames_[i].pixels.begin() + static_cast<std::ptrdiff_t>(y) * frameWidth;
            std::copy(from, from + frameWidth,
                      sheet.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * layout->width + left);
        }
        frames_[i] = Image{};  // its pixels are in the sheet now
        const std::int64_t until = i + 1 < frames_.size() ? shownFromMs_[i + 1] : std::max(endMs, shownFromMs_[i] + 1);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05zu.png", i + 1);
        table.beginObject();
        table.key("filename");
        table.string(name);
        const auto rectangle = [&table](const char* key, int x, int y, int w, int h) {
            table.key(key);
            table.beginObject();
            table.key("x");
            table.integer(x);
            table.key("y");
            table.integer(y);
            table.key("w");
            table.integer(w);
            table.key("h");
            table.integer(h);
            table.endObject();
        };
        rectangle("frame", left, top, frameWidth, frameHeight);
        table.key("rotated");
        table.boolean(false);
        table.key("trimmed");
        table.boolean(false);
        rectangle("spriteSourceSize", 0, 0, frameWidth, frameHeight);
        table.key("sourceSize");
        table.beginObject();
        table.key("w");
        table.integer(frameWidth);
        table.key("h");
        table.integer(frameHeight);
        table.endObject();
        table.key("duration");
        table.integer(until - shownFromMs_[i]);
        table.endObject();
    }
    table.endArray();
    table.key("meta");
    table.beginObject();
    table.key("app");
    table.string("sparkwell");
    table.key("image");
    table.string(std::filesystem::path(pngPath_).filename().string());
    table.key("format");
    table.string("RGB888");
    table.key("size");
    table.beginObject();
    table.key("w");
    table.integer(layout->width);
    table.key("h");
    table.integer(layout->height);
    table.endObject();
    table.key("scale");
    table.string("1");
    table.endObject();
    table.endObject();
    frames_.clear();

    // Both files or neither: the table is committed last, and if it fails the sheet goes too.
    OutputFile png(pngPath_, limitBytes_);
    png.write(encodePng(sheet));
    OutputFile json(tablePath_, limitBytes_);
    json.write(table.text());
    png.commit();
    try {
        json.commit();
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(pngPath_, ec);
        throw;
    }
}

}  // namespace sparkwell
