/*
 * Checks the placement overlay from two sides. The plain tests feed settings to placementOf and
 * compare its geometry with where placeParticle really drops 400 new particles, then check how
 * dragged, placedAt, fitChanges and fitHint turn a drag, a click or a picture size into new
 * settings. StudioOverlayTest loads scenes into a real StudioWindow, presses the mouse on its
 * HostView and reads the engine state, the undo history, the status message and the presented
 * surface. Every studio test calls start first, which waits for focus and three presented frames
 * before any press.
 */
#include "studio/effect_overlay.h"

#include "engine/placement.h"
#include "platform/imageio/image_files.h"
#include "studio/host_view.h"
#include "studio/studio_window.h"
#include "support/world.h"
#include "studio_support.h"

#include <QAction>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {


// --- the overlay against the engine's own placement rules ---

struct PlacementCase {
    // Label shown through SCOPED_TRACE.
    const char* what;
    // The MovementOption value put into the state.
    int movement;
    // Random bounds, cast to whole numbers when stored.
    double xLow, xUp, yLow, yUp;
    // Put into WindPower as whole-number text.
    double wind;
    // The kind placementOf must report for this row.
    PlacementKind kind;
};

// Every movement option the Designer offers, with and without random bounds, and the screen
// rule: new particles must land where the overlay says they do.
const PlacementCase kPlacementCases[] = {
    {"0 at the emitter", 0, 0, 0, 0, 0, 0, PlacementKind::Emitter},
    {"0 in a random area", 0, 30, 90, 200, 240, 0, PlacementKind::Area},
    {"1 random across only", 1, 30, 90, 0, 0, 0, PlacementKind::Area},
    {"2 random down only", 2, 0, 0, 20, 60, 0, PlacementKind::Area},
    {"3 at the emitter", 3, 0, 0, 0, 0, 0, PlacementKind::Emitter},
    {"4 bounds given upside down", 4, 90, 30, 240, 200, 0, PlacementKind::Area},
    {"5 snow, no wind", 5, 30, 90, 200, 240, 0, PlacementKind::SnowBand},
    {"5 snow, wind to the right", 5, 0, 0, 0, 0, 1, PlacementKind::SnowBand},
    {"5 snow, wind to the left", 5, 0, 0, 0, 0, -1, PlacementKind::SnowBand},
    {"6 in a random area", 6, 10, 20, 10, 20, 0, PlacementKind::Area},
    {"7 at the emitter", 7, 0, 0, 0, 0, 0, PlacementKind::Emitter},
    {"8 in a random area", 8, 5, 300, 5, 6, 0, PlacementKind::Area},
    {"9 at the emitter", 9, 0, 0, 0, 0, 2, PlacementKind::Emitter},
    {"10 ring", 10, 30, 90, 200, 240, 0, PlacementKind::Ring},
    {"10 ring moved by the wind", 10, 0, 0, 0, 0, 3, PlacementKind::Ring},
    {"11 in a random area", 11, 0, 600, 0, 400, 0, PlacementKind::Area},
    {"12 at the emitter", 12, 0, 0, 0, 0, 0, PlacementKind::Emitter},
    {"13 in a random area", 13, 100, 101, 50, 51, 0, PlacementKind::Area},
    {"15 the screen rule", 15, 0, 0, 0, 0, 0, PlacementKind::WholeRectangle},
};

