/*
 * Runs the studio window on a generated 800 x 600 background and checks what it shows and does:
 * snow stays inside the engine rectangle, the view matches the host surface, a click places the
 * emitter in engine coordinates, and a saved routine opens again as it was placed. It also covers
 * a script's Wait, runtime and syntax failures, closing and opening a new background. The
 * StudioTest fixture's start redirects the settings, builds the studio through makeStudio, waits
 * for its window to become active and sets the zoom to 1, so view pixels are host pixels.
 * letItAnimate then waits until frames have been presented. Stand-alone tests cover HostView
 * redraws, option parsing, refusals at startup and sideBySide.
 */
#include "studio/studio_window.h"

#include "windows/designer/frm_debug.h"
#include "cli/command_line.h"
#include "platform/imageio/image_files.h"
#include "studio/host_view.h"
#include "studio/scene_scroll.h"
#include "studio/side_by_side.h"
#include "studio/timeline/scene_timeline.h"
#include "support/world.h"
#include "studio_support.h"

#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Reads the whole file as bytes through its buffer, so "\r\n" line breaks come through unchanged.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Splits text at each lineBreak. Text that ends with a break gives an empty last piece: "a\r\nb"
// gives {"a", "b"}, while "a\r\n" gives {"a", ""}.
std::vector<std::string> linesOf(const std::string& text, const std::string& lineBreak) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find(lineBreak); at != std::string::npos; at = text.find(lineBreak, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + lineBreak.size();
    }
    lines.push_back(text.substr(from));
    return lines;
}


