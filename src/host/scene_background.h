#pragma once
#include "platform/image.h"

#include <optional>
#include <string>

namespace sparkwell {

// The picture a scene was made on, as its file remembers it in a remark of its own, so that
// the scene runs on it again without being told (a host ignores the remark):
//   ' Background: sky.png, 1024 x 300     a picture, its path relative to the scene's folder
//                                          (or absolute), and its size when it was saved
//   ' Background: 1024 x 300              a plain black picture of that size
// A scene without the remark runs on the built-in picture, as it always has.
struct SceneBackground {
    std::string picturePath;  // as the remark gives it; empty for a plain picture
    int width = 0;
    int height = 0;
};

// The first Background remark of a scene's text, or nothing when it has none. A remark that
// does not read (no size, a size out of range) throws SceneFileError naming the line.
std::optional<SceneBackground> sceneBackgroundOf(const std::string& sceneText);

// The remark for a picture at picturePath (absolute) of width x height, written for a scene
// saved at scenePath: the picture's path relative to the scene's folder where it lies in or
// near it, else absolute. Nothing for a path a remark cannot hold (a line break in it).
std::optional<std::string> sceneBackgroundRemark(const std::string& picturePath, int width, int height,
                                                 const std::string& scenePath);

// The picture the remark names, for the scene at scenePath: a relative path is taken from the
// scene's folder. Throws SceneFileError naming the scene when the picture cannot be read; a
// picture whose size changed since is used as it is, and sizeNote says so.
Image loadSceneBackground(const SceneBackground& background, const std::string& scenePath, std::string* sizeNote);

// The remark's picture as a path to open: relative ones from the scene's folder.
std::string sceneBackgroundPath(const SceneBackground& background, const std::string& scenePath);

}  // namespace sparkwell
