// What an author meets first in the studio's menus and files: the title after Save As, where
// the save dialogs start, what Recent lists, the question before edits are dropped, the
// shortcuts and the menu bar's letters.
#include "studio/effect_overlay.h"
#include "studio/host_view.h"
#include "studio/scene_scroll.h"
#include "studio/shortcut_list.h"
#include "studio/studio_window.h"
#include "support/world.h"
#include "studio_support.h"

#include "platform/imageio/image_files.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace sparkwell::test {
namespace {

// Each test gets fresh temporary folders for settings and scene files; start must run before
// anything touches studio, which stays null until then.
class StudioMenusTest : public ::testing::Test {
protected:
    // Both the native and the INI user-scope QSettings paths go to the fixture's own folder, so
    // whatever the studio keeps through QSettings in either format starts empty and never mixes
    // with another run's.
    void SetUp() override {
        const QString settingsFolder = QString::fromStdString(settings.path().string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
    }
    // Writes a 640 x 480 background, builds the studio on the script and waits up to 20 seconds
    // each for an active window and an enabled tmrInit; a failed ASSERT here returns from start
    // only, so the test goes on with a half-started studio.
    void start(const std::string& script, bool answerAtOnce = true) {
        writePngFile(makeBackground(640, 480), folder.file("background.png"));
        studio = makeStudio(script, folder.file("background.png"), messages, answerAtOnce);
        // Taking out the script just opened lets a test expect an empty Recent list right after
        // start.
        studio->recentFiles().remove(QString::fromStdString(script));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(studio.get(), 20000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return studio->control().tmrInit().enabled(); }, 20000));
        // An interval of 0 keeps any press from being taken as the click that gave the studio
        // focus, which would move nothing.
        studio->view().setFocusClickInterval(0);
        // At zoom 1 a point on the view is the same point on the host picture, which the fountain
        // drag relies on when it adds engine coordinates to the rectangle's corner.
        studio->sceneScroll().setZoom(1.0);
    }
    // findChild returns null when no action has that object name, and callers trigger the result
    // without a check.
    QAction* action(const char* name) { return studio->findChild<QAction*>(name); }

    // Declared before studio, so both folders are removed only after the studio is destroyed.
    TempFolder settings;
    TempFolder folder;
    std::vector<std::string> messages;
    std::unique_ptr<StudioWindow> studio;
};

TEST_F(StudioMenusTest, SaveAsRenamesTheTitleAndTheNextDialogStartsInThatFolder) {
    start(kDemo + "/snow.scene");
    // The first save dialog opens in the user's Documents folder, or in the home folder where the
    // platform reports none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(studio->saveDialogFolder(), documents.isEmpty() ? QDir::homePath() : documents)
        << "not the program's own assets";
    EXPECT_TRUE(studio->windowTitle().contains("snow.scene"));

    TempFolder mine;
    // The name carries no extension; the title check below expects ".scene" to be added.
    ASSERT_TRUE(studio->saveSceneAs(mine.file("evening")));

    EXPECT_TRUE(studio->windowTitle().contains("evening.scene")) << studio->windowTitle().toStdString();
    EXPECT_FALSE(studio->windowTitle().contains("snow.scene")) << studio->windowTitle().toStdString();
    // Compared as canonical paths because the temporary folder may be reached through a symbolic
    // link, which would make equal folders differ as strings.
    EXPECT_EQ(QDir(studio->saveDialogFolder()).canonicalPath(),
              QDir(QString::fromStdString(mine.path().string())).canonicalPath());
}

TEST_F(StudioMenusTest, RecentListsWhatWasOpenedByPathButNotWhatRunsAgain) {
    start(kDemo + "/snow.scene");
    EXPECT_TRUE(studio->recentFiles().files().isEmpty());
    // The 20 ms wait gives the run again time to finish before Recent is read again.
    action("runAgain")->trigger();
    QTest::qWait(20);
    EXPECT_TRUE(studio->recentFiles().files().isEmpty()) << "a run again is no file the author chose";

    // Opening by path is what adds to Recent: exactly one entry, the sparks scene.
    ASSERT_TRUE(studio->openSceneScript(kDemo + "/sparks.scene"));
    ASSERT_EQ(studio->recentFiles().files().size(), 1);
    EXPECT_TRUE(studio->recentFiles().files().front().endsWith("sparks.scene"));
}

