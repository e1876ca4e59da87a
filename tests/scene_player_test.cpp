#include "host/scene_files.h"
#include "host/scene_player.h"
#include "host/scene_session.h"
#include "script/script_parser.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"
#include "windows/designer/frm_debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Script parsed(const std::string& text) {
    ParseResult result = parseScript(text);
    EXPECT_TRUE(result.ok());
    return std::move(result.script);
}

std::string demoFolder() { return builtInAssetsFolder() + "/demo"; }
Image demoBackground() { return readPictureFile(demoFolder() + "/background.png"); }

// What a run leaves at one moment: the picture the host shows and the whole state.
struct Moment {
    std::vector<Pixel> picture;
    std::string state;
};

Moment momentOf(SceneSession& session) {
    const auto pixels = session.host.surface().pixels();
    return {std::vector<Pixel>(pixels.begin(), pixels.end()), session.stateJson()};
}

// The reference: a fresh session and the script as a straight run takes it, stopping at t: the
// statements due by t, their Waits, and the time after them.
Moment straightRun(const ScenePlayer::Scene& scene, std::int64_t t) {
    SceneSession session(scene.background, scene.seed);
    test::runStraightTo(session, scene.script, scene.assetsFolder, t);
    return momentOf(session);
}

// Says where two moments part, not the whole of them.
void expectSameMoment(const Moment& got, const Moment& want, const std::string& what) {
    EXPECT_TRUE(got.picture == want.picture) << what << ": the picture differs";
    if (got.state == want.state) return;
    std::size_t at = 0;
    while (at < got.state.size() && at < want.state.size() && got.state[at] == want.state[at]) ++at;
    const std::size_t from = at > 80 ? at - 80 : 0;
    ADD_FAILURE() << what << ": the state differs at byte " << at << "\n got: ..." << got.state.substr(from, 160)
                  << "\nwant: ..." << want.state.substr(from, 160);
}

struct SceneCase {
    const char* folder;
    const char* file;
    std::uint64_t seed;
};

class SeekingAScene : public testing::TestWithParam<SceneCase> {};

