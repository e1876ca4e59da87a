// The studio's timeline: the scene at any moment equals a straight headless run to it, the keys
// and the bar move it, and an edit made at a moment is a timed line of the saved scene.
#include "studio/document/timed_lines.h"
#include "studio/host_view.h"
#include "studio/studio_window.h"
#include "studio/timeline/playback_clock.h"
#include "studio/timeline/scene_timeline.h"
#include "studio/timeline/snapshot_budget.h"
#include "platform/imageio/image_files.h"
#include "platform/qt/qt_widgets.h"
#include "windows/designer/frm_debug.h"
#include "support/world.h"
#include "studio_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// --- the lines of a scene on its timeline ---

TEST(TimedLines, AnEditGoesWhereARunOfTheLinesReachesItsMoment) {
    // Each case gives the lines before, the moment and the lines expected once "E" is inserted.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::int64_t atMs;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> e{"E"};
    // Each Wait adds its milliseconds. At 400 inside Wait 1000, the Wait splits into 400 and 600
    // with E between, keeping 1000 in all. At 1600, past the last Wait, a Wait of the remaining
    // 600 comes before E. Where a Wait ends, E goes after the lines that run then.
    const std::vector<Case> cases = {
        {"no Waits, at the start: an untimed line at the end", {"A", "B"}, 0, {"A", "B", "E"}},
        {"no Waits, later: a Wait up to it", {"A"}, 1500, {"A", "Wait 1500", "E"}},
        {"within a Wait: split around it", {"A", "Wait 1000", "B"}, 400, {"A", "Wait 400", "E", "Wait 600", "B"}},
        {"at the start of a script with Waits", {"A", "Wait 1000", "B"}, 0, {"A", "E", "Wait 1000", "B"}},
        {"where a Wait ends: after the lines run then", {"A", "Wait 1000", "B", "Wait 500", "C"}, 1000,
         {"A", "Wait 1000", "B", "E", "Wait 500", "C"}},
        {"past the last Wait", {"A", "Wait 1000", "B"}, 1600, {"A", "Wait 1000", "B", "Wait 600", "E"}},
        {"a Wait of no length is no moment", {"A", "Wait 0", "B"}, 0, {"A", "Wait 0", "B", "E"}},
        {"a Wait written otherwise still counts", {"A", "wait 1000"}, 250, {"A", "Wait 250", "E", "Wait 750"}},
    };
    // The case's name is printed when it fails.
    for (const Case& c : cases) EXPECT_EQ(insertAtMoment(c.lines, c.atMs, e), c.expected) << c.name;
}

TEST(TimedLines, TheChangesOfAScriptAreTheMomentsItsLinesRunAfterTheStart) {
    // A and the lines before Wait 400 run at the start and are not counted. E and F run at 400.
    // The remark after Wait 600 is not a change, and B runs at 400 + 600 + 100 = 1100.
    EXPECT_EQ(changeMoments({"A", "Wait 400", "E", "F", "Wait 600", "' a remark", "Wait 100", "B"}),
              (std::vector<std::int64_t>{400, 1100}));
    // A Wait with nothing after it leaves no moment.
    EXPECT_TRUE(changeMoments({"A", "B", "Wait 900"}).empty()) << "what runs at the start changes nothing on it";
    EXPECT_EQ(waitLineMs("Wait 40000"), 40000);
    EXPECT_EQ(waitLineMs("Component(\"Sparkwell\").Object.WindPower = 3"), std::nullopt);
    // A line that is not a Wait, or a Wait followed by more than a number, gives no length.
    EXPECT_EQ(waitLineMs("Wait 1 +"), std::nullopt);
}

// --- the playback clock ---

