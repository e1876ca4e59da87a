#pragma once
#include "export/frame_sink.h"
#include "export/output_file.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// The grid of a sprite sheet: frames left to right, then top to bottom.
struct SheetLayout {
    int columns = 0;
    int rows = 0;
    int width = 0;  // of the whole sheet
    int height = 0;
};

// The grid for count frames of frameWidth x frameHeight: at most the columns asked for, or
// else the columns that make the sheet nearest to square. None when the sheet would pass what
// one picture may be (kMaxPictureSide a side, maxPixels in all, kMaxPicturePixels unless told),
// the size at which this program and most tools can load it again.
std::optional<SheetLayout> sheetLayoutFor(std::int64_t count, int frameWidth, int frameHeight,
                                          std::optional<int> columns = std::nullopt,
                                          std::int64_t maxPixels = kMaxPicturePixels);

// --sheet FILE.png: every frame in a PNG grid, and beside it FILE.json with each frame's
// rectangle and duration in the frame-array layout that game engines and sprite tools import:
//   {"frames":[{"filename":"frame-00001.png","frame":{"x":0,"y":0,"w":64,"h":48},...,"duration":40},...],
//    "meta":{"image":"FILE.png","size":{"w":128,"h":96},...}}
// A run of more frames than one picture may hold is written in pages, FILE-1.png, FILE-2.png,
// ..., each as large as one picture may be (the last only as large as its frames need), and
// each frame of the table names its page ("page":"FILE-2.png"); meta lists the pages and their
// sizes, and meta.image names the first. So a sheet takes any run, and holds at most one page
// of frames in memory: a page is encoded as soon as the frames after it begin the next, and
// waits in a scratch file without a name. All the files are put in place at the end, or none.
class SpriteSheetFile final : public FrameSink {
public:
    SpriteSheetFile(std::string pngPath, std::uint64_t limitBytes = kDefaultOutputLimitBytes,
                    std::optional<int> columns = std::nullopt, std::int64_t pagePixels = kMaxPicturePixels);
    ~SpriteSheetFile() override;

    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override;

    // Where page n (from 1) of the sheet pngPath goes: sheet.png, 3: sheet-3.png.
    static std::string pagePath(const std::string& pngPath, int page);

private:
    struct Place {
        int page = 0;  // from 0
        int x = 0;
        int y = 0;
    };
    struct Page;

    [[noreturn]] void fail(const std::string& why) const;
    // The frames held, on a picture of layout, encoded as the page named path.
    void writePage(const SheetLayout& layout, const std::string& path);
    // The pages and the table put in place, or none of them.
    void commit(const std::string& table);

    std::string pngPath_;
    std::string tablePath_;
    std::uint64_t limitBytes_;
    std::optional<int> columns_;
    std::int64_t pagePixels_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::vector<Image> held_;                // frames not yet on a page
    std::vector<std::int64_t> shownFromMs_;  // every frame's
    std::vector<Place> places_;              // of the frames already on a page
    std::optional<SheetLayout> pageLayout_;  // of a full page, once the run needs pages
    std::vector<Page> pages_;
    // The pages' PNGs one after another until the end, in a file without a name: a run of many
    // pages holds one descriptor, and nothing of it is left behind however the process ends.
    int scratch_ = -1;
    std::uint64_t scratchBytes_ = 0;
};

}  // namespace sparkwell