// One state serves every row: width, emitter and spreads are shared, and only movement, bounds and
// wind change.
TEST(EffectOverlayPlacement, NewParticlesLandWhereTheOverlayShows) {
    auto state = std::make_unique<EngineState>();
    EngineState& s = *state;
    s.Width = Value("320");
    s.Height = 240;
    s.EmitterXPos = 150;
    s.EmitterYPos = 100;
    s.SpreadX = Value("80");
    s.SpreadY = -50;
    s.ParticleSpeed = 0;
    const QRect engine(40, 30, 320, 240);  // placed off the host's corner: host and engine coordinates differ

    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.what);
        // Lower bounds go in as Value text and upper bounds as 16-bit integers; each cast drops
        // any fraction.
        s.MovementOption = static_cast<std::int16_t>(c.movement);
        s.RandomEmitXLow = Value(std::to_string(static_cast<int>(c.xLow)));
        s.RandomEmitXUp = static_cast<std::int16_t>(c.xUp);
        s.RandomEmitYLow = Value(std::to_string(static_cast<int>(c.yLow)));
        s.RandomEmitYUp = static_cast<std::int16_t>(c.yUp);
        s.WindPower = Value(std::to_string(static_cast<int>(c.wind)));
        const PlacementGeometry g = placementOf(PlacementSettings::of(s), engine);
        ASSERT_EQ(g.kind, c.kind);

        // A fixed seed makes the 400 draws the same on every run, so a failure repeats.
        Random random(7);
        int outside = 0;
        for (int i = 0; i < 400; ++i) {
            Particle p;
            double carried = 0;
            placeParticle(s, random, p, Placement::Rebirth, 0.0, carried);
            // placeParticle gives engine coordinates; adding the rectangle's corner compares them
            // with the geometry, which is in host coordinates.
            const double x = p.X + engine.left(), y = p.Y + engine.top();
            bool in = false;
            switch (g.kind) {
                // Exact equality: an emitter start is the emitter point itself.
                case PlacementKind::Emitter: in = x == g.emitter.x() && y == g.emitter.y(); break;
                // An area start must fall inside the area on a whole pixel across.
                case PlacementKind::Area: in = g.area.contains(static_cast<int>(x), static_cast<int>(y)) && x == std::floor(x); break;
                case PlacementKind::Ring: {
                    const double dx = (x - g.ringCentre.x()) / g.ringRadiusX, dy = (y - g.ringCentre.y()) / g.ringRadiusY;
                    in = std::abs(dx * dx + dy * dy - 1) < 1e-6;
                    break;
                }
                // Snow starts on the band's row, anywhere between its ends inclusive.
                case PlacementKind::SnowBand: in = y == g.bandY && x >= g.bandLeft && x <= g.bandRight; break;
                // The screen rule allows two pixels past the last column and row: right() is 40 +
                // 320 - 1 = 359, so x may reach 361.
                case PlacementKind::WholeRectangle: in = x >= engine.left() && x <= engine.right() + 2 && y >= engine.top() && y <= engine.bottom() + 2; break;
            }
            if (!in) ++outside;
        }
        EXPECT_EQ(outside, 0) << "new particles outside the shape the overlay draws";
    }
}

// With wind 1 the band runs from 10 + 1 - 200 = -189 to 311; its row is 20 - 12 = 8, above the
// rectangle, so it is shown at 20.
TEST(EffectOverlayPlacement, TheSnowBandReachesAsFarAsTheWindCarriesFlakesIn) {
    PlacementSettings s;
    s.movement = 5;
    s.width = 300;
    s.height = 200;
    s.emitterY = -12;
    s.wind = 1;  // flakes may start up to one height to the left
    PlacementGeometry g = placementOf(s, QRect(10, 20, 300, 200));
    EXPECT_EQ(g.bandLeft, 10 + 1 - 200);
    EXPECT_EQ(g.bandRight, 10 + 301);
    EXPECT_EQ(g.bandY, 8);
    EXPECT_EQ(g.bandShownY, 20) << "a band above the rectangle is held at its top edge";
    // With wind -1 it reaches one height past the right edge instead: 111 to 511.
    s.wind = -1;
    g = placementOf(s, QRect(10, 20, 300, 200));
    EXPECT_EQ(g.bandLeft, 10 + 300 - 200 + 1);
    EXPECT_EQ(g.bandRight, 10 + 300 + 200 + 1);
}

// --- gestures, as settings ---

PlacementSettings areaSettings() {
    // A 640 x 480 rectangle, emitter at (320, 440) and a 20 x 10 random area over 310..330 by
    // 430..440, the base for the gesture cases.
    PlacementSettings s;
    s.width = 640;
    s.height = 480;
    s.emitterX = 320;
    s.emitterY = 440;
    s.xLow = 310;
    s.xUp = 330;
    s.yLow = 430;
    s.yUp = 440;
    return s;
}

