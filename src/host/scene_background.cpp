/*
 * Reads and writes the Background remark of a scene file and turns it into an image.
 * sceneBackgroundOf scans the text line by line for the first remark whose body starts, in any
 * case, with "background:", and reads an optional picture path and a size after its last comma.
 * sceneBackgroundRemark writes such a line, naming the picture relative to the scene's folder when
 * it lies at most two levels up. sceneBackgroundPath resolves a relative path against that folder,
 * and loadSceneBackground either builds a black image of the size or loads the picture.
 */
#include "host/scene_background.h"

#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;
namespace {

// Lower case, since the remark's head is lowered before the comparison.
constexpr std::string_view kRemark = "background:";
// How far up from the scene's folder a picture may lie and still be named relative to it: a
// project's scenes and pictures side by side, moved as one.
constexpr int kMostLevelsUp = 2;

// Strips spaces and tabs at both ends and a carriage return at the end, so CRLF lines read like LF
// ones; an all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// "W x H" with sides from 1 to the largest picture side.
bool readSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const std::string w = trimmed(std::string_view(text).substr(0, x));
    const std::string h = trimmed(std::string_view(text).substr(x + 1));
    const auto whole = [](const std::string& s, int& out) {
        // At most five digits keeps stoi from overflowing int before the range test.
        if (s.empty() || s.size() > 5 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        out = std::stoi(s);
        return out >= 1 && out <= kMaxPictureSide;
    };
    return whole(w, width) && whole(h, height);
}

}  // namespace

std::optional<SceneBackground> sceneBackgroundOf(const std::string& sceneText) {
    std::size_t lineNumber = 0;
    for (std::size_t from = 0; from < sceneText.size();) {
        // The last line may lack a newline: find then gives npos and min cuts it to the text's
        // end.
        const std::size_t end = std::min(sceneText.find('\n', from), sceneText.size());
        const std::string_view line = std::string_view(sceneText).substr(from, end - from);
        from = end + 1;
        ++lineNumber;
        const std::string text = trimmed(line);
        // Only remark lines, whose first character after trimming is an apostrophe, can hold the
        // Background remark.
        if (text.empty() || text[0] != '\'') continue;
        // Spaces between the apostrophe and the word are allowed: "'   Background: 640 x 480".
        const std::string body = trimmed(std::string_view(text).substr(1));
        if (body.size() < kRemark.size()) continue;
        std::string head = body.substr(0, kRemark.size());
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        if (head != kRemark) continue;
        const std::string value = trimmed(std::string_view(body).substr(kRemark.size()));
        SceneBackground background;
        // The size follows the last comma, so a path with commas stays whole: "my, sky.png, 1024 x
        // 300" gives the path "my, sky.png" and the size "1024 x 300".
        const auto comma = value.rfind(',');
        const std::string size = comma == std::string::npos ? value : trimmed(std::string_view(value).substr(comma + 1));
        if (comma != std::string::npos) background.picturePath = trimmed(std::string_view(value).substr(0, comma));
        // The area is computed in long long, since two five-digit sides can multiply past the int
        // range.
        if (!readSize(size, background.width, background.height) ||
            static_cast<long long>(background.width) * background.height > kMaxPicturePixels)
            throw SceneFileError("line " + std::to_string(lineNumber) +
                                 ": the Background remark needs [PICTURE, ]W x H with a picture of at most " +
                                 std::to_string(kMaxPicturePixels) + " pixels, not '" + value.substr(0, 80) + "'");
        // The first Background remark decides: a later one is never read, and a bad first one
        // throws even when a later one is good.
        return background;
    }
    return std::nullopt;
}

std::optional<std::string> sceneBackgroundRemark(const std::string& picturePath, int width, int height,
                                                 const std::string& scenePath) {
    // A line break would end the remark's line and leave the rest as script.
    if (picturePath.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (picturePath.empty()) return "' Background: " + size;
    std::error_code ec;
    const fs::path picture = fs::weakly_canonical(fs::absolute(picturePath, ec), ec);
    const fs::path folder = fs::weakly_canonical(fs::absolute(scenePath, ec).parent_path(), ec);
    std::string named = picture.string();
    const fs::path relative = picture.lexically_relative(folder);
    int levelsUp = 0;
    // Each ".." is one level up: a picture at /p/img/sky.png for a scene in /p/scenes gives
    // "../img/sky.png", one level, written relative; three levels up, or an empty relative path,
    // keeps the absolute name.
    for (const fs::path& part : relative) levelsUp += part == ".." ? 1 : 0;
    if (!relative.empty() && levelsUp <= kMostLevelsUp) named = relative.generic_string();
    return "' Background: " + named + ", " + size;
}

std::string sceneBackgroundPath(const SceneBackground& background, const std::string& scenePath) {
    const fs::path picture(background.picturePath);
    // A scene at "demo/a.scene" naming "sky.png" opens "demo/sky.png".
    if (picture.is_absolute()) return picture.string();
    return (fs::path(scenePath).parent_path() / picture).string();
}

Image loadSceneBackground(const SceneBackground& background, const std::string& scenePath, std::string* sizeNote) {
    // A plain picture is width times height black pixels, counted in size_t.
    if (background.picturePath.empty()) {
        return Image{background.width, background.height,
                     std::vector<Pixel>(static_cast<std::size_t>(background.width) * background.height, 0)};
    }
    const std::string path = sceneBackgroundPath(background, scenePath);
    Image picture;
    try {
        picture = loadBackgroundPicture(path);
    } catch (const SceneFileError& e) {
        // Rethrown with the scene's path and the remark's name, so the message says which scene
        // asked for the picture.
        throw SceneFileError(scenePath + ": its Background remark names " + background.picturePath + ": " + e.what());
    }
    // A changed size is reported, not refused; the picture is used at its present size.
    if (sizeNote != nullptr && (picture.width != background.width || picture.height != background.height)) {
        *sizeNote = scenePath + ": the background " + background.picturePath + " is " + std::to_string(picture.width) +
                    " x " + std::to_string(picture.height) + " now; the scene was saved on " +
                    std::to_string(background.width) + " x " + std::to_string(background.height);
    }
    return picture;
}

}  // namespace sparkwell
