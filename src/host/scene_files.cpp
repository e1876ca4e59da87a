/*
 * Finds the built-in assets and reads scene scripts and background pictures from disk. The assets
 * folder comes from the SPARKWELL_ASSETS environment variable when it is set and not empty, else
 * from the built-in default, and empty names fall back to the demo scene and picture.
 * loadSceneScript checks the file, reads it whole, parses it and reads its Background remark; each
 * failure becomes a SceneFileError beginning with the path.
 */
#include "host/scene_files.h"

#include "base/failure.h"
#include "script/script_parser.h"
#include "platform/imageio/image_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef SPARKWELL_ASSETS
#define SPARKWELL_ASSETS "assets"
#endif

namespace sparkwell {
namespace fs = std::filesystem;

std::string builtInAssetsFolder() {
    // An empty variable counts as unset.
    if (const char* folder = std::getenv("SPARKWELL_ASSETS"); folder != nullptr && *folder != '\0') return folder;
    return SPARKWELL_ASSETS;
}

std::string defaultSceneScriptPath() { return builtInAssetsFolder() + "/demo/snow.scene"; }

std::string defaultBackgroundPath() { return builtInAssetsFolder() + "/demo/background.png"; }

std::string backgroundPathOrDemo(const std::string& named) { return named.empty() ? defaultBackgroundPath() : named; }

LoadedScript loadSceneScript(const std::string& named) {
    const std::string path = named.empty() ? defaultSceneScriptPath() : named;
    std::error_code ec;
    // A status error reads as a missing file, since the status it leaves does not exist.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) throw SceneFileError(path + ": no such script file");
    // A pipe or a device would block the read or never end it.
    if (!fs::is_regular_file(status)) throw SceneFileError(path + ": is not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) throw SceneFileError(path + ": cannot read the script");
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (size > kMaxSceneScriptBytes) {
        throw SceneFileError(path + ": the script is " + std::to_string(size) + " bytes; the largest accepted is " +
                             std::to_string(kMaxSceneScriptBytes) + " bytes");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    // Exactly the measured size is read; a file that shrank since then fails the read.
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
        throw SceneFileError(path + ": cannot read the script");
    ParseResult parsed = parseScript(text);
    if (!parsed.ok()) {
        throw SceneFileError(path + ":" + std::to_string(parsed.error->line) + ":" +
                             std::to_string(parsed.error->column) + ": " + parsed.error->message);
    }
    std::optional<SceneBackground> background;
    try {
        // Rethrown with the path, since the remark's own message names only the line.
        background = sceneBackgroundOf(text);
    } catch (const SceneFileError& e) {
        throw SceneFileError(path + ": " + e.what());
    }
    const fs::path folder = fs::path(path).parent_path();
    // A bare file name has an empty parent, which becomes "." so that GetPath still has a folder.
    return LoadedScript{path, std::move(parsed.script), folder.empty() ? "." : folder.string(), std::move(text),
                        std::move(background)};
}

Image loadBackgroundPicture(const std::string& named) {
    const std::string path = backgroundPathOrDemo(named);
    std::error_code ec;
    // Checked first so that a missing picture gets its own message rather than the reader's.
    if (!fs::exists(path, ec)) throw SceneFileError(path + ": no such picture file");
    try {  // the reader refuses what is not a regular file without blocking on it
        return readPictureFile(path);
    } catch (const Failure& f) {
        throw SceneFileError(f.what());
    }
}

}  // namespace sparkwell
