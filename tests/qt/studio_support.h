#pragma once
// What the studio's suites share: the demo pictures, a scene whose engine rectangle is offset on
// the host, and a studio that answers its message boxes and records them.
#include "studio/studio_window.h"

#include <memory>
#include <string>
#include <vector>

namespace sparkwell::test {

inline const std::string kDemo = std::string(SPARKWELL_ASSETS) + "/demo";
inline const std::string kObject = "Component(\"Sparkwell\").Object.";

// A snow scene whose 300 x 200 engine rectangle stands at (100, 50), so that a place on the
// host and a place in the rectangle differ; 60 particles, the pictures named by their full
// paths. afterStart follows StartParticles.
inline std::string offsetSnowScene(const std::string& afterStart = "") {
    return kObject + "InitializeEngine BackgroundObject.hDC, BackgroundObject.hWnd, 300, 200, 100, 50, 150, -16, 60, 1, "
                     "0, 0, 0, 1, 1, 5, 0, 2, 0, 0, 0, 200, 150, 40, \"" +
           kDemo + "/snowflake.bmp\", 0, 0, 0, \"" + kDemo +
           "/snowflake_mask.bmp\", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0\r\n" + kObject + "StartParticles\r\n" + afterStart;
}

// A studio on the background picture running script (the demo when empty), not yet shown. Its
// message boxes are answered at once unless told otherwise, each recorded as "TITLE: TEXT".
inline std::unique_ptr<StudioWindow> makeStudio(const std::string& script, const std::string& background,
                                                std::vector<std::string>& messages, bool answerAtOnce = true) {
    StudioOptions options;
    options.script = script;
    options.background = background;
    auto studio = std::make_unique<StudioWindow>(options);
    studio->platform().setMessageBoxesAnswerAtOnce(answerAtOnce);
    studio->platform().onMessage([&messages](int, const std::string& title, const std::string& text) {
        messages.push_back(title + ": " + text);
    });
    return studio;
}

}  // namespace sparkwell::test
