#pragma once
#include "export/output_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// What a run writes and how its recording is timed, as the command line and the studio's
// export ask for it.
struct OutputOptions {
    std::optional<std::string> framesFolder;
    bool overwriteFrames = false;  // --overwrite: frames of an earlier run in framesFolder go
    std::optional<std::string> gifPath;
    std::vector<std::string> outPaths;  // --out, each in the format its extension names
    std::optional<int> webpQuality;     // lossy WebP of this quality; lossless without it
    std::optional<std::string> sheetPath;
    std::optional<int> sheetColumns;
    std::optional<std::string> statePath;
    std::uint64_t outputLimitBytes = kDefaultOutputLimitBytes;
    // --from: frames before this virtual moment are a warm-up the outputs never see.
    std::optional<std::int64_t> fromMs;
    // --loop: this much time is rendered past the end and cross-faded into the first frames.
    std::optional<std::int64_t> loopMs;
};

// The formats --out writes, told by the file's extension.
enum class OutFormat { Gif, Webp, Mp4, Webm, Html };
// The format of path's extension, whatever its case; none for any other extension.
std::optional<OutFormat> outFormatOf(const std::string& path);
// Where the sprite sheet's frame table goes: beside the picture, with the extension .json.
std::string sheetTablePath(const std::string& sheetPath);
// name is one the frames folder writes: frame-00001.png and on.
bool namesFrameFile(const std::string& name);
// A sheet or contact sheet is a PNG picture: path's extension is .png, whatever its case.
bool namesPngFile(const std::string& path);

}  // namespace sparkwell