TEST(EffectOverlayGestures, EachHandleMovesItsOwnBounds) {
    struct Case {
        // The handle grabbed, the drag's offset and the bounds expected after it.
        PlacementHandle handle;
        QPoint delta;
        double xLow, xUp, yLow, yUp;
    };
    // The Area handle shifts all four bounds, so 310 - 100 = 210; a corner moves only its two
    // edges. The last case would carry the top-left past the far edges at 330 and 440, and it is
    // held there.
    const Case cases[] = {
        {PlacementHandle::Area, {-100, -50}, 210, 230, 380, 390},
        {PlacementHandle::TopLeft, {-10, -20}, 300, 330, 410, 440},
        {PlacementHandle::BottomRight, {15, 5}, 310, 345, 430, 445},
        {PlacementHandle::TopRight, {4, 3}, 310, 334, 433, 440},
        {PlacementHandle::BottomLeft, {-4, -3}, 306, 330, 430, 437},
        {PlacementHandle::TopLeft, {100, 100}, 330, 330, 440, 440},  // a corner stops at the opposite edge
    };
    for (const Case& c : cases) {
        // Built fresh for each case, so no drag carries into the next.
        const PlacementSettings after = dragged(areaSettings(), c.handle, c.delta);
        EXPECT_EQ(after.xLow, c.xLow);
        EXPECT_EQ(after.xUp, c.xUp);
        EXPECT_EQ(after.yLow, c.yLow);
        EXPECT_EQ(after.yUp, c.yUp);
        EXPECT_EQ(after.emitterX, 320) << "the emitter places nothing here and stays";
        EXPECT_EQ(after.emitterY, 440);
    }
}

TEST(EffectOverlayGestures, AnAxisWithoutRandomBoundsMovesTheEmitterAndStaysOff) {
    // Bounds of 0 and 0 down make that axis place at the emitter: the drag moves emitterY 440 to
    // 400 while the across bounds go 310..330 to 315..335.
    PlacementSettings s = areaSettings();
    s.yLow = 0;
    s.yUp = 0;  // across at random, down at the emitter
    const PlacementSettings moved = dragged(s, PlacementHandle::Area, {5, -40});
    EXPECT_EQ(moved.xLow, 315);
    EXPECT_EQ(moved.xUp, 335);
    EXPECT_EQ(moved.emitterY, 400);
    EXPECT_EQ(moved.yLow, 0);
    EXPECT_EQ(moved.yUp, 0);
    // A corner drag changes only the random axis.
    const PlacementSettings corner = dragged(s, PlacementHandle::BottomRight, {5, 30});
    EXPECT_EQ(corner.xUp, 335);
    EXPECT_EQ(corner.yUp, 0) << "a corner drag must not switch random placement on";

    // Bounds that would both become 0 would switch the axis off in the engine.
    PlacementSettings one = areaSettings();
    one.xLow = 5;
    one.xUp = 5;
    // Moving 5..5 left by 5 would give 0 and 0; only that outcome is ruled out, not which values
    // come instead.
    const PlacementSettings atZero = dragged(one, PlacementHandle::Area, {-5, 0});
    EXPECT_FALSE(atZero.xLow == 0 && atZero.xUp == 0);
}

TEST(EffectOverlayGestures, APlainClickCentresTheAreaAndPutsTheRingCentreThere) {
    // The rectangle at (100, 50) makes the click at (150, 110) the engine point (50, 60); the 20 x
    // 10 area is centred there: 40..60 by 55..65.
    const QRect engine(100, 50, 640, 480);
    const PlacementSettings s = areaSettings();
    const PlacementSettings placed = placedAt(s, placementOf(s, engine), QPoint(100 + 50, 50 + 60));
    EXPECT_EQ(placed.xLow, 40);
    EXPECT_EQ(placed.xUp, 60);
    EXPECT_EQ(placed.yLow, 55);
    EXPECT_EQ(placed.yUp, 65);

    PlacementSettings ring = s;
    ring.movement = 10;
    ring.wind = 2;
    // Wind 2 moves the ring, yet the centre placementOf reports afterwards must be where the click
    // was.
    const PlacementSettings centred = placedAt(ring, placementOf(ring, engine), QPoint(300, 200));
    const PlacementGeometry g = placementOf(centred, engine);
    EXPECT_EQ(g.ringCentre, QPointF(300, 200));
}