TEST_F(StudioMenusTest, APresetOpenedFromTheGalleryStaysOutOfRecent) {
    start(kDemo + "/snow.scene");
    // Armed before the trigger so it fires while the gallery is the active modal widget: it picks
    // the first preset if the list has any and accepts; with no modal dialog it does nothing and
    // the path check fails.
    QTimer::singleShot(100, [] {
        auto* gallery = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (gallery == nullptr) return;
        if (auto* list = gallery->findChild<QListWidget*>(); list != nullptr && list->count() > 0) list->setCurrentRow(0);
        gallery->accept();
    });
    action("newFromPreset")->trigger();
    QTest::qWait(50);
    // The preset's path shows it was opened, yet Recent must stay empty.
    EXPECT_TRUE(studio->scriptPath().find("presets") != std::string::npos) << studio->scriptPath();
    EXPECT_TRUE(studio->recentFiles().files().isEmpty())
        << studio->recentFiles().files().join(", ").toStdString();
}

TEST_F(StudioMenusTest, TheUnsavedEditsQuestionBlocksTheSceneAndOpensOnce) {
    // With answerAtOnce false the question is a real box that the timer has to answer.
    start(kDemo + "/sparks.scene", /*answerAtOnce=*/false);
    studio->applyEdit("Move emitter", {{"EmitterXPos", "100"}});
    ASSERT_TRUE(studio->hasUnsavedEdits());

    // Both start at values the timer must overwrite: boxesSeen stays -1 if the timer never ran,
    // and secondAsk must turn false through the nested ask.
    int boxesSeen = -1;
    bool secondAsk = true;
    // Armed before the blocking mayDropEdits below, this runs while the question is open: it asks
    // again, counts visible message boxes, tries a click and Ctrl+Z on the scene, then presses
    // Cancel on the box it found.
    QTimer::singleShot(200, [&] {
        // A second ask while the first is open does not open another.
        secondAsk = studio->mayDropEdits();
        boxesSeen = 0;
        QMessageBox* open = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                ++boxesSeen;
                open = box;
            }
        // Under it the scene takes no press and no Ctrl+Z.
        QTest::mouseClick(&studio->view(), Qt::LeftButton, {}, QPoint(100, 200));
        QTest::keyClick(studio.get(), Qt::Key_Z, Qt::ControlModifier);
        if (open != nullptr) open->button(QMessageBox::Cancel)->click();
    });

    // Cancel makes the ask return false, keeping the edits.
    EXPECT_FALSE(studio->mayDropEdits()) << "Cancel keeps the edits";
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_FALSE(secondAsk);
    // The edit must still be the next undo, with nothing to redo and EmitterXPos at 100, so
    // neither the click nor Ctrl+Z reached the scene while the box was open.
    ASSERT_NE(studio->history().nextUndo(), nullptr);
    EXPECT_EQ(studio->history().nextUndo()->label, "Move emitter") << "the scene changed under the question";
    EXPECT_FALSE(studio->history().canRedo()) << "Ctrl+Z undid the edit under the question";
    EXPECT_EQ(studio->control().state().EmitterXPos, 100);
}

TEST_F(StudioMenusTest, HelpListsTheMenusShortcutsAndTheEngineCommandsHaveKeys) {
    start(kDemo + "/snow.scene");
    // Each listed line reads "Menu > Item", a tab and the shortcut; Undo and Fit to window are
    // checked only up to the tab, so any key for them passes.
    const QString listed = menuShortcutsText(*studio->menuBar());
    for (const char* line : {"Edit > Undo\t", "Engine > Start\tF6", "Engine > Stop\tShift+F6", "Engine > Pause\tF7",
                             "Engine > Resume\tShift+F7", "Engine > Clear\tF8", "Engine > Hide\tF9",
                             "Engine > Show\tShift+F9", "View > Fit to window\t"})
        EXPECT_TRUE(listed.contains(QString::fromUtf8(line))) << line << "\nin:\n" << listed.toStdString();

    // F7 pauses the scene as the menu does.
    studio->activateWindow();
    // F7 is sent to the window, not through the menu, and after 20 ms the engine must read Paused.
    QTest::keyClick(studio.get(), Qt::Key_F7);
    QTest::qWait(20);
    EXPECT_EQ(studio->engineStateText(), "Paused");
}

TEST_F(StudioMenusTest, EveryMenuLetterOpensOneMenuAndPicksOneCommand) {
    start(kDemo + "/snow.scene");
    std::set<QChar> bar;
    // Every top-level item needs a letter and no two may share one, or Alt with that letter would
    // open two menus.
    for (QAction* top : studio->menuBar()->actions()) {
        const QChar letter = mnemonicOf(top->text());
        ASSERT_FALSE(letter.isNull()) << top->text().toStdString() << " has no letter";
        EXPECT_TRUE(bar.insert(letter).second) << "Alt+" << QString(letter).toStdString() << " opens two menus";
        // A top-level action without a menu has nothing inside to check.
        if (top->menu() == nullptr) continue;
        std::set<QChar> inMenu;
        // Inside one menu an item may have no letter, but letters that are given must be distinct;
        // they may repeat across different menus.
        for (QAction* a : top->menu()->actions()) {
            const QChar l = mnemonicOf(a->text());
            if (!l.isNull()) {
                EXPECT_TRUE(inMenu.insert(l).second)
                    << top->text().toStdString() << ": '" << QString(l).toStdString() << "' twice";
            }
        }
    }
}

