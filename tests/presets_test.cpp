#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace sparkwell {
namespace {

const std::string kPresets = std::string(SPARKWELL_ASSETS) + "/presets";

// The presets the studio's gallery offers, each a scene script of its own.
const char* const kPresetNames[] = {"snow",       "rain",    "sparks_fountain", "fire",           "smoke",
                                    "fireflies",  "confetti", "magic_dust",     "bubbles",        "falling_leaves",
                                    "twinkling_stars", "ring_of_light"};

int pixelsDifferingFrom(const Surface& surface, const Image& background) {
    int differing = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.at(x, y) != background.at(x, y)) ++differing;
    return differing;
}

class PresetRuns : public ::testing::TestWithParam<const char*> {};

// Each preset runs on the demo picture as it stands: its pictures are beside it, no box comes
// up, and its very first frame already shows its particles (the pre-render cycles, or a start
// spread over the picture), as they still do a second later.
TEST_P(PresetRuns, RunsWithoutABoxAndDrawsFromTheFirstFrame) {
    const LoadedScript script = loadSceneScript(kPresets + "/" + GetParam() + ".scene");
    const Image background = readPictureFile(builtInAssetsFolder() + "/demo/background.png");
    SceneSession session(background, 1);
    // A frame is presented just before the component reports the cycle rendered.
    int firstFrame = -1;
    auto record = session.control.CyclesRendered;
    session.control.CyclesRendered = [&](std::int16_t cycle) {
        if (firstFrame < 0) firstFrame = pixelsDifferingFrom(session.host.surface(), background);
        record(cycle);
    };
    ScriptRunner runner(session.control, session.host, session.platform, script.assetsFolder);

    const std::optional<RuntimeError> error = runner.run(script.script);
    session.platform.advance(1000);

    ASSERT_FALSE(error.has_value()) << error->line << ": " << error->message;
    for (const RecordedMessage& m : session.platform.messages()) ADD_FAILURE() << m.title << ": " << m.text;
    EXPECT_GT(firstFrame, 200) << "the first presented frame shows (almost) no particles";
    EXPECT_GT(pixelsDifferingFrom(session.host.surface(), background), 200) << "no particles after a second";
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetRuns, ::testing::ValuesIn(kPresetNames),
                         [](const ::testing::TestParamInfo<const char*>& preset) { return std::string(preset.param); });

TEST(Presets, EveryPresetSceneIsOneOfTheRunOnes) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(kPresets))
        if (entry.path().extension() == ".scene") found.insert(entry.path().stem().string());
    EXPECT_EQ(found, std::set<std::string>(std::begin(kPresetNames), std::end(kPresetNames)));
}

}  // namespace
}  // namespace sparkwell