TEST(EffectOverlayFit, TheRectangleTakesThePictureAndThePlacementScales) {
    PlacementSettings sparks = areaSettings();
    // The picture is half as wide and 200/480 as high: the emitter goes to 320 / 2 = 160 and 440 ×
    // 200 / 480 ≈ 183.3, shown as 183; 430 becomes about 179.2, shown as 179.
    const std::vector<PropertyEdit> small = fitChanges(sparks, QSize(320, 200));
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small[0].name, kResizeAndReposition) << "the rectangle moves first, through the component's resize";
    EXPECT_EQ(small[0].value, "320, 200, 0, 0");
    // Gives "(unchanged)" when no edit in the list names the property.
    auto value = [](const std::vector<PropertyEdit>& edits, const std::string& name) {
        for (const PropertyEdit& e : edits)
            if (e.name == name) return e.value;
        return std::string("(unchanged)");
    };
    EXPECT_EQ(value(small, "EmitterXPos"), "160");
    EXPECT_EQ(value(small, "EmitterYPos"), "183");
    EXPECT_EQ(value(small, "RandomEmitXLow"), "155");
    EXPECT_EQ(value(small, "RandomEmitXUp"), "165");
    EXPECT_EQ(value(small, "RandomEmitYLow"), "179");
    EXPECT_EQ(value(small, "RandomEmitYUp"), "183");

    PlacementSettings snow;
    snow.movement = 5;
    snow.width = 640;
    snow.height = 480;
    snow.emitterX = 320;
    snow.emitterY = -16;  // just above the top: stays just above it
    // 800 / 640 = 1.25 puts the emitter across at 400.
    const std::vector<PropertyEdit> large = fitChanges(snow, QSize(800, 600));
    EXPECT_EQ(large[0].value, "800, 600, 0, 0");
    EXPECT_EQ(value(large, "EmitterXPos"), "400");
    EXPECT_EQ(value(large, "EmitterYPos"), "(unchanged)");
    EXPECT_EQ(value(large, "RandomEmitXLow"), "(unchanged)") << "bounds of 0 and 0 mean no random area";

    PlacementSettings ring = snow;
    ring.movement = 10;
    ring.emitterY = 240;
    ring.spreadX = 100;
    ring.spreadY = 60;
    // Spreads scale by the same factors: 100 × 320 / 640 = 50 and 60 × 240 / 480 = 30.
    const std::vector<PropertyEdit> ringFit = fitChanges(ring, QSize(320, 240));
    EXPECT_EQ(value(ringFit, "SpreadX"), "50");
    EXPECT_EQ(value(ringFit, "SpreadY"), "30");

    // The hint is empty when the sizes match and names the command when they differ.
    EXPECT_TRUE(fitHint(QSize(640, 480), QSize(640, 480)).isEmpty());
    EXPECT_TRUE(fitHint(QSize(640, 480), QSize(800, 600)).contains("Fit effect to picture"));
}

// --- in the studio ---

int changedPixels(const Surface& surface, const Image& before, const QRect& area) {
    // Counts only pixels inside area that differ from the background; the loop covers the surface,
    // so an area beyond it adds nothing.
    int changed = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (area.contains(x, y) && surface.at(x, y) != before.at(x, y)) ++changed;
    return changed;
}

class StudioOverlayTest : public ::testing::Test {
protected:
    void start(const std::string& script, int width = 640, int height = 480) {
        // Kept so changedPixels can compare the surface with it later.
        background = makeBackground(width, height);
        writePngFile(background, folder.file("background.png"));
        studio = makeStudio(script, folder.file("background.png"), messages);
        studio->show();
        // A press edits only while a window of the studio has focus, which a loaded machine gives late.
        ASSERT_TRUE(QTest::qWaitForWindowActive(studio.get(), 20000));
        // ASSERT here returns from start only; the test goes on and fails further down.
        ASSERT_TRUE(QTest::qWaitFor([this] { return studio->framesPresented() >= 3; }, 20000)) << "no frames presented";
        // Clicks here come long after the studio took focus: no press is the one that gave it.
        studio->view().setFocusClickInterval(0);
        // Brings the overlay's geometry up to the loaded scene before any press is tested against
        // it.
        studio->view().refreshPlacement();
    }
    const EngineState& state() { return studio->control().state(); }
    QAction* action(const char* name) { return studio->findChild<QAction*>(name); }

    // Declared before studio, so the background file outlives the studio.
    TempFolder folder;
    Image background;
    std::vector<std::string> messages;  // before the studio, which records into it until it is gone
    std::unique_ptr<StudioWindow> studio;
};

