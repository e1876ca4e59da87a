// How the studio's windows fit the screen, and the scene at any zoom. The StudioFits cases run
// again on a 1280x1024 and a 1024x768 screen (see CMakeLists.txt); they check against whatever
// screen they find.
#include "studio/effect_overlay.h"
#include "studio/elided_label.h"
#include "studio/host_view.h"
#include "studio/scene_scroll.h"
#include "studio/sprite_maker_dialog.h"
#include "studio/studio_window.h"
#include "studio/timeline/scene_timeline.h"
#include "studio/window_fit.h"
#include "support/world.h"
#include "studio_support.h"

#include "platform/imageio/image_files.h"
#include "platform/qt/qt_widgets.h"
#include "windows/designer/frm_debug.h"
#include "windows/pictures/frm_file_selector.h"

#include <QAction>
#include <QScreen>
#include <QSettings>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace sparkwell::test {
namespace {

// The usable part of the primary screen, without panels or task bars. It is read on each call, so
// the checks follow whatever screen the run has.
QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// --- sizes alone ---

struct ScreenCase {
    const char* what;
    QRect available;
};

// Made-up screens for the size functions alone: two take 40 pixels off the height for a panel, and
// the third starts at x 1280, so a result must be offset by the screen's top-left and not assume
// (0, 0).
const ScreenCase kScreens[] = {
    {"1280x1024 with a panel", QRect(0, 0, 1280, 1024 - 40)},
    {"1024x768 with a panel", QRect(0, 0, 1024, 768 - 40)},
    {"a second screen to the right", QRect(1280, 0, 1024, 768)},
};

TEST(WindowFit, TheStudioTakesThePictureAndItsChromeWithinTheScreen) {
    // Border widths of 4 on the left, 30 on top, 4 on the right and 4 below, so the frame adds 8
    // across and 34 down; the +8 and +34 checks below come from these.
    const QMargins frame(4, 30, 4, 4);
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.what);
        // A 640 x 480 picture with 330 pixels of chrome below it and none beside it.
        const QSize size = studioSizeFor(QSize(640, 480), QSize(0, 330), c.available, frame);
        EXPECT_LE(size.width() + 8, c.available.width());
        EXPECT_LE(size.height() + 34, c.available.height());
        // Where it fits it is the picture at 1:1 and all around it.
        if (480 + 330 + 34 <= c.available.height()) {
            EXPECT_EQ(size, QSize(640, 810));
        }
        // A large picture leaves no part of the window off the screen.
        const QSize big = studioSizeFor(QSize(1920, 1080), QSize(0, 330), c.available, frame);
        EXPECT_LE(big.width() + 8, c.available.width());
        EXPECT_LE(big.height() + 34, c.available.height());
    }
}

TEST(WindowFit, AToolWindowOpensWholeBesideOrOverTheStudio) {
    struct Case {
        const char* what;
        QRect studio;
        QSize tool;
        // Set where the case expects the tool to the right of the studio whenever the screen has
        // room for it there.
        bool besideRight;
    };
    // The Designer is 896 wide; the File Selector about 560.
    const Case cases[] = {
        {"narrow studio, room on the right", QRect(0, 0, 360, 600), QSize(896, 700), true},
        {"studio at the left, wide Designer", QRect(0, 0, 960, 700), QSize(896, 700), false},
        {"studio at the right, room on the left", QRect(400, 20, 600, 600), QSize(300, 500), false},
        {"studio filling the screen", QRect(0, 0, 1024, 728), QSize(560, 420), false},
        {"tool taller than the screen's rest", QRect(0, 300, 300, 400), QSize(560, 700), true},
    };
    for (const ScreenCase& s : kScreens) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.what) + ": " + c.what);
            // Each case is moved to the screen's origin, so it also runs on the screen at x 1280.
            const QRect studio = c.studio.translated(s.available.topLeft());
            // placeBeside gives only the tool's top-left; the tool's size completes the rectangle.
            const QRect placed(placeBeside(studio, c.tool, s.available), c.tool);
            // A tool larger than the screen cannot lie wholly on it, so containment is checked
            // only when the tool fits.
            if (c.tool.width() <= s.available.width() && c.tool.height() <= s.available.height()) {
                EXPECT_TRUE(s.available.contains(placed)) << placed.x() << "," << placed.y();
            }
            // 12 is the gap between the windows. For the narrow studio on the 1280 screen: 359 +
            // 12 + 896 = 1267 <= 1279, so the tool must start right of x 359; on the 1024 screens
            // 1267 exceeds the right edge and nothing is required.
            if (c.besideRight && studio.right() + 12 + c.tool.width() <= s.available.right()) {
                EXPECT_GT(placed.left(), studio.right()) << "there is room beside the studio";
            }
            // Where it must lie over the studio it leaves as much of it in view as the screen allows.
            const int hidden = (placed & studio).width();
            // What the screen forces over the studio: the tool's width less the width the studio
            // leaves free. A 560-wide tool beside a 1024-wide studio on a 1024 screen may hide all
            // 560; on the 1280 screen it must hide at most 304, plus 12 for the gap.
            const int leastHidden = std::max(0, c.tool.width() - (s.available.width() - studio.width()));
            EXPECT_LE(hidden, std::max(leastHidden, 0) + 12) << "hides " << hidden << " of the studio's width";
        }
    }
}