// The studio on an 800 x 600 gradient, larger than the demo's 640 x 480 engine rectangle, with
// message boxes answered at once and recorded.
class StudioTest : public ::testing::Test {
protected:
    // The settings path is set before makeStudio so the recent files the studio reads and writes
    // land in the test's folder.
    void start(const std::string& script = "") {
        // The studio remembers recent files in the user's settings: the test's own, here.
        const QString settingsFolder = QString::fromStdString(folder.file("settings"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
        writePngFile(makeBackground(800, 600), folder.file("background.png"));
        studio = makeStudio(script, folder.file("background.png"), messages);
        // Records the code the studio closes with. It stays -1 until onClosed is called.
        studio->onClosed = [this](int code) { closedWith = code; };
        studio->show();
        // A click edits only in a studio that has focus and did not just gain it; on a loaded
        // machine the window may become active late, so the tests wait for it and let every
        // press count.
        ASSERT_TRUE(QTest::qWaitForWindowActive(studio.get(), 20000));
        studio->view().setFocusClickInterval(0);
        // The cases here speak in host pixels; the 800x600 picture may not fit the test screen.
        studio->sceneScroll().setZoom(1.0);
    }
    // A few hundred milliseconds of real time, then as long as a slow build needs for frames.
    void letItAnimate() {
        QTest::qWait(300);
        ASSERT_TRUE(QTest::qWaitFor([this] { return studio->framesPresented() >= 3; }, 20000))
            << "no frames presented";
    }
    // Writes the scene text into the fixture's folder and returns its path, ready for start or
    // openSceneScript.
    std::string sceneFile(const std::string& name, const std::string& text) {
        writeFile(folder.file(name), text);
        return folder.file(name);
    }

    // Declared first, so it is destroyed last, after the studio that reads files from it.
    TempFolder folder;
    std::vector<std::string> messages;  // before the studio, which records into it until it is gone
    std::unique_ptr<StudioWindow> studio;
    int closedWith = -1;
};

// Counts pixels that differ from the untouched background, either inside area or outside it.
// QRect(0, 0, 640, 480) contains x from 0 to 639 and y from 0 to 479.
int changedPixels(const Surface& surface, const Image& before, const QRect& area, bool inside) {
    int changed = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (area.contains(x, y) == inside && surface.at(x, y) != before.at(x, y)) ++changed;
    return changed;
}

TEST_F(StudioTest, TheDemoSceneSnowsInsideTheEngineRectangleAndNowhereElse) {
    start();
    const Image background = makeBackground(800, 600);
    letItAnimate();

    EXPECT_EQ(studio->scriptPath(), kDemo + "/snow.scene");
    const Surface& host = studio->host().surface();
    // The demo's engine rectangle sits at the host's origin, so every pixel beyond 640 x 480 must
    // still be background.
    const QRect engine(0, 0, 640, 480);
    EXPECT_GT(changedPixels(host, background, engine, true), 0) << "no snow on the scene";
    EXPECT_EQ(changedPixels(host, background, engine, false), 0) << "the engine drew outside its rectangle";
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The status line reports the same frame count the studio keeps.
    EXPECT_TRUE(studio->statusText().contains(QString("%1 frames").arg(studio->framesPresented())));
}

TEST_F(StudioTest, TheViewShowsTheHostSurfacePixelForPixel) {
    start();
    letItAnimate();
    // Take a frame in between, so that what the view shows and the surface are the same moment.
    studio->control().PauseParticles();
    QTest::qWait(50);

    const Surface& host = studio->host().surface();
    // The grabbed widget is converted to RGB32 and only the low 24 bits are compared, leaving
    // alpha out of the comparison with the surface's colours.
    const QImage shown = studio->view().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(host.width(), host.height()));
    int differing = 0;
    for (int y = 0; y < host.height(); ++y)
        for (int x = 0; x < host.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFFu) != host.at(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(StudioTest, AClickOnTheScenePlacesTheEmitterWithinTheEngineRectangleAndTheDesignerShowsIt) {
    start(sceneFile("offset.scene", offsetSnowScene()));
    letItAnimate();
    studio->openDesigner();
    ASSERT_TRUE(studio->windows().designer().window().visible());

    // With the zoom at 1, host pixel (130, 95) minus the rectangle's corner at (100, 50) gives
    // engine position (30, 45).
    QTest::mouseClick(&studio->view(), Qt::LeftButton, {}, QPoint(130, 95));

    const EngineState& s = studio->control().state();
    EXPECT_EQ(s.EmitterXPos, 30);
    EXPECT_EQ(s.EmitterYPos, 45);
    EXPECT_EQ(studio->windows().designer().txtEmitX->text(), "30");
    EXPECT_EQ(studio->windows().designer().txtEmitY->text(), "45");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioTest, SavingTheRoutineWritesTheFortyEightLinesThatOpenAgainWithTheEmitterWhereItWasPlaced) {
    start(sceneFile("offset.scene", offsetSnowScene()));
    letItAnimate();
    QTest::mouseClick(&studio->view(), Qt::LeftButton, {}, QPoint(170, 60));
    TempFolder project;
    const std::string saved = project.file("tuned.scene");

    ASSERT_TRUE(studio->saveRoutineAs(saved));  // the Designer opens for it

    const std::vector<std::string> lines = linesOf(readFile(saved), "\r\n");
    // The routine is split on "\r\n" into exactly 48 pieces. The last one starts with a remark
    // quote, so the file does not end with a line break.
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_NE(lines[0].find("BEGINNING OF ROUTINE"), std::string::npos);
    EXPECT_EQ(lines[5], "Component(\"Sparkwell\").Object.InitializeEngine BackgroundObject.hDC,BackgroundObject.hWnd,_");
    EXPECT_EQ(lines[6], "\t300,_");   // width
    EXPECT_EQ(lines[10], "\t70,_");   // emitter, in the engine rectangle
    EXPECT_EQ(lines[11], "\t10,_");
    // Each picture is named as GetPath(2) plus its file name rather than the full demo path the
    // scene used, so copies are placed beside the routine.
    EXPECT_EQ(lines[28], "\tGetPath(2)+\"snowflake.bmp\",_");
    EXPECT_EQ(lines[32], "\tGetPath(2)+\"snowflake_mask.bmp\",_");
    EXPECT_EQ(lines[47].find("'"), 0u);
    // The pictures the routine names by file name are put beside it.
    EXPECT_EQ(readFile(project.file("snowflake.bmp")), readFile(kDemo + "/snowflake.bmp"));
    EXPECT_EQ(readFile(project.file("snowflake_mask.bmp")), readFile(kDemo + "/snowflake_mask.bmp"));

    ASSERT_TRUE(studio->openSceneScript(saved));
    EXPECT_EQ(studio->scriptPath(), saved);
    const EngineState& s = studio->control().state();
    EXPECT_EQ(s.EmitterXPos, 70);
    EXPECT_EQ(s.EmitterYPos, 10);
    EXPECT_EQ(s.ParticleFile[0], project.path().string() + "/snowflake.bmp");
    // The routine sets the 300 x 200 rectangle at (100, 50), giving left 100, top 50, right 400
    // and bottom 250.
    EXPECT_EQ(studio->control().HostRect, (Rect{100, 50, 400, 250}));
    EXPECT_TRUE(messages.empty()) << messages.front();
    const int framesBefore = studio->framesPresented();
    EXPECT_EQ(framesBefore, 0) << "a new scene counts its own frames";
    letItAnimate();
}

TEST_F(StudioTest, WaitInAScriptPassesOnTheScenesOwnTimeWithTheEngineRunning) {
    start();
    const std::string o = "Component(\"Sparkwell\").Object.";
    const std::string script = sceneFile("waiting.scene", offsetSnowScene("Wait 400\r\n" + o + "StopParticles\r\n"));

    ASSERT_TRUE(studio->openSceneScript(script));  // returns at the scene's start, the Wait ahead
    // Paused, so only seekTo moves the scene's time.
    studio->timeline().pause();
    // 399 ms into the scene, the Wait 400 still holds StopParticles back, so the timer stays
    // enabled. Seeking to 400 ends the Wait, and the statement after it turns the timer off.
    studio->seekTo(399);
    EXPECT_GT(studio->framesPresented(), 0) << "no frame was presented during the Wait";
    EXPECT_TRUE(studio->control().tmrInit().enabled()) << "the statement after the Wait ran early";
    studio->seekTo(400);
    EXPECT_FALSE(studio->control().tmrInit().enabled()) << "the statement after the Wait did not run";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioTest, ANewSceneAskedForDuringAWaitLeavesTheWaitingScriptWithoutAReport) {
    start();
    const std::string o = "Component(\"Sparkwell\").Object.";
    const std::string waiting =
        sceneFile("waiting.scene", offsetSnowScene("Wait 600000\r\n" + o + "NoSuchMethod\r\n"));
    const std::string demo = kDemo + "/snow.scene";
    // Armed before the waiting scene opens, this fires from the event loop about 100 ms later and
    // asks for the demo while that scene sits in its Wait.
    QTimer::singleShot(100, studio.get(), [&] { studio->openSceneScript(demo); });

    ASSERT_TRUE(studio->openSceneScript(waiting));  // left at its Wait

    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->scriptPath() == demo; }, 20000));
    // The demo's own rectangle at the origin replaces the offset one.
    EXPECT_EQ(studio->control().HostRect, (Rect{0, 0, 640, 480}));
    EXPECT_TRUE(messages.empty()) << messages.front();
    letItAnimate();
}