// --- a small area is moved by its inside ---

TEST(SmallAreaHandles, TheInsideOfAnyAreaMovesItAndTheGripsResize) {
    // A label for the trace and the area's rectangle in pixels.
    struct Case {
        const char* what;
        QRect area;
    };
    // The sparks fountain's 12 x 6 area, a thin one and one large enough for grips on it.
    const Case cases[] = {{"12 x 6", QRect(300, 200, 12, 6)}, {"2 x 40", QRect(300, 200, 2, 40)},
                          {"100 x 60", QRect(300, 200, 100, 60)}};
    // QRect's right and bottom are the last pixel: the 12 x 6 area at (300, 200) spans x 300..311
    // and y 200..205.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An area with random placement on both axes, as when both pairs of bounds are set.
        PlacementGeometry g;
        g.kind = PlacementKind::Area;
        g.randomX = g.randomY = true;
        g.area = c.area;
        // The centre must be the move handle and each grip centre must pick its own corner, even
        // on the 2 x 40 area.
        EXPECT_EQ(handleAt(g, c.area.center()), PlacementHandle::Area);
        // The four centres come in the order top-left, top-right, bottom-left, bottom-right.
        const auto grips = gripCentres(c.area);
        EXPECT_EQ(handleAt(g, grips[0]), PlacementHandle::TopLeft);
        EXPECT_EQ(handleAt(g, grips[1]), PlacementHandle::TopRight);
        EXPECT_EQ(handleAt(g, grips[2]), PlacementHandle::BottomLeft);
        EXPECT_EQ(handleAt(g, grips[3]), PlacementHandle::BottomRight);
        // Every pixel of the area is free of grips when it is small.
        if (c.area.width() < 18 || c.area.height() < 18) {
            // Every pixel is checked when a side is under 18; with the grip checks above, this
            // means a small area's grip centres lie outside its pixels. ASSERT stops at the first
            // failing pixel.
            for (int y = c.area.top(); y <= c.area.bottom(); ++y)
                for (int x = c.area.left(); x <= c.area.right(); ++x)
                    ASSERT_EQ(handleAt(g, QPoint(x, y)), PlacementHandle::Area) << x << "," << y;
        }
    }
}

TEST_F(StudioMenusTest, TheSparksFountainsSmallAreaIsDraggedByItsInsideKeepingItsSize) {
    // The preset's emit area is under 18 pixels wide, the small case above met in a live studio.
    start(std::string(SPARKWELL_ASSETS) + "/presets/sparks_fountain.scene");
    studio->view().refreshPlacement();
    const EngineState& s = studio->control().state();
    const double xLow = s.RandomEmitXLow.toDouble(), yLow = s.RandomEmitYLow.toDouble();
    const int xUp = s.RandomEmitXUp, yUp = s.RandomEmitYUp;
    // Holds the premise: a wider preset would no longer test the inside of a small area.
    ASSERT_LT(xUp - xLow, 18);
    const QRect engine = engineRectOf(studio->control().HostRect);
    // The midpoint of the bounds, moved by the engine rectangle's corner onto the view.
    const QPoint inside = engine.topLeft() + QPoint(int(xLow + xUp) / 2, int(yLow + yUp) / 2);

    // The release lands 40 right and 20 down from the press; the bounds must shift by exactly
    // that, whatever the move in between.
    QTest::mousePress(&studio->view(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(&studio->view(), inside + QPoint(20, 10));
    QTest::mouseRelease(&studio->view(), Qt::LeftButton, {}, inside + QPoint(40, 20));

    EXPECT_EQ(s.RandomEmitXLow.toDouble(), xLow + 40);
    EXPECT_EQ(s.RandomEmitXUp, xUp + 40);
    EXPECT_EQ(s.RandomEmitYLow.toDouble(), yLow + 20);
    EXPECT_EQ(s.RandomEmitYUp, yUp + 20);
    ASSERT_NE(studio->history().nextUndo(), nullptr);
    EXPECT_EQ(studio->history().nextUndo()->label, "Move emitter area");
}

}  // namespace
}  // namespace sparkwell::test
