/*
 * Maps output paths to what they mean. It gives the --out format from a path's extension, compared
 * without regard to ASCII case, and the sheet table's path beside its picture. It also tells
 * whether a name has the frames folder's frame-NNNNN.png shape and whether a path names a PNG
 * picture. Each function looks only at the string it is given.
 */
#include "export/output_options.h"

#include "base/names.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace sparkwell {

std::optional<OutFormat> outFormatOf(const std::string& path) {
    // extension() keeps the dot and only the last one, so movie.tar.gif gives .gif; a name with no
    // dot gives an empty extension, which matches nothing.
    const std::string extension = std::filesystem::path(path).extension().string();
    if (equalsIgnoringAsciiCase(extension, ".gif")) return OutFormat::Gif;
    if (equalsIgnoringAsciiCase(extension, ".webp")) return OutFormat::Webp;
    if (equalsIgnoringAsciiCase(extension, ".mp4")) return OutFormat::Mp4;
    if (equalsIgnoringAsciiCase(extension, ".webm")) return OutFormat::Webm;
    if (equalsIgnoringAsciiCase(extension, ".html")) return OutFormat::Html;
    return std::nullopt;
}

std::string sheetTablePath(const std::string& sheetPath) {
    return std::filesystem::path(sheetPath).replace_extension(".json").string();
}

bool namesFrameFile(const std::string& name) {
    constexpr std::string_view kStart = "frame-", kEnd = ".png";
    // At least five digits must lie between the prefix and .png: frame-1.png (11 bytes, under 15)
    // is refused, while frame-123456.png passes because more digits are allowed.
    if (name.size() < kStart.size() + 5 + kEnd.size() || name.compare(0, kStart.size(), kStart) != 0 ||
        name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kStart.size()),
                       name.end() - static_cast<std::ptrdiff_t>(kEnd.size()),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool namesPngFile(const std::string& path) {
    return equalsIgnoringAsciiCase(std::filesystem::path(path).extension().string(), ".png");
}

}  // namespace sparkwell