TEST(PlaybackClock, RunsAtItsSpeedAndRepeatsTheLoopRange) {
    PlaybackClock clock;
    // 3 quarters, that is 3/4x, is refused.
    EXPECT_FALSE(clock.setSpeedQuarters(3)) << "only the offered speeds";
    // At 1/4x, 2 ms of real time is half a millisecond of scene time. The first call stays at 100
    // and the second reaches 101.
    ASSERT_TRUE(clock.setSpeedQuarters(1));  // 1/4x: the quarter milliseconds add up
    EXPECT_EQ(clock.next(100, 2), 100);
    EXPECT_EQ(clock.next(100, 2), 101);
    ASSERT_TRUE(clock.setSpeedQuarters(16));
    // 16 quarters is 4x, so 50 ms of real time moves the scene 200 ms, from 100 to 300.
    EXPECT_EQ(clock.next(100, 50), 300);

    struct Case {
        const char* name;
        std::int64_t now;
        std::int64_t realMs;
        std::int64_t expected;
    };
    clock.setSpeedQuarters(4);
    // A range starting at 1000 and 500 long, so it runs from 1000 to 1500.
    clock.setLoop(LoopRange{1000, 500});
    // 1400 + 200 is 1600, 100 past the end, so it comes back to 1100. 1400 + 1200 is 2600, which
    // is 1100 past the end; 1100 modulo 500 is 100, so again 1100. 500 + 600 lands at 1100, inside
    // the range.
    for (const Case& c : std::vector<Case>{{"inside", 1100, 200, 1300},
                                           {"over the end: back to the start", 1400, 200, 1100},
                                           {"more than once round", 1400, 1200, 1100},
                                           {"from before the range: runs on into it", 500, 600, 1100}}) {
        EXPECT_EQ(clock.next(c.now, c.realMs), c.expected) << c.name;
    }
    EXPECT_EQ(clock.startingPoint(1700), 1000) << "playing from past the range starts it over";
    EXPECT_EQ(clock.startingPoint(700), 700);
    // A length of 0 clears the loop altogether.
    clock.setLoop(LoopRange{1000, 0});
    EXPECT_FALSE(clock.loop().has_value()) << "a range of no length is no loop";
}

// --- the studio on its timeline ---

const std::string o = kObject;

// A snow scene that changes on its own at 700 ms: a timeline with something to see either side.
std::string changingScene() { return offsetSnowScene("Wait 700\r\n" + o + "WindPower = 3\r\n"); }

// The host surface's pixels and the count of frames presented, compared between the studio and the
// straight run.
struct Frame {
    std::vector<Pixel> pixels;
    int framesPresented = 0;
};

// The reference: the saved scene run straight to t on a fresh headless session, as the command
// line runs it: the statements due by t, their Waits, then the time after them.
Frame straightRun(const std::string& scenePath, const Image& background, std::int64_t t) {
    const LoadedScript loaded = loadSceneScript(scenePath);
    SceneSession session(background, 1);
    runStraightTo(session, loaded.script, loaded.assetsFolder, t);
    Frame frame;
    const auto pixels = session.host.surface().pixels();
    frame.pixels.assign(pixels.begin(), pixels.end());
    // Each CyclesRendered event the session recorded counts as one frame presented.
    for (const RecordedEvent& e : session.events) frame.framesPresented += e.name == "CyclesRendered" ? 1 : 0;
    return frame;
}

class StudioTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
    }
    // The studio paused at the start of the scene: nothing moves but what the test moves.
    void start(const std::string& scriptText) {
        std::ofstream(folder.file("scene.scene"), std::ios::binary) << scriptText;
        startOn(folder.file("scene.scene"));
    }
    void startOn(const std::string& scenePath) {
        // The previous studio is destroyed before a new one is built, so startOn can be called
        // repeatedly in one test, as the scrubbing test does for two scenes.
        studio.reset();
        writePngFile(background, folder.file("background.png"));
        studio = makeStudio(scenePath, folder.file("background.png"), messages);
        studio->show();
        // Waits until a player exists and the timeline is playing. It then pauses and seeks to 0,
        // so every test starts at moment 0 and time moves only when the test moves it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return studio->player() != nullptr && studio->timeline().playing(); }, 20000))
            << "the scene did not start";
        studio->timeline().pause();
        studio->seekTo(0);
        // With focus on the view, the key clicks in the tests reach it.
        studio->view().setFocus();
    }
    // What the studio shows, as the view shows it and as its scene has it.
    void expectShows(const Frame& want, const std::string& what) {
        // Three checks: the host surface against the reference, the view's picture against the
        // surface in the low 24 bits, and the frame count.
        const Surface& host = studio->host().surface();
        const auto pixels = host.pixels();
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), want.pixels.begin(), want.pixels.end()))
            << what << ": the scene differs from the straight run";
        int differing = 0;
        const QImage& shown = studio->view().picture();
        for (int y = 0; y < host.height(); ++y)
            for (int x = 0; x < host.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) != host.at(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << what << ": the view does not show the scene's frame";
        EXPECT_EQ(studio->framesPresented(), want.framesPresented) << what;
    }
    std::int64_t now() { return studio->player()->now(); }
    TimelineBar& bar() { return studio->timeline().bar(); }
    // The bar's x for ms, at half the bar's height.
    QPoint onBar(std::int64_t ms) { return {bar().scale().xOf(ms), bar().height() / 2}; }

    const Image background = makeBackground(800, 600);
    TempFolder folder;
    TempFolder settings;
    std::vector<std::string> messages;
    std::unique_ptr<StudioWindow> studio;
};

