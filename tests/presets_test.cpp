#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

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

// --- steady over a minute ----------------------------------------------------------------------

// The scenes beside the built-in one in the demo folder, each shipped with the program too.
const char* const kDemoNames[] = {"snow", "sparks", "ring", "stars"};

struct ShippedScene {
    std::string folder;
    std::string name;
};

void PrintTo(const ShippedScene& scene, std::ostream* out) { *out << scene.folder << "/" << scene.name; }

std::vector<ShippedScene> shippedScenes() {
    std::vector<ShippedScene> scenes;
    for (const char* name : kPresetNames) scenes.push_back({"presets", name});
    for (const char* name : kDemoNames) scenes.push_back({"demo", name});
    return scenes;
}

constexpr int kSampledSeconds = 60;

// When, within the sampled minute, each living particle will die: its remaining life in
// cycles, capped at a minute's worth, as a share of that minute. Lives in step show as a
// bunch of equal shares; a running effect spreads them.
std::vector<double> remainingLifeShares(const EngineState& s) {
    const double minute = kSampledSeconds * 1000.0 / std::max<int>(1, s.MovementDelay);
    std::vector<double> shares;
    for (int i = 0; i <= s.ParticleUpperIndex; ++i) {
        const Particle& p = s.Particles[static_cast<std::size_t>(i)];
        if (!p.Dead) shares.push_back(std::min<double>(std::max<int>(p.Life, 0), minute) / minute);
    }
    std::sort(shares.begin(), shares.end());
    return shares;
}

// The largest gap between the two samples' cumulative distributions (0 alike, 1 apart).
double distributionGap(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) return 1.0;
    double gap = 0;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const double at = std::min(a[i], b[j]);
        while (i < a.size() && a[i] <= at) ++i;
        while (j < b.size() && b[j] <= at) ++j;
        gap = std::max(gap, std::abs(static_cast<double>(i) / static_cast<double>(a.size()) -
                                     static_cast<double>(j) / static_cast<double>(b.size())));
    }
    return gap;
}

struct MinuteOfScene {
    std::vector<int> pixels;             // particle pixels at the first frame, then every second
    std::vector<double> firstLives;      // remaining-life shares at the first frame
    std::vector<double> laterLives;      // the same, pooled over the samples from 10 s on
};

// One minute of the scene on a plain black picture, sampled at its first presented frame and
// then once a second.
MinuteOfScene sampleMinute(const ShippedScene& scene) {
    const LoadedScript script = loadSceneScript(std::string(SPARKWELL_ASSETS) + "/" + scene.folder + "/" + scene.name + ".scene");
    const Image plain{640, 480, std::vector<Pixel>(640 * 480, rgb(0, 0, 0))};
    SceneSession session(plain, 1);
    const EngineState& s = session.context.state();
    MinuteOfScene minute;
    bool shown = false;
    auto record = session.control.CyclesRendered;
    session.control.CyclesRendered = [&](std::int16_t cycle) {
        if (!shown) {
            minute.pixels.push_back(pixelsDifferingFrom(session.host.surface(), plain));
            minute.firstLives = remainingLifeShares(s);
            shown = true;
        }
        record(cycle);
    };
    ScriptRunner runner(session.control, session.host, session.platform, script.assetsFolder);
    const std::optional<RuntimeError> error = runner.run(script.script);
    if (error) ADD_FAILURE() << error->line << ": " << error->message;
    for (int ms = 0; !shown && ms < 5000; ++ms) session.platform.advance(1);
    if (!shown) {
        ADD_FAILURE() << "no frame presented in 5 s";
        return minute;
    }
    for (int second = 1; second <= kSampledSeconds; ++second) {
        session.platform.advance(1000);
        minute.pixels.push_back(pixelsDifferingFrom(session.host.surface(), plain));
        if (second >= 10) {
            const std::vector<double> lives = remainingLifeShares(s);
            minute.laterLives.insert(minute.laterLives.end(), lives.begin(), lives.end());
        }
    }
    std::sort(minute.laterLives.begin(), minute.laterLives.end());
    return minute;
}

class SteadyScenes : public ::testing::TestWithParam<ShippedScene> {};

// Over a minute, from its first frame, a scene keeps its look: the particles cover about as
// much of the picture at every second (never less than 0.6 of the most), and at the first frame
// their lives already run out at mixed moments, as later, not all together.
TEST_P(SteadyScenes, KeepsItsLookForAMinuteFromTheFirstFrame) {
    const MinuteOfScene minute = sampleMinute(GetParam());
    ASSERT_EQ(minute.pixels.size(), static_cast<std::size_t>(kSampledSeconds + 1));
    const auto [least, most] = std::minmax_element(minute.pixels.begin(), minute.pixels.end());
    std::string series;
    for (int count : minute.pixels) series += std::to_string(count) + " ";
    const double ratio = *most > 0 ? static_cast<double>(*least) / *most : 0.0;
    const double gap = distributionGap(minute.firstLives, minute.laterLives);
    EXPECT_GT(*most, 200) << "hardly any particles";
    EXPECT_GE(ratio, 0.6) << "particle pixels at the first frame and each second: " << series;
    EXPECT_LE(gap, 0.2) << "the lives at the first frame run out unlike those later";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SteadyScenes, ::testing::ValuesIn(shippedScenes()),
                         [](const ::testing::TestParamInfo<ShippedScene>& scene) {
                             return scene.param.folder + "_" + scene.param.name;
                         });

std::set<std::string> scenesIn(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".scene") found.insert(entry.path().stem().string());
    return found;
}

TEST(Presets, EveryPresetSceneIsOneOfTheRunOnes) {
    EXPECT_EQ(scenesIn(kPresets), std::set<std::string>(std::begin(kPresetNames), std::end(kPresetNames)));
}

TEST(Presets, EveryDemoSceneIsHeldSteady) {
    EXPECT_EQ(scenesIn(std::string(SPARKWELL_ASSETS) + "/demo"),
              std::set<std::string>(std::begin(kDemoNames), std::end(kDemoNames)));
}

}  // namespace
}  // namespace sparkwell