TEST_F(StudioOverlayTest, AClickOnTheSparksSceneMovesTheRandomAreaKeepingItsSizeAsOneStep) {
    start(kDemo + "/sparks.scene");

    // The click is outside the area, so the 20 x 10 area is centred on it: 90..110 by 195..205, as
    // one history step.
    QTest::mouseClick(&studio->view(), Qt::LeftButton, {}, QPoint(100, 200));

    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 90);
    EXPECT_EQ(state().RandomEmitXUp, 110);
    EXPECT_EQ(state().RandomEmitYLow.toDouble(), 195);
    EXPECT_EQ(state().RandomEmitYUp, 205);
    EXPECT_EQ(state().EmitterXPos, 320) << "the emitter places nothing in this scene";
    ASSERT_NE(studio->history().nextUndo(), nullptr);
    EXPECT_EQ(studio->history().nextUndo()->label, "Move emitter area");
    // The text after << is built only when the check fails, so front() is read only when messages
    // holds something.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioOverlayTest, DraggingTheAreaOrOneOfItsCornersChangesOnlyWhatItHolds) {
    start(kDemo + "/sparks.scene");
    HostView& view = studio->view();

    // The area covers 310..330 x 430..440 of the engine rectangle at (0, 0).
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(320, 435));
    QTest::mouseMove(&view, QPoint(300, 400));
    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 310) << "nothing changes under the component mid-drag";
    // The release is (-40, -40) from the press: the area goes to 270..290 by 390..400.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(280, 395));
    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 270);
    EXPECT_EQ(state().RandomEmitXUp, 290);
    EXPECT_EQ(state().RandomEmitYLow.toDouble(), 390);
    EXPECT_EQ(state().RandomEmitYUp, 400);

    // The bottom-right corner sits on the outer edge of the area's last pixel.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(291, 401));
    // The corner at (291, 401) moves by (40, 20): xUp 290 to 330 and yUp 400 to 420, the other
    // bounds stay.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(331, 421));
    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 270);
    EXPECT_EQ(state().RandomEmitXUp, 330);
    EXPECT_EQ(state().RandomEmitYLow.toDouble(), 390);
    EXPECT_EQ(state().RandomEmitYUp, 420);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioOverlayTest, TheEmitterIsDraggedFromWhereItIsNotJumpedToThePointer) {
    const std::string scene = folder.file("point.scene");
    {
        // A scene of its own that places the rectangle and emitter as the comment below states,
        // then starts the particles.
        std::ofstream out(scene);
        out << "Component(\"Sparkwell\").Object.InitializeEngine BackgroundObject.hDC, BackgroundObject.hWnd, 300, 200, "
               "100, 50, 150, 80, 60, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 20, 20, 40, \""
            << kDemo << "/spark.bmp\", 0, 0, 0, \"" << kDemo
            << "/spark_mask.bmp\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\nComponent(\"Sparkwell\").Object.StartParticles\r\n";
    }
    start(scene);
    // The emitter is at (150, 80) of the rectangle at (100, 50): (250, 130) on the host.
    QTest::mousePress(&studio->view(), Qt::LeftButton, {}, QPoint(252, 128));
    // Pressed 2 pixels off the emitter and released 30 right and 20 down: it moves by that offset
    // to (180, 100), where jumping to the pointer would give (182, 98).
    QTest::mouseRelease(&studio->view(), Qt::LeftButton, {}, QPoint(282, 148));
    EXPECT_EQ(state().EmitterXPos, 180);
    EXPECT_EQ(state().EmitterYPos, 100);
}

TEST_F(StudioOverlayTest, ThePressThatBringsTheStudioToTheFrontMovesNothing) {
    start(kDemo + "/sparks.scene");
    // Every press counts as coming just after the studio gained focus (at show).
    studio->view().setFocusClickInterval(24 * 3600 * 1000);

    // With every press taken as the focus click, this one must leave the bounds and the history
    // untouched.
    QTest::mouseClick(&studio->view(), Qt::LeftButton, {}, QPoint(100, 200));

    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 310);
    EXPECT_EQ(state().RandomEmitYUp, 440);
    EXPECT_EQ(studio->history().nextUndo(), nullptr);

    // A drag that starts on the area is meant, whatever the focus.
    QTest::mousePress(&studio->view(), Qt::LeftButton, {}, QPoint(320, 435));
    // 320 to 330 moves xLow 310 to 320.
    QTest::mouseRelease(&studio->view(), Qt::LeftButton, {}, QPoint(330, 435));
    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 320);
}

TEST_F(StudioOverlayTest, TheOverlayDrawsOverTheViewAndSwitchesOff) {
    start(kDemo + "/sparks.scene");
    QAction* show = action("showEffectOverlay");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isChecked()) << "on by default";
    HostView& view = studio->view();
    ASSERT_NE(view.overlay(), nullptr);
    // Pausing keeps the picture still between the grabs compared below.
    studio->control().PauseParticles();
    QTest::qWait(50);

    // A grid point of the area's outline: drawn over the picture, never into the view itself.
    auto shownAt = [&](QPoint onView) {
        const QImage window = studio->grab().toImage();
        return window.pixel(view.mapTo(studio.get(), onView)) & 0xFFFFFFu;
    };
    // (310, 430) is the area's top-left corner, on its outline.
    const QPoint corner(310, 430);
    EXPECT_NE(shownAt(corner), view.picture().pixel(corner) & 0xFFFFFFu) << "the overlay is not drawn";
    EXPECT_EQ(view.grab().toImage().pixel(corner) & 0xFFFFFFu, view.picture().pixel(corner) & 0xFFFFFFu);

    // Triggering the checked action turns the overlay off.
    show->trigger();
    EXPECT_FALSE(view.overlayVisible());
    EXPECT_EQ(shownAt(corner), view.picture().pixel(corner) & 0xFFFFFFu) << "the overlay is still drawn";
    // Without it there are no handles: a press on the area's corner is a plain click there.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(310, 430));
    EXPECT_EQ(state().RandomEmitXLow.toDouble(), 300);
    EXPECT_EQ(state().RandomEmitYLow.toDouble(), 425);
}

