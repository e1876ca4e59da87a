// The File Selector on real widgets: its layout as designed, and choosing, removing and applying
// pictures through the real open-file dialog.
#include "qt_support.h"

#include "windows/pictures/frm_file_selector.h"
#include "support/metafile_writers.h"
#include "support/world.h"

#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

using qttest::real;
using qttest::spinUntil;
using qttest::userClick;

// What the dialog was asked for when it showed.
struct DialogSeen {
    // Set to true only when the hook met a QFileDialog, so a test can tell a dialog that never
    // came from one that gave empty fields.
    bool shown = false;
    QString title;
    QStringList filters;
    QString selectedFilter;
    // Starts at Directory, a mode the selector is not expected to ask for, so a value left
    // unchanged shows the mode was never recorded.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    // The dialog's parent widget, compared with the selector window to show the window owns the
    // dialog.
    QWidget* owner = nullptr;
};

// The author's answer to the next open-file dialog: a typed path, or Cancel for nothing.
void answerFileDialog(std::optional<std::string> path, DialogSeen* seen = nullptr) {
    // The handler runs later, from inside the dialog's own event loop. So path is moved into the
    // lambda, and seen must outlive the click that opens the dialog.
    qttest::whenModalShows([path = std::move(path), seen](QWidget& shown) {
        auto* dialog = qobject_cast<QFileDialog*>(&shown);
        // Any other modal that shows is closed unanswered, so an unexpected box cannot hang the
        // test; seen stays unset and the test's checks fail instead.
        if (dialog == nullptr) {
            shown.close();
            return;
        }
        // Recorded before answering, because accepting or rejecting ends the dialog.
        if (seen != nullptr)
            *seen = {true, dialog->windowTitle(), dialog->nameFilters(), dialog->selectedNameFilter(),
                     dialog->fileMode(), dialog->parentWidget()};
        // nullopt stands for Cancel: reject makes the dialog return no file.
        if (!path) {
            dialog->reject();
            return;
        }
        dialog->selectFile(QString::fromStdString(*path));
        // The typed name is selected and the dialog accepted, and the dialog then reports that
        // name.
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
}

// Each test gets a fresh QtWorld and temp folder. The constructor sets every particle and mask
// slot to "0", the value Apply writes for a field naming no file.
class QtFileSelectorTest : public ::testing::Test {
protected:
    QtFileSelectorTest() {
        world.state().ParticleFile.fill("0");
        world.state().MaskingFile.fill("0");
    }

    // Shown as the Designer's button shows it, with the log cleared so a test sees its own lines.
    frmFileSelector& shown() {
        // Taken from the tool-window set and shown. Waiting until it is exposed makes the geometry
        // and visibility checks meaningful.
        frmFileSelector& s = world.windows.fileSelector();
        s.window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&real(s.window())));
        // Cleared after showing, so lines logged while the window loads its rows do not reach a
        // test's log comparison.
        world.context.clearEventLog();
        return s;
    }
    // Writes a solid-colour bitmap of width by height into the temp folder and returns its path.
    // For example, picture("spark.bmp", 6, 4) gives the 6 by 4 file whose width the Apply test
    // reads back as 6.
    std::string picture(const std::string& name, int width, int height) {
        return test::writeSolidBmp(folder, name, width, height, rgb(200, 100, 50));
    }
    // A preview counts as showing a picture when its real QLabel holds a non-null pixmap.
    static bool showsAPicture(const PictureBox* box) { return !real<QLabel>(*box).pixmap().isNull(); }

    qttest::QtWorld world;
    test::TempFolder folder;
};

