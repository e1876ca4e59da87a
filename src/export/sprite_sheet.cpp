/*
 * Collects presented frames into a sprite sheet PNG with a JSON frame table. sheetLayoutFor picks
 * a grid within the side and pixel limits. SpriteSheetFile holds frames in memory until one more
 * would not fit; it then fixes that grid as the page layout and spools each full page, encoded, to
 * an unnamed scratch file. finish lays out the remaining frames and builds the table. commit then
 * copies every page to its final name and writes the table after them, so nothing reaches a final
 * path before finish.
 */
#include "export/sprite_sheet.h"

#include "base/failure.h"
#include "base/json_writer.h"
#include "export/output_options.h"
#include "platform/imageio/image_files.h"
#include "platform/platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace sparkwell {

namespace {

// rows rounds up: 10 frames in 4 columns give 3 rows, with the last row half empty.
SheetLayout gridOf(std::int64_t count, int frameWidth, int frameHeight, std::int64_t columns) {
    const std::int64_t rows = (count + columns - 1) / columns;
    return SheetLayout{static_cast<int>(columns), static_cast<int>(rows), static_cast<int>(columns * frameWidth),
                       static_cast<int>(rows * frameHeight)};
}

bool fits(std::int64_t count, int frameWidth, int frameHeight, std::int64_t columns, std::int64_t maxPixels) {
    const std::int64_t rows = (count + columns - 1) / columns;
    const std::int64_t width = columns * frameWidth;
    const std::int64_t height = rows * frameHeight;
    return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= maxPixels;
}

std::string sizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::optional<SheetLayout> sheetLayoutFor(std::int64_t count, int frameWidth, int frameHeight, std::optional<int> columns,
                                          std::int64_t maxPixels) {
    if (count <= 0 || frameWidth <= 0 || frameHeight <= 0) return std::nullopt;
    if (columns) {
        // A column count above count is cut to count, so 3 frames asked for in 10 columns make one
        // row of 3; zero or negative columns give no layout.
        const std::int64_t c = std::min<std::int64_t>(*columns, count);
        if (c <= 0 || !fits(count, frameWidth, frameHeight, c, maxPixels)) return std::nullopt;
        return gridOf(count, frameWidth, frameHeight, c);
    }
    // Square when columns x frameWidth = rows x frameHeight, rows being count / columns; the
    // rounding of the last row moves the best a little, so the neighbours are weighed too.
    const double square = std::sqrt(static_cast<double>(count) * frameHeight / frameWidth);
    const auto centre = std::clamp<std::int64_t>(std::llround(square), 1, count);
    std::optional<SheetLayout> best;
    std::tuple<std::int64_t, std::int64_t, std::int64_t> bestScore;
    const auto weigh = [&](std::int64_t c) {
        if (c < 1 || c > count || !fits(count, frameWidth, frameHeight, c, maxPixels)) return;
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

struct SpriteSheetFile::Page {
    std::string path;
    std::string name;  // the file's, as the table names it
    int width = 0;
    int height = 0;
    // A single-page sheet keeps its bytes in png; every page of a paged sheet keeps only its
    // offset and length into the scratch file.
    std::string png;              // the one page of a sheet that needs no more
    std::uint64_t offset = 0;     // or where its bytes are in the scratch file
    std::uint64_t length = 0;
};

SpriteSheetFile::SpriteSheetFile(std::string pngPath, std::uint64_t limitBytes, std::optional<int> columns,
                                 std::int64_t pagePixels)
    : pngPath_(std::move(pngPath)),
      tablePath_(sheetTablePath(pngPath_)),
      limitBytes_(limitBytes),
      columns_(columns),
      pagePixels_(pagePixels) {}

SpriteSheetFile::~SpriteSheetFile() {
    if (scratch_ >= 0) ::close(scratch_);
}

std::string SpriteSheetFile::pagePath(const std::string& pngPath, int page) {
    const std::filesystem::path path(pngPath);
    // sheet.png becomes sheet-1.png, sheet-2.png and so on, in the same folder.
    std::filesystem::path named = path.parent_path() / (path.stem().string() + "-" + std::to_string(page));
    named += path.extension();
    return named.string();
}

void SpriteSheetFile::fail(const std::string& why) const { throw Failure("cannot write " + pngPath_ + ": " + why); }

void SpriteSheetFile::writePage(const SheetLayout& layout, const std::string& path) {
    const int frameWidth = frameWidth_;
    const int frameHeight = frameHeight_;
    // The picture is zero-filled, so the empty cells of a page's last row stay black.
    Image sheet{layout.width, layout.height,
                std::vector<Pixel>(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height), 0)};
    const int page = static_cast<int>(pages_.size());
    for (std::size_t i = 0; i < held_.size(); ++i) {
        // Frames fill the grid row by row: with 3 columns, frame index 3 sits at left 0 and top
        // frameHeight.
        const int left = static_cast<int>(i % static_cast<std::size_t>(layout.columns)) * frameWidth;
        const int top = static_cast<int>(i / static_cast<std::size_t>(layout.columns)) * frameHeight;
        for (int y = 0; y < frameHeight; ++y) {
            const auto from = held_[i].pixels.begin() + static_cast<std::ptrdiff_t>(y) * frameWidth;
            std::copy(from, from + frameWidth,
                      sheet.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * layout.width + left);
        }
        // places_ grows in the same order as shownFromMs_, so index i in both vectors is the same
        // frame.
        places_.push_back(Place{page, left, top});
    }
    held_.clear();
    Page written{path, std::filesystem::path(path).filename().string(), layout.width, layout.height, encodePng(sheet)};
    sheet = Image{};
    // Each page is held to the output limit on its own before it is spooled; the OutputFile in
    // commit checks the same limit again.
    if (written.png.size() > limitBytes_)
        throw Failure("cannot write " + path + ": it would grow past " + std::to_string(limitBytes_ >> 20) +
                      " MB (--max-output-mb raises the limit)");
    if (pageLayout_) {
        // One of several pages: it waits in the scratch file, not in memory.
        if (scratch_ < 0 && (scratch_ = openUnnamedScratch(pngPath_)) < 0)
            fail(std::string("no scratch file for the sheet's pages: ") + std::strerror(errno));
        written.offset = scratchBytes_;
        written.length = written.png.size();
        // pwrite goes to an explicit offset, is retried on EINTR and resumes after a short write;
        // a write of zero bytes is treated as a full scratch file.
        for (std::size_t done = 0; done < written.png.size();) {
            const ssize_t wrote = ::pwrite(scratch_, written.png.data() + done, written.png.size() - done,
                                           static_cast<off_t>(scratchBytes_ + done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) fail(wrote < 0 ? std::strerror(errno) : "the scratch file takes no more");
            done += static_cast<std::size_t>(wrote);
        }
        scratchBytes_ += written.length;
        // shrink_to_fit returns the memory, so only the scratch file holds the page.
        written.png.clear();
        written.png.shrink_to_fit();
    }
    pages_.push_back(std::move(written));
}

void SpriteSheetFile::commit(const std::string& table) {
    // The table is put in place last; if anything fails, the pages already in place go again.
    std::size_t committed = 0;
    // Only pages whose OutputFile committed are counted; the page that failed partway is left to
    // its own OutputFile, which removes its temporary.
    const auto removeCommitted = [&] {
        for (std::size_t i = 0; i < committed; ++i) {
            std::error_code ec;
            std::filesystem::remove(pages_[i].path, ec);
        }
    };
    try {
        std::string bytes;
        for (; committed < pages_.size(); ++committed) {
            const Page& page = pages_[committed];
            OutputFile file(page.path, limitBytes_);
            if (scratch_ < 0) {
                file.write(page.png);
            } else {
                bytes.resize(page.length);
                for (std::size_t done = 0; done < bytes.size();) {
                    const ssize_t got = ::pread(scratch_, bytes.data() + done, bytes.size() - done,
                                                static_cast<off_t>(page.offset + done));
                    if (got < 0 && errno == EINTR) continue;
                    if (got <= 0) fail(got < 0 ? std::strerror(errno) : "the scratch file ended early");
                    done += static_cast<std::size_t>(got);
                }
                file.write(bytes);
            }
            file.commit();
        }
        writeWholeFile(tablePath_, table, limitBytes_);
    } catch (...) {
        removeCommitted();
        throw;
    }
}

void SpriteSheetFile::addFrame(const Image& image, std::int64_t atMs) {
    if (shownFromMs_.empty()) {
        frameWidth_ = image.width;
        frameHeight_ = image.height;
    } else if (image.width != frameWidth_ || image.height != frameHeight_) {
        fail("the frames changed size from " + sizeText(frameWidth_, frameHeight_) + " to " +
             sizeText(image.width, image.height));
    }
    // A frame replaced within the same millisecond is never seen. It is still held: a page is
    // written only once a later frame comes.
    if (!shownFromMs_.empty() && shownFromMs_.back() == atMs) {
        held_.back() = image;
        return;
    }
    // count includes this frame, the number of cells placing it would need.
    const auto count = static_cast<std::int64_t>(held_.size()) + 1;
    if (pageLayout_) {
        // When the current page is full, it is written out first and this frame starts the next
        // page, numbered after those already written.
        if (count > std::int64_t{pageLayout_->columns} * pageLayout_->rows)
            writePage(*pageLayout_, pagePath(pngPath_, static_cast<int>(pages_.size()) + 1));
    } else if (!sheetLayoutFor(count, image.width, image.height, columns_, pagePixels_)) {
        // More than one picture holds: the frames so far make the first page, and every page
        // after it is laid out as that one.
        if (held_.empty())
            fail("one frame of " + sizeText(image.width, image.height) + " is larger than a sheet may be (" +
                 std::to_string(kMaxPictureSide) + " pixels a side, " + std::to_string(pagePixels_) + " in all)");
        // The held frames fit one sheet when the last of them was added, so this layout exists; it
        // becomes page 1 and the grid of every later page.
        pageLayout_ = sheetLayoutFor(count - 1, image.width, image.height, columns_, pagePixels_);
        writePage(*pageLayout_, pagePath(pngPath_, 1));
    }
    held_.push_back(image);
    shownFromMs_.push_back(atMs);
}

void SpriteSheetFile::finish(std::int64_t endMs) {
    if (shownFromMs_.empty()) throw Failure("--sheet " + pngPath_ + ": no frame was presented, nothing to write");
    const int frameWidth = frameWidth_;
    const int frameHeight = frameHeight_;
    const bool paged = pageLayout_.has_value();
    // rest is at least one, because every frame is pushed after any page it triggered was written.
    const auto rest = static_cast<std::int64_t>(held_.size());
    // The last page as wide as a full one, unless it holds fewer frames than that, and only as
    // tall as its frames need.
    const std::optional<SheetLayout> layout =
        paged ? sheetLayoutFor(rest, frameWidth, frameHeight, pageLayout_->columns, pagePixels_)
              : sheetLayoutFor(rest, frameWidth, frameHeight, columns_, pagePixels_);
    // In a paged sheet the last page keeps the page grid's column count, cut to its frame count: 5
    // leftover frames on a 4-column grid make a 4 x 2 page.
    if (!layout) fail("the frames do not fit in one sheet");
    writePage(*layout, paged ? pagePath(pngPath_, static_cast<int>(pages_.size()) + 1) : pngPath_);

    JsonWriter table;
    table.beginObject();
    table.key("frames");
    table.beginArray();
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const Place& place = places_[i];
        // A frame lasts until the next one is shown; the last lasts until endMs but at least 1 ms,
        // so a frame shown at 900 with endMs 900 gets a duration of 1.
        const std::int64_t until = i + 1 < shownFromMs_.size() ? shownFromMs_[i + 1] : std::max(endMs, shownFromMs_[i] + 1);
        char name[32];
        // Entries are numbered from 1 in the frames folder's naming, frame-00001.png and on.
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
        rectangle("frame", place.x, place.y, frameWidth, frameHeight);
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
        if (paged) {
            table.key("page");
            table.string(pages_[static_cast<std::size_t>(place.page)].name);
        }
        table.endObject();
    }
    table.endArray();
    const auto size = [&table](int w, int h) {
        table.key("size");
        table.beginObject();
        table.key("w");
        table.integer(w);
        table.key("h");
        table.integer(h);
        table.endObject();
    };
    table.key("meta");
    table.beginObject();
    table.key("app");
    table.string("sparkwell");
    table.key("image");
    // meta.image and size describe the first page, which is the only page when the sheet is not
    // paged.
    table.string(pages_.front().name);
    table.key("format");
    table.string("RGB888");
    size(pages_.front().width, pages_.front().height);
    table.key("scale");
    table.string("1");
    if (paged) {
        table.key("pages");
        table.beginArray();
        for (const Page& page : pages_) {
            table.beginObject();
            table.key("image");
            table.string(page.name);
            size(page.width, page.height);
            table.endObject();
        }
        table.endArray();
    }
    table.endObject();
    table.endObject();

    // The pages are cleared only after commit succeeds; the scratch descriptor stays open until
    // the destructor runs.
    commit(table.text());
    pages_.clear();
}

}  // namespace sparkwell
