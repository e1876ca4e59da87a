#pragma once
#include "export/frame_sink.h"
#include "export/output_file.h"

#include <cstdint>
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
// one picture may be (kMaxPictureSide a side, kMaxPicturePixels in all), the size at which this
// program and most tools can load it again.
std::optional<SheetLayout> sheetLayoutFor(std::int64_t count, int frameWidth, int frameHeight,
                                          std::optional<int> columns = std::nullopt);

// --sheet FILE.png: every frame in one PNG grid, and beside it FILE.json with each frame's
// rectangle and duration in the frame-array layout that game engines and sprite tools import:
//   {"frames":[{"filename":"frame-00001.png","frame":{"x":0,"y":0,"w":64,"h":48},...,"duration":40},...],
//    "meta":{"image":"FILE.png","size":{"w":128,"h":96},...}}
// The frames are kept until the end; one that would make the sheet too large stops the run.
class SpriteSheetFile final : public FrameSink {
public:
    SpriteSheetFile(std::string pngPath, std::uint64_t limitBytes = kDefaultOutputLimitBytes,
                    std::optional<int> columns = std::nullopt);

    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override;

private:
    [[noreturn]] void fail(const std::string& why) const;

    std::string pngPath_;
    std::string tablePath_;
    std::uint64_t limitBytes_;
    std::optional<int> columns_;
    std::vector<Image> frames_;
    std::vector<std::int64_t> shownFromMs_;
};

}  // namespace sparkwell