TEST_F(StudioTimelineTest, ScrubbingBackAndForthShowsTheFrameOfAStraightRunToEachMoment) {
    std::ofstream(folder.file("changing.scene"), std::ios::binary) << changingScene();
    for (const std::string& path : {folder.file("changing.scene"), kDemo + "/snow.scene"}) {
        SCOPED_TRACE(path);
        startOn(path);
        // Forward past the change, then back and forth across it and over stretches run before.
        for (std::int64_t t : {1500, 300, 900, 0, 1200, 701, 699, 2500, 40}) {
            studio->seekTo(t);
            ASSERT_EQ(now(), t);
            expectShows(straightRun(path, background, t), "at " + std::to_string(t));
        }
        // The status starts with the moment in ms, then the cycle.
        EXPECT_TRUE(studio->statusText().startsWith("40 ms \u00b7 Cycle ")) << studio->statusText().toStdString();

        // A drag along the bar: wherever it stops, the frame of that moment.
        QTest::mousePress(&bar(), Qt::LeftButton, {}, onBar(2000));
        QTest::mouseMove(&bar(), onBar(600));
        QTest::mouseMove(&bar(), onBar(1700));
        QTest::mouseRelease(&bar(), Qt::LeftButton, {}, onBar(1700));
        const std::int64_t dropped = now();
        // The drop lands on the bar's time at the release x, which may differ from 1700 by the
        // scale's rounding, so the reference is run to that moment.
        EXPECT_EQ(dropped, bar().scale().msAt(onBar(1700).x()));
        expectShows(straightRun(path, background, dropped), "where the drag stopped");
        EXPECT_FALSE(studio->timeline().playing()) << "scrubbing plays";
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST_F(StudioTimelineTest, TheKeysOfTheSceneViewPlayStepAndGoToEitherEnd) {
    start(changingScene());
    QWidget& view = studio->view();
    // Running to 1000 first makes 1000 the end of what was run, where End goes below. The test
    // then steps from 400.
    studio->seekTo(1000);
    studio->seekTo(400);
    const ScenePlayer& player = *studio->player();

    QTest::keyClick(&view, Qt::Key_Right);
    const std::int64_t next = now();
    // Right goes to the player's next frame after 400, and Left comes back to it.
    EXPECT_EQ(std::optional<std::int64_t>(next), player.frameAfter(400));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(std::optional<std::int64_t>(now()), player.frameAfter(next));
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(now(), next);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(now(), 1000) << "the end of what was run";
    // At the end, a step runs on to the next frame the scene presents.
    const int frames = studio->framesPresented();
    // At the end of what was run, Right runs the scene on and presents exactly one more frame.
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_GT(now(), 1000);
    EXPECT_EQ(studio->framesPresented(), frames + 1);
    EXPECT_EQ(std::optional<std::int64_t>(now()), player.frameAfter(1000));
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(now(), 0);

    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(studio->timeline().playing());
    // At 1x, 120 ms of real time moves the scene 120 ms. At 1/2x, 100 ms moves it 50, giving 170.
    // While paused, advance leaves it at 170.
    studio->timeline().advance(120);
    EXPECT_EQ(now(), 120);
    studio->timeline().setSpeedQuarters(2);  // 1/2x
    studio->timeline().advance(100);
    EXPECT_EQ(now(), 170);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(studio->timeline().playing());
    studio->timeline().advance(100);
    EXPECT_EQ(now(), 170) << "paused, and still moving";

    // The Help menu lists the keys.
    auto* help = studio->findChild<QAction*>("keyboardShortcuts");
    ASSERT_NE(help, nullptr);
    for (const char* key : {"Space", "Right", "Left", "Home", "End"})
        EXPECT_TRUE(SceneTimeline::shortcutsText().contains(key)) << key;
}

TEST_F(StudioTimelineTest, PlaybackRepeatsTheLoopRange) {
    start(changingScene());
    // The loop runs from 500 to 800. Playing from 1200, past its end, starts at 500. 500 + 250 is
    // 750, and 750 + 250 is 1000, which is 200 past 800, so it comes round to 700.
    studio->seekTo(1200);  // past the loop's end: playing starts it over
    studio->timeline().setLoop(LoopRange{500, 300});
    studio->timeline().play();
    EXPECT_EQ(now(), 500);
    studio->timeline().advance(250);
    EXPECT_EQ(now(), 750);
    studio->timeline().advance(250);
    EXPECT_EQ(now(), 700) << "round from the end to the start";
    expectShows(straightRun(folder.file("scene.scene"), background, 700), "once round the loop");
    EXPECT_EQ(bar().model().loop->endMs(), 800);
}

TEST_F(StudioTimelineTest, AnEditAtAMomentIsATimedLineTheSavedSceneRunsToTheFramesTheStudioShowed) {
    start(changingScene());
    studio->seekTo(1200);
    // No Wait reaches 1200, so the edit adds Wait 500 after the WindPower line at 700, since 700 +
    // 500 = 1200. The edit also puts a second mark at 1200.
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}, {"EmitterYPos", "45"}});
    EXPECT_EQ(now(), 1200) << "the edit moved the scene";
    EXPECT_EQ(studio->control().state().EmitterXPos, 30);

    const std::string text = studio->sceneText();
    EXPECT_NE(text.find("Wait 700\r\n" + o + "WindPower = 3\r\nWait 500\r\n" + o + "EmitterXPos = \"30\"\r\n" + o +
                        "EmitterYPos = \"45\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(bar().model().marks, (std::vector<std::int64_t>{700, 1200}));

    // The studio's frames, after the edit and before it.
    std::vector<std::pair<std::int64_t, std::vector<Pixel>>> shown;
    // Frames after the edit and before it, in mixed order. The saved scene run straight to each
    // moment must give the same pixels.
    for (std::int64_t t : {2000, 1200, 1500, 900}) {
        studio->seekTo(t);
        const auto pixels = studio->host().surface().pixels();
        shown.emplace_back(t, std::vector<Pixel>(pixels.begin(), pixels.end()));
    }
    TempFolder project;
    ASSERT_TRUE(studio->saveSceneAs(project.file("timed.scene")));
    for (const auto& [t, pixels] : shown)
        EXPECT_TRUE(straightRun(project.file("timed.scene"), background, t).pixels == pixels)
            << "the saved scene at " << t << " is not what the studio showed";

    // A press on the mark goes there; undo takes the edit and its mark away.
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, onBar(1200) + QPoint(2, 0));
    EXPECT_EQ(now(), 1200);
    ASSERT_TRUE(studio->undo());
    EXPECT_EQ(bar().model().marks, (std::vector<std::int64_t>{700}));
    EXPECT_EQ(studio->sceneText().find("EmitterXPos"), std::string::npos);
    // 150 is the emitter x that the scene's InitializeEngine sets.
    EXPECT_EQ(studio->control().state().EmitterXPos, 150);
    studio->seekTo(1600);
    expectShows(straightRun(folder.file("scene.scene"), background, 1600), "after the undo");
    ASSERT_TRUE(studio->redo());
    EXPECT_EQ(bar().model().marks, (std::vector<std::int64_t>{700, 1200}));
    EXPECT_EQ(studio->control().state().EmitterXPos, 30);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// An engine command from the menu is a line at its moment too: going back before it and forth
// past it keeps it, undo takes it away, and the saved scene has it.
TEST_F(StudioTimelineTest, AnEngineCommandIsATimedLineThatGoingBackAndForthKeeps) {
    start(changingScene());
    // The Pause menu action is found by its text, & mnemonic included.
    QAction* pause = nullptr;
    for (QAction* a : studio->findChildren<QAction*>())
        if (a->text() == "&Pause") pause = a;
    ASSERT_NE(pause, nullptr);
    studio->seekTo(900);
    pause->trigger();
    // Issued at 900, after the Wait 700 already in the scene, so it needs only a Wait 200.
    EXPECT_NE(studio->sceneText().find("Wait 200\r\n" + o + "PauseParticles\r\n"), std::string::npos)
        << studio->sceneText();
    EXPECT_EQ(bar().model().marks, (std::vector<std::int64_t>{700, 900}));
    // Going back before 900 and forward past it runs the timed line again, so the engine is Paused
    // at 1500.
    studio->seekTo(300);
    studio->seekTo(1500);
    EXPECT_EQ(studio->engineStateText(), "Paused");
    TempFolder project;
    ASSERT_TRUE(studio->saveSceneAs(project.file("paused.scene")));
    expectShows(straightRun(project.file("paused.scene"), background, 1500), "past the pause");
    ASSERT_TRUE(studio->undo());
    studio->seekTo(1500);
    // After the undo, running to 1500 no longer pauses.
    EXPECT_NE(studio->engineStateText(), "Paused");
    expectShows(straightRun(folder.file("scene.scene"), background, 1500), "after the undo");
}

TEST_F(StudioTimelineTest, ADesignerApplyWhilePausedIsATimedLineAsWell) {
    start(offsetSnowScene());
    studio->seekTo(900);
    studio->openDesigner();
    // qtWidgetOf gives the Qt widget behind the Designer window, so its children can be found by
    // name.
    QWidget* designer = qtWidgetOf(studio->windows().designer().window());
    ASSERT_NE(designer, nullptr);
    auto* wind = designer->findChild<QLineEdit*>("txtWind");
    ASSERT_NE(wind, nullptr);
    // Replaces the wind text with 4 before Apply is pressed.
    wind->selectAll();
    QTest::keyClicks(wind, "4");
    QTest::mouseClick(qtWidgetOf(*studio->windows().designer().cmdApply), Qt::LeftButton);
    QCoreApplication::processEvents();  // the scene plays the edited text once the press has returned

    // The scene has no Wait before this, so one Wait of 900 brings the edit to its moment.
    EXPECT_TRUE(studio->sceneText().ends_with("Wait 900\r\n" + o + "WindPower = \"4\"\r\n")) << studio->sceneText();
    EXPECT_EQ(bar().model().marks, (std::vector<std::int64_t>{900}));
    EXPECT_EQ(now(), 900);
    EXPECT_EQ(studio->control().state().WindPower.toText(), "4");
    EXPECT_TRUE(studio->windows().designer().window().visible()) << "the Designer closed under the author";
    TempFolder project;
    ASSERT_TRUE(studio->saveSceneAs(project.file("timed.scene")));
    studio->seekTo(1400);
    const auto pixels = studio->host().surface().pixels();
    EXPECT_TRUE(straightRun(project.file("timed.scene"), background, 1400).pixels ==
                std::vector<Pixel>(pixels.begin(), pixels.end()));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioTimelineTest, TheSnapshotBudgetComesFromTheSettingsAndTheBarShowsWhatIsCached) {
    // Set before the studio starts. The player holds the budget in bytes, so 64 becomes 64 * 1024
    // * 1024.
    setSnapshotBudgetMb(64);
    start(changingScene());
    EXPECT_EQ(studio->player()->snapshots().budget(), std::size_t{64} * 1024 * 1024);
    studio->seekTo(2600);
    studio->seekTo(100);
    // Nothing evicted within 64 MB here: the whole run is cached, and nothing past it.
    const auto& cached = bar().model().cachedRanges;
    // After running to 2600 and back to 100, the cache is a single range from 0 to 2600, and 2600
    // is how far the run reached.
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.front(), (std::pair<std::int64_t, std::int64_t>{0, 2600}));
    EXPECT_EQ(bar().model().reachedMs, 2600);
    // A budget of 1 MB is read back as 16.
    setSnapshotBudgetMb(1);
    EXPECT_EQ(snapshotBudgetMb(), 16) << "a budget too small to go back is raised";
}