// These examples show the lesser of the two ratios. 1280 / 640 = 2 beats 2000 / 480, and 320 / 640
// = 0.5 beats 480 / 480. An empty picture gives 1 and no division.
TEST(WindowFit, FitScaleShowsTheWholePicture) {
    EXPECT_DOUBLE_EQ(fitScale(QSize(640, 480), QSize(640, 480)), 1.0);
    EXPECT_DOUBLE_EQ(fitScale(QSize(640, 480), QSize(1280, 2000)), 2.0);
    EXPECT_DOUBLE_EQ(fitScale(QSize(640, 480), QSize(320, 480)), 0.5);
    EXPECT_DOUBLE_EQ(fitScale(QSize(), QSize(320, 480)), 1.0);
}

// --- the studio on the screen ---

class StudioFits : public ::testing::Test {
protected:
    // Each StudioFits case calls this first; the picture's size is set by the background written
    // here, at the given size.
    void start(const std::string& script, QSize picture = QSize(640, 480)) {
        // The studio remembers recent files in the user's settings: the test's own, here.
        const QString settingsFolder = QString::fromStdString(folder.file("settings"));
        // Both formats are redirected so that no stored setting from outside the test changes the
        // studio's start.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
        writePngFile(makeBackground(picture.width(), picture.height()), folder.file("background.png"));
        // Message boxes the studio shows are gathered into messages.
        studio = makeStudio(script, folder.file("background.png"), messages);
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get(), 20000));
        // Two presented frames mean the studio has drawn after showing; the short wait after this
        // lets the follow-up fit settle.
        ASSERT_TRUE(QTest::qWaitFor([this] { return studio->framesPresented() >= 2; }, 20000));
        QTest::qWait(50);  // the fit that follows the first show
    }
    // Whole on the screen where it fits on it; its title bar on it where the screen is smaller.
    void expectWholeOnScreen(const QWidget& window, const char* what) {
        // The frame geometry includes the title bar and the borders, not only the client area.
        const QRect frame = window.frameGeometry();
        const bool fits = frame.width() <= screenArea().width() && frame.height() <= screenArea().height();
        // A window larger than the screen passes if its top-left corner, and so its title bar, is
        // on the screen.
        EXPECT_TRUE(fits ? screenArea().contains(frame) : screenArea().contains(frame.topLeft()))
            << what << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " on " << screenArea().width() << "x" << screenArea().height();
    }
    QAction* action(const char* name) { return studio->findChild<QAction*>(name); }

    TempFolder folder;
    std::vector<std::string> messages;
    // Declared last, so it is destroyed first, while the messages its callback fills and the
    // folder holding its files still exist.
    std::unique_ptr<StudioWindow> studio;
};

TEST_F(StudioFits, OpensWholeWithTheWholePictureAndTheTimelineInView) {
    start(kDemo + "/snow.scene");
    expectWholeOnScreen(*studio, "the studio");
    SceneScroll& scroll = studio->sceneScroll();
    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll.verticalScrollBar()->isVisible());
    // The picture's rectangle must lie inside the viewport, which with no scroll bars means none
    // of it is hidden.
    EXPECT_TRUE(scroll.viewport()->rect().contains(QRect(studio->view().pos(), studio->view().size())))
        << "the picture is cut";
    // 1:1 where the screen has room for it, smaller where it has not; never larger at start.
    EXPECT_LE(scroll.zoom(), 1.0);
    // Only a tall screen is required to show 1:1, since the picture, the chrome and the window
    // frame need about 850 pixels.
    if (screenArea().height() >= 1000) {
        EXPECT_DOUBLE_EQ(scroll.zoom(), 1.0);
    }
    // The timeline's origin is mapped into the studio's coordinates so it can be compared with the
    // studio's own rectangle.
    const QRect timeline(studio->timeline().mapTo(studio.get(), QPoint(0, 0)), studio->timeline().size());
    EXPECT_TRUE(studio->timeline().isVisible());
    EXPECT_TRUE(studio->rect().contains(timeline));
}

