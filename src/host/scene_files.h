#pragma once
#include "host/scene_background.h"
#include "script/script_ast.h"
#include "platform/image.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace sparkwell {

// A scene file that cannot be used: one line naming the file and what is wrong with it.
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the shipped scenes and pictures are (the demo scene is demo/snow.scene below it).
std::string builtInAssetsFolder();
// The built-in demo scene and its background picture, used when none is named.
std::string defaultSceneScriptPath();
std::string defaultBackgroundPath();
// The background picture an option names, or the built-in one for an empty name.
std::string backgroundPathOrDemo(const std::string& named);

// A scene script read and parsed, with its text and the folder its GetPath(n) gives: the
// script's own.
struct LoadedScript {
    std::string path;
    Script script;
    std::string assetsFolder;
    std::string text;
    // The picture the scene was saved on, when its file remembers one.
    std::optional<SceneBackground> background;
};

// The largest scene script loadSceneScript accepts. A generated routine is about 2 KB; reading
// a script takes 40 to 200 times its size in memory (the tokens and the tree).
inline constexpr std::uintmax_t kMaxSceneScriptBytes = 1024 * 1024;

// An empty path reads the built-in demo's. Both throw SceneFileError: no such file,
// unreadable, a script beyond kMaxSceneScriptBytes, a syntax error (FILE:LINE:COLUMN: message)
// or a picture that does not decode.
LoadedScript loadSceneScript(const std::string& path);
Image loadBackgroundPicture(const std::string& path);

}  // namespace sparkwell