// Frames are placed relative to the window, and each row's widgets relative to its frame, all at
// fixed pixel rectangles.
TEST_F(QtFileSelectorTest, ClientAreaAndWidgetsSitWhereTheyWereDesigned) {
    frmFileSelector& s = shown();
    QWidget& window = real(s.window());
    EXPECT_EQ(window.size(), QSize(821, 511));
    EXPECT_EQ(window.windowTitle().toStdString(), " Sparkwell 1.0 File Selector Module");

    auto& frame1 = real<QGroupBox>(*s.Frame1);
    auto& frame2 = real<QGroupBox>(*s.Frame2);
    EXPECT_EQ(frame1.geometry(), QRect(8, 8, 801, 225));
    EXPECT_EQ(frame2.geometry(), QRect(8, 240, 801, 225));
    EXPECT_EQ(frame1.title().toStdString(), "Particle Files");
    EXPECT_EQ(frame2.title().toStdString(), "Mask Files");
    EXPECT_EQ(frame1.parentWidget(), &window);
    EXPECT_EQ(real<QPushButton>(*s.cmdCancel).geometry(), QRect(600, 472, 97, 33));
    EXPECT_EQ(real<QPushButton>(*s.cmdApply).geometry(), QRect(712, 472, 97, 33));
    EXPECT_EQ(real<QPushButton>(*s.cmdApply).parentWidget(), &window);
    EXPECT_EQ(real<QPushButton>(*s.cmdApply).text().toStdString(), "Apply Files");

    // Row k's text box and buttons sit at rowY[k], 48 pixels apart. Its 49 x 49 preview sits 16
    // pixels higher at previewY[k], so row 2 is at y 136 and its preview at 120.
    const int rowY[] = {40, 88, 136, 184};
    const int previewY[] = {24, 72, 120, 168};
    const char* particleCaptions[] = {"Root pariticle:", "1st rebirth:", "2nd rebirth:", "3rd rebirth:"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        struct Side {
            QGroupBox& frame;
            TextBox* path;
            Button* choose;
            Button* remove;
            PictureBox* preview;
            Label* caption;
        };
        // Both frames are checked against the same coordinates, because the mask rows repeat the
        // particle layout inside Frame2.
        const std::vector<Side> sides = {
            {frame1, s.txtPFile[k], s.cmdPFile[k], s.cmdPFileDel[k], s.picPart[k], s.lblPFile[k]},
            {frame2, s.txtMaskFile[k], s.cmdMaskFile[k], s.cmdMaskFileDel[k], s.picMaskFile[k], s.lblMaskFile[k]},
        };
        for (const Side& side : sides) {
            const std::vector<std::pair<QWidget*, QRect>> places = {
                {qtWidgetOf(*side.path), QRect(182, rowY[k], 523, 19)},
                {qtWidgetOf(*side.choose), QRect(712, rowY[k], 17, 17)},
                {qtWidgetOf(*side.remove), QRect(736, rowY[k], 57, 17)},
                {qtWidgetOf(*side.preview), QRect(8, previewY[k], 49, 49)},
            };
            for (const auto& [widget, place] : places) {
                EXPECT_EQ(widget->geometry(), place) << widget->objectName().toStdString();
                EXPECT_EQ(widget->parentWidget(), &side.frame) << widget->objectName().toStdString();
                EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
            }
            const QLabel& caption = real<QLabel>(*side.caption);
            // Every caption starts at x 62. The next two checks require its whole text to fit its
            // width and its right edge to stay left of the path box at x 182.
            EXPECT_EQ(caption.geometry().topLeft(), QPoint(62, rowY[k]));
            // The whole caption shows ("1st rebirth mask:" was cut to "1st rebirth mas").
            EXPECT_LE(caption.fontMetrics().horizontalAdvance(caption.text()), caption.width()) << caption.text().toStdString();
            EXPECT_LT(caption.geometry().right(), qtWidgetOf(*side.path)->geometry().left());
            EXPECT_EQ(real<QPushButton>(*side.choose).text().toStdString(), "...");
            EXPECT_EQ(real<QPushButton>(*side.remove).text().toStdString(), "Remove");
        }
        // Only the particle captions are compared by text; the mask captions are checked only for
        // fitting.
        EXPECT_EQ(real<QLabel>(*s.lblPFile[k]).text().toStdString(), particleCaptions[k]);
    }
}