TEST_F(StudioFits, APictureLargerThanTheScreenOpensWholeAndShrunk) {
    // 1600 x 1200 is larger than any of the screens the cases run on, so the fit has to shrink it.
    start(kDemo + "/snow.scene", QSize(1600, 1200));
    expectWholeOnScreen(*studio, "the studio");
    SceneScroll& scroll = studio->sceneScroll();
    EXPECT_LT(scroll.zoom(), 1.0);
    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll.verticalScrollBar()->isVisible());
    EXPECT_TRUE(studio->timeline().isVisible());
}

TEST_F(StudioFits, AMaximisedStudioFitsThePictureToTheWindowCentred) {
    start(kDemo + "/snow.scene");
    // Almost the whole screen, so the fit zoom can differ from 1.
    studio->resize(screenArea().size() - QSize(20, 40));
    QTest::qWait(50);
    SceneScroll& scroll = studio->sceneScroll();
    // The viewport's size without scroll bars, which is the area the fit uses.
    const QSize area = scroll.maximumViewportSize();
    EXPECT_NEAR(scroll.zoom(), fitScale(QSize(640, 480), area), 1e-9);
    const QRect shown(studio->view().pos(), studio->view().size());
    // Centred within one pixel, allowing for rounding of the scaled size.
    EXPECT_LE(std::abs(shown.center().x() - scroll.viewport()->rect().center().x()), 1);
    EXPECT_LE(std::abs(shown.center().y() - scroll.viewport()->rect().center().y()), 1);
}

TEST_F(StudioFits, TheDesignerAndTheFileSelectorOpenWholeOnTheScreen) {
    start(kDemo + "/snow.scene");
    studio->openDesigner();
    ASSERT_TRUE(studio->windows().hasDesigner());
    QWidget* designer = qtWidgetOf(studio->windows().designer().window());
    ASSERT_NE(designer, nullptr);
    ASSERT_TRUE(designer->isVisible());
    QTest::qWait(20);
    expectWholeOnScreen(*designer, "the Designer");
    // Overlap fails only where the screen is wide enough for both frames and a 12-pixel gap side
    // by side.
    EXPECT_FALSE(designer->frameGeometry().intersects(studio->frameGeometry()) &&
                 screenArea().width() >= studio->frameGeometry().width() + designer->frameGeometry().width() + 12)
        << "over the studio while there is room beside it";

    // The File Selector is opened through the Designer's own button.
    studio->windows().designer().cmdSelectFile->click();
    ASSERT_TRUE(studio->windows().hasFileSelector());
    QWidget* selector = qtWidgetOf(studio->windows().fileSelector().window());
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->isVisible());
    QTest::qWait(20);
    expectWholeOnScreen(*selector, "the File Selector");
}

TEST_F(StudioFits, TheSpriteMakerOpensWholeOverTheStudio) {
    start(kDemo + "/snow.scene");
    // The callback returns an empty QString; the studio is the parent the dialog is placed over.
    SpriteMakerDialog dialog([](const std::string&, const SpriteRecipe&, std::optional<int>) { return QString(); },
                             QString(), studio.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
    expectWholeOnScreen(dialog, "the sprite maker");
    dialog.close();
}

// --- texts that do not fit ---

TEST(ElidedLabelTest, ATextTooLongEndsInAnEllipsisWithTheWholeTextAsItsTooltip) {
    ElidedLabel label;
    label.show();
    const QString whole = "The effect's rectangle is 640 x 480 on a 320 x 200 picture: fit it";
    label.setFullText(whole);
    // 80 pixels is far narrower than the sentence, so it must be cut.
    label.resize(80, 20);
    EXPECT_TRUE(label.elided());
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
    EXPECT_EQ(label.toolTip(), whole);
    // The text's full width plus a 20-pixel margin: the whole text shows again and the tooltip is
    // cleared.
    label.resize(label.fontMetrics().horizontalAdvance(whole) + 20, 20);
    EXPECT_EQ(label.text(), whole);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST_F(StudioFits, AStatusMessageLongerThanTheBarIsElidedWithItsWholeTextAtHand) {
    // The snow scene's 640 x 480 rectangle on a small picture: the bar suggests fitting it.
    start(kDemo + "/snow.scene", QSize(320, 200));
    // A 420-wide window makes the bar narrower than the fit suggestion.
    studio->resize(420, studio->height());
    QTest::qWait(20);
    // This makes the view re-check the effect's rectangle against the smaller picture, which
    // brings up the suggestion in the bar.
    studio->view().refreshPlacement();
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->statusMessage().contains("Fit effect to picture"); }, 5000))
        << studio->statusMessage().toStdString();
    auto* shown = studio->statusBar()->findChild<QLabel*>("statusMessage");
    ASSERT_NE(shown, nullptr);
    // Whether the message is cut depends on the font, so either the whole text or an ellipsis with
    // the whole text as tooltip passes.
    EXPECT_TRUE(shown->text() == studio->statusMessage() ||
                (shown->text().endsWith(QChar(0x2026)) && shown->toolTip() == studio->statusMessage()))
        << shown->text().toStdString();
    // Every text of the bar lies whole inside it.
    for (QLabel* label : studio->statusBar()->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        EXPECT_TRUE(studio->statusBar()->rect().contains(QRect(label->mapTo(studio->statusBar(), QPoint(0, 0)), label->size())))
            << label->objectName().toStdString();
        if (label != shown) {
            // Other labels are not elided, so each must be wide enough for all of its text.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
    }
}