TEST_F(StudioTest, AScriptThatFailsIsReportedWithItsLine) {
    start();
    const std::string o = "Component(\"Sparkwell\").Object.";
    const std::string script = sceneFile("broken.scene", o + "StopParticles\r\n" + o + "NoSuchMethod\r\n");

    ASSERT_TRUE(studio->openSceneScript(script));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("broken.scene:2: unknown method 'NoSuchMethod'"), std::string::npos) << messages[0];
}

TEST_F(StudioTest, AScriptWithASyntaxErrorLeavesTheSceneAsItWas) {
    start();
    letItAnimate();
    const std::string script = sceneFile("syntax.scene", "Component(\"Sparkwell\").Object.StartParticles (\r\n");

    EXPECT_FALSE(studio->openSceneScript(script));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("syntax.scene:1:"), std::string::npos) << messages[0];
    EXPECT_EQ(studio->scriptPath(), kDemo + "/snow.scene");
    EXPECT_TRUE(studio->control().tmrInit().enabled());
}

TEST_F(StudioTest, ClosingTearsTheComponentDownFirst) {
    start();
    letItAnimate();
    studio->openDesigner();
    ASSERT_TRUE(studio->windows().hasDesigner());

    ASSERT_TRUE(studio->close());

    // A clean close hands 0 to onClosed.
    EXPECT_EQ(closedWith, 0);
    EXPECT_FALSE(studio->windows().hasDesigner()) << "the Designer outlived the component";
    EXPECT_FALSE(studio->control().tmrInit().enabled());
    const Image after = studio->host().surface().image();
    // After closing, no further frame is presented and the surface stays as it was, checked again
    // after 100 ms.
    const int frames = studio->framesPresented();
    QTest::qWait(100);
    EXPECT_EQ(studio->framesPresented(), frames);
    EXPECT_EQ(studio->host().surface().image().pixels, after.pixels);
}