// Metafiles are played in a child process; here the parent is the desktop program with its
// event loop and toolkit threads, which the child must not trip over.
TEST_F(QtFileSelectorTest, MetafilePreviewsShowInTheDesktopProgram) {
    // A WMF goes into the first particle slot and an EMF into the first mask slot before the
    // window shows, so both kinds of metafile get previewed.
    world.state().ParticleFile[0] = test::writeMetafile(folder.file("shapes.wmf"), test::shapesWmf().file(48, 0, 0, 60, 40));
    world.state().MaskingFile[0] = test::writeMetafile(folder.file("triangle.emf"), test::triangleEmf());
    frmFileSelector& s = shown();
    // Reads the rows again from the state set above.
    s.UpdateFileInfo();
    // front() is read only when the expectation fails, that is, only when messages is not empty.
    EXPECT_TRUE(world.messages.empty()) << world.messages.front().text;
    for (PictureBox* box : {s.picPart[0], s.picMaskFile[0]}) {
        ASSERT_TRUE(box->picture().has_value());
        // Width 49 is the preview box's size from the layout test, not the metafile's own extent.
        EXPECT_EQ(box->picture()->width, 49) << "drawn at the size of its box";
        EXPECT_TRUE(showsAPicture(box));
    }
    // Pixels sampled inside the shapes drawn by each metafile.
    EXPECT_EQ(s.picPart[0]->picture()->at(16, 16), rgb(255, 0, 0)) << "the rectangle";
    EXPECT_EQ(s.picMaskFile[0]->picture()->at(24, 25), rgb(0, 160, 0)) << "the triangle";
}

TEST_F(QtFileSelectorTest, ChoosingAFileThroughTheDialogShowsItInItsRowAndLogsIt) {
    const std::string spark = picture("spark.bmp", 6, 4);
    frmFileSelector& s = shown();
    DialogSeen seen;
    answerFileDialog(spark, &seen);

    // Row 2 is used, so the checks also show that the chosen path lands in the clicked row and not
    // in the first.
    userClick(real<QPushButton>(*s.cmdPFile[2]));

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title.toStdString(), ": Please select an image file...");
    EXPECT_EQ(seen.owner, &real(s.window()));
    EXPECT_EQ(seen.mode, QFileDialog::AnyFile) << "the dialog does not insist that the file exist";
    // The combined picture filter comes first and is preselected, and the icon filter is last. A
    // label that carries its own semicolon list keeps it, and the patterns are added after it,
    // separated by spaces.
    ASSERT_EQ(seen.filters.size(), 6);
    EXPECT_EQ(seen.filters[0].toStdString(), "All Picture Files (*.bmp *.dib *.gif *.jpg *.wmf *.emf *.ico *.cur)");
    EXPECT_EQ(seen.filters[5].toStdString(), "Icons (*.ico;*.cur) (*.ico *.cur)");
    EXPECT_EQ(seen.selectedFilter, seen.filters[0]);

    EXPECT_EQ(real<QLineEdit>(*s.txtPFile[2]).text().toStdString(), spark);
    EXPECT_TRUE(showsAPicture(s.picPart[2]));
    EXPECT_TRUE(real<QPushButton>(*s.cmdPFileDel[2]).isEnabled());
    EXPECT_EQ(world.log(), "D: Particle file: " + spark + " loaded\r\n");
    // Choosing fills only the form; the engine state changes only when Apply Files is pressed.
    EXPECT_EQ(world.state().ParticleFile[2], "0") << "nothing reaches the engine before Apply Files";
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtFileSelectorTest, ClickingAPreviewActsLikeItsChooseButton) {
    const std::string mask = picture("mask.bmp", 2, 3);
    frmFileSelector& s = shown();
    answerFileDialog(mask);
    // A click on row 1's mask preview opens the same dialog that row's choose button does.
    userClick(real<QLabel>(*s.picMaskFile[1]));
    EXPECT_EQ(s.txtMaskFile[1]->text(), mask);
    EXPECT_TRUE(showsAPicture(s.picMaskFile[1]));
    EXPECT_EQ(world.log(), "D: Mask file: " + mask + " loaded\r\n");
}

TEST_F(QtFileSelectorTest, CancellingTheDialogChangesNothingAndLogsNothing) {
    const std::string spark = picture("spark.bmp", 6, 4);
    // Row 0 starts filled from the state, so Cancel must leave an existing path and preview in
    // place.
    world.state().ParticleFile[0] = spark;
    frmFileSelector& s = shown();
    answerFileDialog(std::nullopt);
    userClick(real<QPushButton>(*s.cmdPFile[0]));
    EXPECT_EQ(real<QLineEdit>(*s.txtPFile[0]).text().toStdString(), spark);
    EXPECT_TRUE(showsAPicture(s.picPart[0]));
    EXPECT_EQ(world.log(), "");
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtFileSelectorTest, AMissingFileTypedInTheDialogIsToldAndLeavesTheRowAlone) {
    frmFileSelector& s = shown();
    // A path in the temp folder that was never written.
    const std::string missing = folder.file("typo.bmp");
    answerFileDialog(missing);
    userClick(real<QPushButton>(*s.cmdPFile[1]));
    // Exactly one exclamation box is recorded, since QtWorld answers boxes at once. The status
    // line is set as well, while the row stays empty and Remove stays disabled.
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].style, kStyleExclamation);
    EXPECT_EQ(world.messages[0].title, "File not found...");
    EXPECT_EQ(world.messages[0].text, "The following file was not found: " + missing);
    EXPECT_EQ(world.status(), "The file " + missing + " does not exist. Please select a valid file.");
    EXPECT_EQ(real<QLineEdit>(*s.txtPFile[1]).text().toStdString(), "");
    EXPECT_FALSE(real<QPushButton>(*s.cmdPFileDel[1]).isEnabled());
    EXPECT_EQ(world.log(), "");
}