TEST_F(StudioTimelineTest, AnEditAtTheStartStaysAnUntimedLine) {
    start(offsetSnowScene());
    // At moment 0 the edit goes at the end with no Wait and leaves no mark on the bar.
    studio->applyEdit("Wind", {{"WindPower", "2"}});
    const std::string text = studio->sceneText();
    EXPECT_TRUE(text.ends_with(o + "StartParticles\r\n" + o + "WindPower = \"2\"\r\n")) << text;
    EXPECT_EQ(text.find("Wait"), std::string::npos) << text;
    EXPECT_TRUE(bar().model().marks.empty());
}

TEST_F(StudioTimelineTest, TheCostLaneHasACycleForEachFramePresentedAndAClickGoesToOne) {
    start(changingScene());
    studio->seekTo(3000);
    studio->seekTo(0);
    // A cost for each cycle, with its time and live particle count. The last one is at or before
    // the 3000 reached.
    const std::vector<CycleCost>& cycles = studio->player()->cycles();
    ASSERT_FALSE(cycles.empty());
    EXPECT_LE(cycles.back().timeMs, 3000);
    EXPECT_GT(cycles.back().liveParticles, 0);

    CostLane& lane = studio->timeline().lane();
    // The same scale the lane uses, built from the bar's length and the lane's width, so x for
    // 1500 can be computed.
    const TimelineScale scale{bar().model().lengthMs(), lane.width()};
    QTest::mouseClick(&lane, Qt::LeftButton, {}, QPoint(scale.xOf(1500), lane.height() / 2));
    const std::int64_t at = now();
    // The click lands on a cycle's own moment rather than exactly on 1500, and within 5 pixels of
    // where it was made.
    EXPECT_TRUE(std::any_of(cycles.begin(), cycles.end(), [&](const CycleCost& c) { return c.timeMs == at; }))
        << at << " is no cycle's moment";
    EXPECT_LE(std::abs(scale.xOf(at) - scale.xOf(1500)), 5);
}

}  // namespace
}  // namespace sparkwell::test