// Back and forth in any order, across snapshots and between them: every moment is the one a
// straight run to it gives, byte for byte.
TEST_P(SeekingAScene, ReachesEveryMomentAsAStraightRunDoes) {
    const SceneCase c = GetParam();
    const std::string folder = builtInAssetsFolder() + "/" + c.folder;
    ScenePlayer::Scene scene{demoBackground(), parsed(readText(folder + "/" + c.file)), folder, c.seed};
    ScenePlayer player(scene);
    for (const std::int64_t t : {2730, 610, 4000, 1500, 0, 3990, 1200, 1201, 2730}) {
        player.seek(t);
        ASSERT_EQ(player.now(), t);
        expectSameMoment(momentOf(player.session()), straightRun(scene, t),
                         std::string(c.file) + " seed " + std::to_string(c.seed) + " at " + std::to_string(t));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SeekingAScene,
                         testing::Values(SceneCase{"demo", "snow.scene", 1}, SceneCase{"demo", "sparks.scene", 7},
                                         SceneCase{"demo", "ring.scene", 3}, SceneCase{"presets", "fire.scene", 1},
                                         SceneCase{"presets", "smoke.scene", 42}),
                         [](const testing::TestParamInfo<SceneCase>& param) {
                             std::string name = param.param.file;
                             return name.substr(0, name.find('.')) + "_seed" + std::to_string(param.param.seed);
                         });

// A script with Waits and writes between them: a moment inside a Wait, at its end and after
// the writes.
TEST(ScenePlayer, SeeksIntoAScriptThatLetsTimePass) {
    const std::string text = readText(demoFolder() + "/snow.scene") +
                             "\nWait 700\nComponent(\"Sparkwell\").Object.WindPower = 6\n"
                             "Wait 0\nComponent(\"Sparkwell\").Object.ParticleSpeed = 3\n"
                             "Wait 1300\nComponent(\"Sparkwell\").Object.WindPower = -4\n";
    ScenePlayer::Scene scene{demoBackground(), parsed(text), demoFolder(), 5};
    ScenePlayer player(scene);
    EXPECT_EQ(player.now(), 0);
    for (const std::int64_t t : {2500, 700, 350, 2000, 1999, 2001, 699}) {
        player.seek(t);
        expectSameMoment(momentOf(player.session()), straightRun(scene, t), "at " + std::to_string(t));
    }
}

// A snapshot taken mid-run, restored into the same session and run on, gives what the run
// that never stopped gave.
TEST(SessionSnapshot, RestoredAndRunOnEqualsTheRunThatNeverStopped) {
    const Script script = parsed(readText(demoFolder() + "/sparks.scene"));
    SceneSession session(demoBackground(), 9);
    ScriptRunner runner(session.control, session.host, session.platform, demoFolder());
    ASSERT_FALSE(runner.run(script).has_value());
    session.platform.advance(1234);
    const SessionSnapshot snapshot = takeSnapshot(session);
    session.platform.advance(1766);
    const Moment unbroken = momentOf(session);
    // Something changes the run in between; the restore takes it back.
    session.control.SetProperty("WindPower", Value::int16(9));
    session.platform.advance(500);
    ASSERT_TRUE(restoreSnapshot(session, snapshot));
    EXPECT_EQ(session.platform.now(), 1234);
    session.platform.advance(1766);
    expectSameMoment(momentOf(session), unbroken, "after the restore");
}

// The windows come and go with the moment: a Designer opened after the snapshot is gone after
// the restore, and one shown before it is shown again with its log.
TEST(SessionSnapshot, PutsTheToolWindowsBackAsTheyWere) {
    const Script script = parsed(readText(demoFolder() + "/snow.scene"));
    SceneSession session(demoBackground(), 1);
    ScriptRunner runner(session.control, session.host, session.platform, demoFolder());
    ASSERT_FALSE(runner.run(script).has_value());
    session.platform.advance(300);
    const bool designerBefore = session.windows.hasDesigner();
    const bool fileSelectorBefore = session.windows.hasFileSelector();
    const std::string logBefore = session.context.eventLog();
    const SessionSnapshot snapshot = takeSnapshot(session);
    session.control.OpenDesignModule();
    session.windows.fileSelector();
    session.platform.advance(400);
    ASSERT_TRUE(restoreSnapshot(session, snapshot));
    EXPECT_EQ(session.windows.hasDesigner(), designerBefore);
    EXPECT_EQ(session.windows.hasFileSelector(), fileSelectorBefore);
    EXPECT_EQ(session.context.eventLog(), logBefore);
    if (session.windows.hasDesigner()) {
        EXPECT_FALSE(session.windows.designer().window().visible());
    }
}

// A budget far below what a run's snapshots need: the store keeps within it, keeps the start,
// and every moment is still exact.
TEST(SnapshotStore, KeepsWithinItsBudgetAndStaysExact) {
    ScenePlayer::Scene scene{demoBackground(), parsed(readText(demoFolder() + "/sparks.scene")), demoFolder(), 2};
    const std::size_t oneSnapshot = [&] {
        ScenePlayer unbounded(scene);
        unbounded.seek(1000);
        return unbounded.snapshots().latest()->session.bytes();
    }();
    ScenePlayer player(scene, 3 * oneSnapshot);
    player.setSnapshotIntervalMs(100);
    player.seek(5000);
    EXPECT_LE(player.snapshots().bytes(), 3 * oneSnapshot);
    EXPECT_GE(player.snapshots().size(), 2u);
    EXPECT_NE(player.snapshots().latestAtOrBefore(0), nullptr) << "the start is kept";
    for (const std::int64_t t : {4321, 77, 2500}) {
        player.seek(t);
        expectSameMoment(momentOf(player.session()), straightRun(scene, t), "at " + std::to_string(t));
    }
}

// Dense where the author looks: with the playhead at the end, more snapshots stand in its last
// second than in any other second far from it.
TEST(SnapshotStore, KeepsSnapshotsDenseNearThePlayhead) {
    ScenePlayer::Scene scene{demoBackground(), parsed(readText(demoFolder() + "/snow.scene")), demoFolder(), 1};
    const std::size_t oneSnapshot = [&] {
        ScenePlayer unbounded(scene);
        unbounded.seek(1000);
        return unbounded.snapshots().latest()->session.bytes();
    }();
    ScenePlayer player(scene, 12 * oneSnapshot);
    player.setSnapshotIntervalMs(100);
    player.seek(10000);
    const auto times = player.snapshots().times();
    auto inSecond = [&](std::int64_t from) {
        return std::count_if(times.begin(), times.end(), [&](std::int64_t t) { return t > from && t <= from + 1000; });
    };
    EXPECT_GT(inSecond(9000), inSecond(4000));
    EXPECT_GT(inSecond(9000), inSecond(1000));
    const auto ranges = player.snapshots().cachedRanges(100);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().first, 0);
}