TEST_F(QtFileSelectorTest, RemoveLogsThePathThenEmptiesTheRow) {
    const std::string mask = picture("mask.bmp", 3, 3);
    world.state().MaskingFile[3] = mask;
    frmFileSelector& s = shown();
    // Remove is enabled here only because the row loaded its path from the state.
    ASSERT_TRUE(real<QPushButton>(*s.cmdMaskFileDel[3]).isEnabled());
    userClick(real<QPushButton>(*s.cmdMaskFileDel[3]));
    EXPECT_EQ(world.log(), "D: Mask file: " + mask + " deleted\r\n");
    EXPECT_EQ(real<QLineEdit>(*s.txtMaskFile[3]).text().toStdString(), "");
    EXPECT_FALSE(showsAPicture(s.picMaskFile[3]));
    EXPECT_FALSE(real<QPushButton>(*s.cmdMaskFileDel[3]).isEnabled());
}

// "Apply Files" leaves code 99; the relay's real timer then loads the pictures.
TEST_F(QtFileSelectorTest, ApplyWritesTheRowsAndTheRelayLoadsThePictures) {
    // Gives the component its engine parameters, which the relay needs before it can load pictures
    // after Apply.
    world.initialize();
    const std::string spark = picture("spark.bmp", 6, 4);
    frmFileSelector& s = shown();
    answerFileDialog(spark);
    userClick(real<QPushButton>(*s.cmdPFile[0]));
    // Typed straight into the mask field without the dialog, so no existence check runs. Apply
    // then writes "0" to that slot.
    QTest::keyClicks(&real<QLineEdit>(*s.txtMaskFile[2]), QString::fromStdString(folder.file("not there.bmp")));

    userClick(real<QPushButton>(*s.cmdApply));

    EXPECT_EQ(world.state().ParticleFile[0], spark);
    EXPECT_EQ(world.state().MaskingFile[2], "0") << "a field naming no file empties its slot";
    EXPECT_EQ(world.state().CommandCode, 99);
    EXPECT_TRUE(world.log().starts_with("D: New picture files applied\r\n")) << world.log();
    EXPECT_TRUE(real(s.window()).isVisible()) << "the window stays open";
    // spinUntil runs the event loop so the relay's real timer can fire and reset the code to 0. A
    // PictureCount of 1 shows that only the one real file was loaded.
    ASSERT_TRUE(spinUntil([&] { return world.state().CommandCode == 0; }));
    EXPECT_EQ(world.state().PictureCount, 1);
    EXPECT_EQ(world.control.picPart[0].width(), 6);
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtFileSelectorTest, ClosingByTheCloseBoxOrExitUnloadsItAndLogsTheClosing) {
    // Each pass gets the selector again. hasFileSelector turning false shows that closing unloads
    // the window, so the next shown() builds a new one.
    for (const bool byCloseBox : {true, false}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "Exit");
        frmFileSelector& s = shown();
        // QPointer turns null when the widget is deleted, which is how its deletion is observed.
        QPointer<QWidget> window = &real(s.window());
        if (byCloseBox) window->close();
        else userClick(real<QPushButton>(*s.cmdCancel));
        EXPECT_FALSE(world.windows.hasFileSelector());
        EXPECT_EQ(world.log(), "D: File selector module closed\r\n");
        // Widgets deleted through deleteLater go only when DeferredDelete events are delivered;
        // sending them here makes the window go before the null check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
    EXPECT_TRUE(world.messages.empty());
}

}  // namespace
}  // namespace sparkwell