// --- zoom: the view, the overlay and presses ---

TEST_F(StudioFits, AtAnyZoomTheOverlayDrawsAndPressesLandOnTheSameHostPixels) {
    // The sparks' area: 310..330 x 430..440 of a rectangle at (0, 0).
    start(kDemo + "/sparks.scene");
    studio->view().setFocusClickInterval(0);
    for (double zoom : {0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        studio->sceneScroll().setZoom(zoom);
        HostView& view = studio->view();
        // The view scales with the zoom: 320 x 240 at 0.5, 1280 x 960 at 2.
        EXPECT_EQ(view.size(), QSize(int(640 * zoom), int(480 * zoom)));
        EffectOverlay* overlay = view.overlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->geometry(), view.geometry());
        view.refreshPlacement();
        ASSERT_TRUE(overlay->shown().has_value());
        // The area stays 310..330 x 430..440 whatever the zoom.
        EXPECT_EQ(overlay->shown()->area, QRect(QPoint(310, 430), QPoint(330, 440))) << "kept in host pixels";
        // The area's edge drawn where the zoom puts it: the accent colour on its left edge.
        const QImage drawn = overlay->grab().toImage();
        // The area's left edge at half its height, scaled: (155, 217) at 0.5, (620, 870) at 2.
        const QPoint edge(int(310 * zoom), int(435 * zoom));
        EXPECT_NE(drawn.pixelColor(edge).alpha(), 0) << "nothing drawn at the area's edge";
        // Host point (100, 100) lies outside the area, so the overlay must be clear there.
        EXPECT_EQ(drawn.pixelColor(int(100 * zoom), int(100 * zoom)).alpha(), 0) << "drawn where nothing is";

        // A click at a view point moves the area's centre to the host pixel under it.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(100 * zoom), int(200 * zoom)));
        // The click falls on host pixel (100, 200); the area is 20 wide and 10 high, so its low
        // corner becomes (100 - 10, 200 - 5) = (90, 195).
        EXPECT_EQ(studio->control().state().RandomEmitXLow.toDouble(), 90);
        EXPECT_EQ(studio->control().state().RandomEmitYLow.toDouble(), 195);
        // Undoing the move returns the area to 310..330 for the next zoom.
        ASSERT_TRUE(studio->undo());
    }
}

TEST_F(StudioFits, CtrlWheelAndTheMenuSetTheZoomAndFitComesBack) {
    start(kDemo + "/snow.scene");
    SceneScroll& scroll = studio->sceneScroll();
    action("zoom200")->trigger();
    EXPECT_DOUBLE_EQ(scroll.zoom(), 2.0);
    // A fixed zoom from the menu takes the view out of fit mode.
    EXPECT_FALSE(scroll.fitsWindow());
    // One notch up (an angle delta of 120) with Ctrl takes the zoom from 2.0 to 2.5.
    QWheelEvent in(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll.viewport(), &in);
    EXPECT_DOUBLE_EQ(scroll.zoom(), 2.5);
    // Without Ctrl the wheel scrolls and leaves the zoom.
    QWheelEvent plain(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll.viewport(), &plain);
    EXPECT_DOUBLE_EQ(scroll.zoom(), 2.5);
    action("zoom50")->trigger();
    EXPECT_DOUBLE_EQ(scroll.zoom(), 0.5);
    // The menu marks the zoom in use as checked.
    EXPECT_TRUE(action("zoom50")->isChecked());
    action("zoomFit")->trigger();
    EXPECT_TRUE(scroll.fitsWindow());
    // Fit mode returns, and the zoom again equals the fit scale of the whole viewport.
    EXPECT_NEAR(scroll.zoom(), fitScale(QSize(640, 480), scroll.maximumViewportSize()), 1e-9);
}

}  // namespace
}  // namespace sparkwell::test