// An edit at a moment is a timed line: the scene with it reaches every moment as a straight
// run of the edited script does, and the snapshots before the edit stay.
TEST(ScenePlayer, AnEditAtAMomentKeepsTheSnapshotsBeforeIt) {
    const std::string base = readText(demoFolder() + "/snow.scene");
    ScenePlayer::Scene scene{demoBackground(), parsed(base), demoFolder(), 4};
    ScenePlayer player(scene);
    player.setSnapshotIntervalMs(250);
    player.seek(3000);
    player.seek(1500);
    const std::size_t before = player.snapshots().times().size();
    const std::string edited = base + "\nWait 1500\nComponent(\"Sparkwell\").Object.WindPower = 8\n";
    player.replaceScript(parsed(edited));
    EXPECT_EQ(player.now(), 1500);
    const auto kept = player.snapshots().times();
    EXPECT_LT(kept.size(), before);
    EXPECT_EQ(kept.back(), 1500) << "the snapshots up to the edit stay";
    ScenePlayer::Scene editedScene{scene.background, parsed(edited), scene.assetsFolder, scene.seed};
    for (const std::int64_t t : {1500, 2600, 900}) {
        player.seek(t);
        expectSameMoment(momentOf(player.session()), straightRun(editedScene, t), "at " + std::to_string(t));
    }
    // Undone: the edit's line goes, and the scene is the unedited one again.
    player.replaceScript(parsed(base));
    player.seek(2600);
    expectSameMoment(momentOf(player.session()), straightRun(scene, 2600), "after the undo");
}

// Stepping a cycle at a time lands on the frames the run presents, forward and back.
TEST(ScenePlayer, StepsFromFrameToFrame) {
    ScenePlayer::Scene scene{demoBackground(), parsed(readText(demoFolder() + "/snow.scene")), demoFolder(), 1};
    ScenePlayer player(scene);
    player.seek(1000);
    ASSERT_GE(player.cycles().size(), 10u);
    const auto after = player.frameAfter(500);
    const auto before = player.frameBefore(500);
    ASSERT_TRUE(after && before);
    EXPECT_GT(*after, 500);
    EXPECT_LT(*before, 500);
    for (const CycleCost& c : player.cycles()) EXPECT_GE(c.liveParticles, 0);
    EXPECT_GT(player.cycles().back().liveParticles, 0);
}

// A message box met again while a stretch already shown is replayed is recorded, not shown.
TEST(ScenePlayer, ShowsAReportOnceWhenItsStretchIsReplayed) {
    HeadlessPlatform desktop;
    const std::string text = readText(demoFolder() + "/snow.scene") +
                             "\nWait 400\nComponent(\"Sparkwell\").Object.ParticleFile1 = \"no such picture.bmp\"\n"
                             "Component(\"Sparkwell\").Object.LoadPictureFiles\n";
    ScenePlayer::Scene scene{demoBackground(), parsed(text), demoFolder(), 1};
    ScenePlayer player(scene, kDefaultSnapshotBudgetBytes,
                       [&desktop](SceneSession& session) { session.platform.useDesktop(&desktop); });
    player.seek(1000);
    const std::size_t shown = desktop.messages().size();
    ASSERT_GE(shown, 1u) << "the script's report";
    player.seek(100);
    player.seek(1000);
    EXPECT_EQ(desktop.messages().size(), shown);
    EXPECT_EQ(player.session().platform.messages().size(), shown) << "the session still records it";
}

}  // namespace
}  // namespace sparkwell