TEST_F(StudioOverlayTest, FitOnASmallerPictureBringsTheSparksIntoItAndUndoTakesItBack) {
    // A 320 x 200 picture under the scene's 640 x 480 rectangle.
    start(kDemo + "/sparks.scene", 320, 200);
    EXPECT_TRUE(studio->statusMessage().contains("640 x 480 on a 320 x 200 picture"))
        << studio->statusMessage().toStdString();

    studio->fitEffectToPicture();

    // The fit sets HostRect, Width and Height together and scales the bounds 430 to 179 and 440 to
    // 183, as fitChanges does.
    EXPECT_EQ(studio->control().HostRect, (Rect{0, 0, 320, 200}));
    EXPECT_EQ(state().Width.toDouble(), 320);
    EXPECT_EQ(state().Height, 200);
    EXPECT_EQ(state().RandomEmitYLow.toDouble(), 179);
    EXPECT_EQ(state().RandomEmitYUp, 183);
    const int frames = studio->framesPresented();
    // Five more frames, up to 20 seconds, give the sparks time to reach the surface.
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->framesPresented() >= frames + 5; }, 20000));
    EXPECT_GT(changedPixels(studio->host().surface(), background, QRect(0, 0, 320, 200)), 0) << "no sparks on the picture";

    // One undo takes back the whole fit: rectangle and bounds.
    ASSERT_TRUE(studio->undo());
    EXPECT_EQ(studio->control().HostRect, (Rect{0, 0, 640, 480}));
    EXPECT_EQ(state().RandomEmitYLow.toDouble(), 430);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioOverlayTest, TheStatusBarSuggestsFitWhileThePictureAndTheRectangleDiffer) {
    start(kDemo + "/snow.scene");  // looks at the placement once the script has run
    EXPECT_FALSE(studio->statusMessage().contains("Fit effect")) << "the sizes match";

    // The same script on a larger picture: the same rectangle, now smaller than the picture.
    writePngFile(makeBackground(800, 600), folder.file("larger.png"));
    // The script's 640 x 480 rectangle stays, so the hint now appears.
    ASSERT_TRUE(studio->openBackground(folder.file("larger.png")));
    studio->view().refreshPlacement();

    EXPECT_TRUE(studio->statusMessage().contains("640 x 480 on a 800 x 600 picture"))
        << studio->statusMessage().toStdString();
    studio->fitEffectToPicture();
    // After the fit the sizes match and the hint is gone.
    EXPECT_FALSE(studio->statusMessage().contains("Fit effect"));
}

TEST_F(StudioOverlayTest, FitOnALargerPictureLetsTheSnowFallOverAllOfIt) {
    start(kDemo + "/snow.scene", 800, 600);

    studio->fitEffectToPicture();

    EXPECT_EQ(studio->control().HostRect, (Rect{0, 0, 800, 600}));
    EXPECT_EQ(state().EmitterXPos, 400);
    // -16 stays: above the top before and after.
    EXPECT_EQ(state().EmitterYPos, -16);
    // Flakes reborn after the fit start anywhere across the new width.
    const int frames = studio->framesPresented();
    // Sixty more frames, up to 30 seconds, let flakes be reborn across the new width and fall.
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->framesPresented() >= frames + 60; }, 30000));
    const Surface& host = studio->host().surface();
    // QRect(641, 0, 159, 600) covers x 641..799, right of the old rectangle; the next covers y
    // 481..599, below it.
    EXPECT_GT(changedPixels(host, background, QRect(641, 0, 159, 600)), 0) << "no snow right of the old rectangle";
    EXPECT_GT(changedPixels(host, background, QRect(0, 481, 800, 119)), 0) << "no snow below the old rectangle";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace sparkwell::test
