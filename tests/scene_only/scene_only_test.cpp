// A program that only runs scenes: it links host/ and what lies below it, and none of the
// outputs' encoders. It runs the built-in demo scene and reads its state, as an embedder would.
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace sparkwell {
namespace {

TEST(SceneOnly, TheDemoSceneRunsAndTellsItsStateWithoutAnyOutput) {
    const LoadedScript scene = loadSceneScript("");
    SceneSession session(loadBackgroundPicture(""), 1);
    int frames = 0;
    session.host.onRedraw([&frames](const Rect&) { ++frames; });
    ScriptRunner runner(session.control, session.host, session.platform, scene.assetsFolder);
    ASSERT_FALSE(runner.run(scene.script).has_value());
    session.platform.advance(2000);
    EXPECT_EQ(frames, 50);  // a frame every 40 ms of the demo's timer
    const std::string state = session.stateJson();
    EXPECT_EQ(state.front(), '{');
    EXPECT_NE(state.find("\"HostDC\""), std::string::npos) << state.substr(0, 200);
}

}  // namespace
}  // namespace sparkwell