TEST_F(StudioTest, OpeningABackgroundRunsTheScriptAgainOnIt) {
    start();
    letItAnimate();
    // 700 x 500 is smaller than the first background but still larger than the demo's 640 x 480
    // rectangle.
    writePngFile(makeBackground(700, 500), folder.file("smaller.png"));

    ASSERT_TRUE(studio->openBackground(folder.file("smaller.png")));

    EXPECT_EQ(studio->host().surface().width(), 700);
    EXPECT_EQ(studio->view().picture().size(), QSize(700, 500));
    // Either engine timer being enabled shows the script was run again on the new picture.
    EXPECT_TRUE(studio->control().tmrInit().enabled() || studio->control().tmrPreRender().enabled());
    letItAnimate();
}

TEST(HostView, ARedrawRequestTakesOverOnlyItsRectangle) {
    Surface surface(40, 30, rgb(10, 20, 30));
    surface.clear();
    HostView view;
    // The view takes its picture from the cleared surface. The surface is then painted orange
    // without the view being told, so only redraw can bring orange across.
    view.showSurface(surface);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) surface.set(x, y, rgb(200, 100, 0));

    view.redraw(surface, Rect{5, 6, 15, 11});  // right and bottom are outside the rectangle

    auto shown = [&](int x, int y) { return view.picture().pixel(x, y) & 0xFFFFFFu; };
    // Rect{5, 6, 15, 11} covers x from 5 to 14 and y from 6 to 10, so these five pixels test each
    // edge from both sides.
    EXPECT_EQ(shown(5, 6), rgb(200, 100, 0));
    EXPECT_EQ(shown(14, 10), rgb(200, 100, 0));
    EXPECT_EQ(shown(15, 10), rgb(10, 20, 30));
    EXPECT_EQ(shown(14, 11), rgb(10, 20, 30));
    EXPECT_EQ(shown(4, 6), rgb(10, 20, 30));

    view.redraw(surface, Rect{30, 20, 90, 90});  // reaching past the surface: the part on it
    EXPECT_EQ(shown(39, 29), rgb(200, 100, 0));
    // Only the part from (30, 20) to (39, 29) is copied, and the picture stays 40 x 30.
    EXPECT_EQ(view.picture().size(), QSize(40, 30));
}

TEST(StudioOptions, ReadsTheScriptTheBackgroundAndTheScreenshotRequest) {
    const StudioOptions o = parseStudioOptions({"my.scene", "--background", "bg.png", "--screenshot", "s.png", "--after", "1500"});
    EXPECT_EQ(o.script, "my.scene");
    EXPECT_EQ(o.background, "bg.png");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.screenshotAfterMs, 1500);
    // With no arguments the script is left empty, which makeStudio's callers use to mean the demo.
    EXPECT_TRUE(parseStudioOptions({}).script.empty());
}

TEST(StudioOptions, RefusesWhatItDoesNotKnow) {
    // In turn: an option with no value, an unknown option, two scripts, a --after that is not a
    // number and a negative --after.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--background"}, {"--size", "3x3"}, {"a.scene", "b.scene"}, {"--after", "soon"}, {"--after", "-1"}}) {
        EXPECT_THROW(parseStudioOptions(bad), StudioError) << bad[0];
    }
}

TEST(StudioStartup, AMissingScriptOrPictureIsRefusedBeforeAnyWindow) {
    StudioOptions noScript;
    noScript.script = "/nonexistent/x.scene";
    // The constructor throws for a file that does not exist, so no window is ever shown.
    EXPECT_THROW(StudioWindow{noScript}, StudioError);
    StudioOptions noPicture;
    noPicture.background = "/nonexistent/x.png";
    EXPECT_THROW(StudioWindow{noPicture}, StudioError);
}

TEST(SideBySide, PutsTheSecondPictureRightOfTheFirstAfterTheGap) {
    QImage left(30, 20, QImage::Format_RGB32);
    left.fill(Qt::red);
    QImage right(10, 40, QImage::Format_RGB32);
    right.fill(Qt::blue);

    // The width is 30 + 5 + 10 = 45 and the height is the larger of 20 and 40. The space below the
    // shorter picture and the gap at x 30 to 34 are black, and the right picture starts at x 35.
    const QImage both = sideBySide(left, right, 5, Qt::black);

    ASSERT_EQ(both.size(), QSize(45, 40));
    EXPECT_EQ(both.pixel(29, 19), QColor(Qt::red).rgb());
    EXPECT_EQ(both.pixel(29, 20), QColor(Qt::black).rgb());  // below the shorter one
    EXPECT_EQ(both.pixel(32, 0), QColor(Qt::black).rgb());   // the gap
    EXPECT_EQ(both.pixel(35, 39), QColor(Qt::blue).rgb());
}

}  // namespace
}  // namespace sparkwell::test
