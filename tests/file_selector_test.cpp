/*
 * Tests the File Selector window through a headless test world. The tests cover its layout, how
 * its eight rows show engine settings with previews, choosing, cancelling and removing files, the
 * error reports, Apply, and closing. Each test queues open-file answers on the platform before
 * clicking, then reads back the row widgets, the engine state, the recorded messages and the debug
 * log. The expected log strings put the newest line first: a particle choice followed by a mask
 * choice reads "Mask file … loaded" above "Particle file … loaded". The window reads the settings
 * when it is created, so a test sets the state before its first call to selector().
 */
#include "support/world.h"

#include "windows/pictures/frm_file_selector.h"
#include "platform/headless/headless_widgets.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

class FileSelectorTest : public ::testing::Test {
protected:
    // Every particle and mask slot starts as "0", which the window shows as an empty row. This
    // runs before any test calls selector(), so a new window always sees eight empty slots unless
    // the test changes them first.
    FileSelectorTest() {
        state().ParticleFile.fill("0");
        state().MaskingFile.fill("0");
    }

    EngineState& state() { return world.state(); }
    // The window, created (and loaded) on first use like the Designer's button does.
    frmFileSelector& selector() { return world.windows.fileSelector(); }
    // The dynamic_cast on a reference throws std::bad_cast if the platform did not build a
    // HeadlessWindow, so a wrong platform fails the test loudly instead of returning null.
    HeadlessWindow& window() { return dynamic_cast<HeadlessWindow&>(selector().window()); }
    // Writes a solid w×h BMP into the temporary folder and returns its path. The width and height
    // later identify which picture a preview holds, e.g. 6 for a 6×4 file.
    std::string picture(const std::string& name, int w, int h) {
        return test::writeSolidBmp(folder, name, w, h, rgb(200, 100, 50));
    }
    // The log after a fresh start, so a test sees only its own lines.
    void clearLog() { world.context.clearEventLog(); }
    std::string log() { return world.log(); }
    // Gives 0 when the box holds no picture, so one comparison checks both that a preview is
    // present and which file it came from.
    static int previewWidth(const PictureBox* box) { return box->picture() ? box->picture()->width : 0; }

    test::World world;
    // Holds every file the tests write, including the non-picture and missing-file paths built
    // with folder.file().
    test::TempFolder folder;
};

// Checks the window's title, size, hidden start and every widget's caption, position and parent
// frame against fixed numbers.
TEST_F(FileSelectorTest, WindowIsLaidOutAsDesigned) {
    HeadlessWindow& w = window();
    EXPECT_EQ(w.title(), " Sparkwell 1.0 File Selector Module");
    EXPECT_EQ(w.clientWidth(), 821);
    EXPECT_EQ(w.clientHeight(), 511);
    EXPECT_FALSE(w.visible()) << "created hidden";

    // place() is reached through each concrete headless type. An unknown name records a failure
    // and returns a default Place, so the rest of the test still runs.
    auto placeOf = [&](const std::string& name) {
        const Widget* widget = w.find(name);
        if (const auto* t = dynamic_cast<const HeadlessTextBox*>(widget)) return t->place();
        if (const auto* l = dynamic_cast<const HeadlessLabel*>(widget)) return l->place();
        if (const auto* b = dynamic_cast<const HeadlessButton*>(widget)) return b->place();
        if (const auto* p = dynamic_cast<const HeadlessPictureBox*>(widget)) return p->place();
        if (const auto* f = dynamic_cast<const HeadlessFrame*>(widget)) return f->place();
        ADD_FAILURE() << "no widget " << name;
        return Place{};
    };
    // Gives the frame a widget was added under. nullptr means either a top-level widget or a name
    // not in the window, so a nullptr check only proves top-level for a widget already found
    // elsewhere.
    auto parentOf = [&](const std::string& name) -> const Frame* {
        for (const auto& entry : w.entries())
            if (entry.widget->name() == name) return entry.parent;
        return nullptr;
    };
    // Compares the four numbers as vectors, so a mismatch prints the whole rectangle together with
    // the widget's name.
    auto expectPlace = [&](const std::string& name, Place expected) {
        const Place p = placeOf(name);
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
                  (std::vector<int>{expected.x, expected.y, expected.width, expected.height}))
            << name;
    };

    frmFileSelector& s = selector();
    EXPECT_EQ(s.Frame1->caption(), "Particle Files");
    EXPECT_EQ(s.Frame2->caption(), "Mask Files");
    expectPlace("Frame1", {8, 8, 801, 225});
    expectPlace("Frame2", {8, 240, 801, 225});
    expectPlace("cmdCancel", {600, 472, 97, 33});
    expectPlace("cmdApply", {712, 472, 97, 33});
    EXPECT_EQ(s.cmdCancel->caption(), "Exit");
    EXPECT_EQ(s.cmdApply->caption(), "Apply Files");
    // cmdApply was already found by expectPlace, so nullptr here means it sits on the window
    // itself and not inside a frame.
    EXPECT_EQ(parentOf("cmdApply"), nullptr);

    const std::vector<std::string> particleCaptions = {"Root pariticle:", "1st rebirth:", "2nd rebirth:",
                                                       "3rd rebirth:"};
    const std::vector<std::string> maskCaptions = {"Root mask:", "1st rebirth mask:", "2nd rebirth mask:",
                                                   "3rd rebirth mask:"};
    // Rows are 48 apart. Each preview starts 16 above its row, e.g. 40 − 16 = 24, and its 49-pixel
    // square spans the row.
    const int rowY[] = {40, 88, 136, 184};
    const int previewY[] = {24, 72, 120, 168};
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k);
        EXPECT_EQ(s.lblPFile[k]->caption(), particleCaptions[k]);
        EXPECT_EQ(s.lblMaskFile[k]->caption(), maskCaptions[k]);
        EXPECT_EQ(s.cmdPFile[k]->caption(), "...");
        EXPECT_EQ(s.cmdMaskFile[k]->caption(), "...");
        EXPECT_EQ(s.cmdPFileDel[k]->caption(), "Remove");
        EXPECT_EQ(s.cmdMaskFileDel[k]->caption(), "Remove");
        // Particle and mask rows are checked with the same numbers. Only the parent frame differs,
        // which the parentOf check at the end of the inner loop tells apart.
        const std::vector<std::pair<std::string, const Frame*>> sides = {{"P", s.Frame1}, {"Mask", s.Frame2}};
        for (const auto& [side, frame] : sides) {
            expectPlace("txt" + side + "File" + n, {182, rowY[k], 523, 19});
            expectPlace("cmd" + side + "File" + n, {712, rowY[k], 17, 17});
            expectPlace("cmd" + side + "FileDel" + n, {736, rowY[k], 57, 17});
            // Only the label's x and y are fixed, not its size.
            EXPECT_EQ(placeOf("lbl" + side + "File" + n).x, 62);
            EXPECT_EQ(placeOf("lbl" + side + "File" + n).y, rowY[k]);
            EXPECT_EQ(parentOf("txt" + side + "File" + n), frame);
        }
        expectPlace("picPart" + n, {8, previewY[k], 49, 49});
        expectPlace("picMaskFile" + n, {8, previewY[k], 49, 49});
        EXPECT_EQ(parentOf("picPart" + n), s.Frame1);
        EXPECT_EQ(parentOf("picMaskFile" + n), s.Frame2);
    }
}

// All eight slots empty: nothing to show, nothing to remove, and applying at once empties
// every setting and asks for a reload.
TEST_F(FileSelectorTest, NoFilesShowEmptyRowsAndApplyingEmptiesEverySlot) {
    frmFileSelector& s = selector();
    // Creating the window writes this line once, before the test has done anything.
    EXPECT_EQ(log(), "D: Particle file info received\r\n");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.txtPFile[k]->text(), "");
        EXPECT_EQ(s.txtMaskFile[k]->text(), "");
        EXPECT_FALSE(s.picPart[k]->picture().has_value());
        EXPECT_FALSE(s.picMaskFile[k]->picture().has_value());
        EXPECT_FALSE(s.cmdPFileDel[k]->enabled());
        EXPECT_FALSE(s.cmdMaskFileDel[k]->enabled());
    }

    // Settings that changed behind the window's back are overwritten by what it shows.
    state().ParticleFile = {"a", "b", "c", "d"};
    state().MaskingFile = {"e", "f", "g", ""};
    // Apply writes "0" for every empty row, whatever the settings held, and sets CommandCode to
    // 99, the pending reload request.
    s.cmdApply->click();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(state().ParticleFile[k], "0");
        EXPECT_EQ(state().MaskingFile[k], "0");
    }
    EXPECT_EQ(state().CommandCode, 99);
    // Apply added only the top line. The lower one is still the one from creation, because the log
    // was not cleared.
    EXPECT_EQ(log(), "D: New picture files applied\r\nD: Particle file info received\r\n");
    EXPECT_TRUE(world.platform.messages().empty());
}

TEST_F(FileSelectorTest, RowsShowExistingFilesOnlyWithTheirPreviews) {
    std::filesystem::create_directory(folder.file("pics"));
    const std::string spark = picture("spark.bmp", 7, 5);
    const std::string mask = picture("mask.bmp", 3, 9);
    // A folder, a path that does not exist and an empty string each give an empty row, with no
    // preview and a disabled Remove button.
    state().ParticleFile = {spark, folder.file("pics"), folder.file("gone.bmp"), ""};
    state().MaskingFile = {"0", "0", "0", mask};

    frmFileSelector& s = selector();
    EXPECT_EQ(s.txtPFile[0]->text(), spark);
    EXPECT_EQ(previewWidth(s.picPart[0]), 7);
    EXPECT_TRUE(s.cmdPFileDel[0]->enabled());
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(s.txtPFile[k]->text(), "") << k;
        EXPECT_FALSE(s.picPart[k]->picture().has_value()) << k;
        EXPECT_FALSE(s.cmdPFileDel[k]->enabled()) << k;
    }
    EXPECT_EQ(s.txtMaskFile[3]->text(), mask);
    EXPECT_EQ(s.picMaskFile[3]->picture()->height, 9);
    EXPECT_TRUE(s.cmdMaskFileDel[3]->enabled());
    EXPECT_TRUE(world.platform.messages().empty()) << "a missing file is silently an empty row";

    // A later refresh empties a row whose file went away.
    state().ParticleFile[0] = "0";
    // UpdateFileInfo re-reads all eight settings into the rows, so the row empties even though the
    // window itself changed nothing.
    s.UpdateFileInfo();
    EXPECT_EQ(s.txtPFile[0]->text(), "");
    EXPECT_FALSE(s.picPart[0]->picture().has_value());
    EXPECT_FALSE(s.cmdPFileDel[0]->enabled());
}

// The open-file dialog is modal but lets the host's events run: the host may close the File
// Selector meanwhile, or close it and open a new one (perhaps where the old one was). The
// chosen file then has no row to go to: nothing is shown or logged, in the new window either.
TEST_F(FileSelectorTest, AFileChosenAfterTheWindowWasClosedGoesNowhere) {
    const std::string spark = picture("spark.bmp", 6, 4);
    // Runs once with the window only closed during the dialog, and once with it closed and a new
    // one opened.
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "closed and opened again during the dialog" : "closed during the dialog");
        frmFileSelector& s = selector();
        // This handler runs while the dialog is open. The log is cleared last, so the checks below
        // see only lines written after the dialog returned.
        world.platform.onOpenFile([&](const OpenFileRequest&) {
            world.windows.unloadFileSelector();
            if (reopened) selector();
            clearLog();
        });
        world.platform.answerOpenFile(spark);
        // The click happens while s is still the live window. Only the handler unloads it.
        s.cmdPFile[0]->click();
        // Removes the handler so later clicks open the dialog normally.
        world.platform.onOpenFile(nullptr);

        EXPECT_EQ(log(), "");
        EXPECT_EQ(world.windows.hasFileSelector(), reopened);
        if (reopened) {
            EXPECT_EQ(selector().txtPFile[0]->text(), "");
            EXPECT_EQ(previewWidth(selector().picPart[0]), 0);
            EXPECT_FALSE(selector().cmdPFileDel[0]->enabled());
        }
        EXPECT_TRUE(world.messageTexts().empty());
        // Leaves no window behind, so the next pass starts by creating a fresh one.
        world.windows.unloadFileSelector();
    }
}

TEST_F(FileSelectorTest, ChoosingAFileShowsItInItsRowAndLogsIt) {
    const std::string spark = picture("spark.bmp", 6, 4);
    const std::string mask = picture("mask.bmp", 2, 2);
    frmFileSelector& s = selector();
    clearLog();

    world.platform.answerOpenFile(spark);
    s.cmdPFile[2]->click();
    world.platform.answerOpenFile(mask);
    s.cmdMaskFile[1]->click();

    EXPECT_EQ(s.txtPFile[2]->text(), spark);
    EXPECT_EQ(previewWidth(s.picPart[2]), 6);
    EXPECT_TRUE(s.cmdPFileDel[2]->enabled());
    EXPECT_EQ(s.txtMaskFile[1]->text(), mask);
    EXPECT_EQ(previewWidth(s.picMaskFile[1]), 2);
    EXPECT_TRUE(s.cmdMaskFileDel[1]->enabled());
    // Both choices logged, newest first. A choice only fills the row and does not touch the engine
    // settings.
    EXPECT_EQ(log(), "D: Mask file: " + mask + " loaded\r\nD: Particle file: " + spark + " loaded\r\n");
    EXPECT_EQ(state().ParticleFile[2], "0") << "nothing reaches the engine before Apply Files";
    // No reload is requested until Apply.
    EXPECT_EQ(state().CommandCode, 0);

    // What the dialog is asked for.
    ASSERT_EQ(world.platform.openFileRequests().size(), 2u);
    // The first request came from the particle button in row 2.
    const OpenFileRequest& request = world.platform.openFileRequests()[0];
    EXPECT_EQ(request.owner, &s.window());
    EXPECT_EQ(request.title, ": Please select an image file...");
    EXPECT_EQ(request.selectedFilter, 1);
    // The dialog may return a path that does not exist, so the window checks existence itself, as
    // the missing-file test shows.
    EXPECT_FALSE(request.fileMustExist);
    const std::vector<std::pair<std::string, std::string>> filters = {
        {"All Picture Files", "*.bmp;*.dib;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur"},
        {"Bitmap (*.bmp;*.dib)", "*.bmp;*.dib"},
        {"GIF Images (*.gif)", "*.gif"},
        {"JPEG Images (*.jpg)", "*.jpg"},
        {"Metafiles (*.wmf;*.emf)", "*.wmf;*.emf"},
        {"Icons (*.ico;*.cur)", "*.ico;*.cur"},
    };
    ASSERT_EQ(request.filters.size(), filters.size());
    for (std::size_t i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(request.filters[i].description, filters[i].first);
        EXPECT_EQ(request.filters[i].patterns, filters[i].second);
    }
}

TEST_F(FileSelectorTest, CancellingTheDialogChangesNothingAndLogsNothing) {
    const std::string spark = picture("spark.bmp", 6, 4);
    state().ParticleFile[0] = spark;
    frmFileSelector& s = selector();
    clearLog();

    // std::nullopt is the answer for a cancelled dialog.
    world.platform.answerOpenFile(std::nullopt);
    s.cmdPFile[0]->click();
    s.cmdMaskFile[0]->click();  // no answer queued: cancelled too

    EXPECT_EQ(s.txtPFile[0]->text(), spark);
    EXPECT_EQ(previewWidth(s.picPart[0]), 6);
    EXPECT_TRUE(s.cmdPFileDel[0]->enabled());
    EXPECT_EQ(s.txtMaskFile[0]->text(), "");
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(world.platform.messages().empty());
    // Both clicks still opened a dialog, even though neither changed anything.
    EXPECT_EQ(world.platform.openFileRequests().size(), 2u);
}

TEST_F(FileSelectorTest, AMissingFileTypedInTheDialogIsToldAndLeavesTheRowAlone) {
    const std::string spark = picture("spark.bmp", 6, 4);
    state().ParticleFile[1] = spark;
    frmFileSelector& s = selector();
    clearLog();
    const std::string missing = folder.file("typo.bmp");

    world.platform.answerOpenFile(missing);
    s.cmdPFile[1]->click();

    // A missing path gives exactly one exclamation box plus a status-bar text, and the row keeps
    // the picture it had.
    ASSERT_EQ(world.platform.messages().size(), 1u);
    const RecordedMessage& message = world.platform.messages()[0];
    EXPECT_EQ(message.style, kStyleExclamation);
    EXPECT_EQ(message.title, "File not found...");
    EXPECT_EQ(message.text, "The following file was not found: " + missing);
    EXPECT_EQ(world.status(), "The file " + missing + " does not exist. Please select a valid file.");
    EXPECT_EQ(s.txtPFile[1]->text(), spark);
    EXPECT_EQ(previewWidth(s.picPart[1]), 6);
    EXPECT_EQ(log(), "");

    // A folder is no file either.
    world.platform.answerOpenFile(folder.path().string());
    s.cmdMaskFile[1]->click();
    EXPECT_EQ(world.messageTexts().back(), "The following file was not found: " + folder.path().string());
    EXPECT_EQ(s.txtMaskFile[1]->text(), "");
}

// Clicking a preview opens the same dialog and fills the same row as that row's "..." button.
TEST_F(FileSelectorTest, ClickingAPreviewActsLikeItsChooseButton) {
    const std::string spark = picture("spark.bmp", 6, 4);
    const std::string mask = picture("mask.bmp", 2, 3);
    frmFileSelector& s = selector();
    clearLog();

    world.platform.answerOpenFile(spark);
    s.picPart[3]->click();
    world.platform.answerOpenFile(mask);
    s.picMaskFile[0]->click();

    EXPECT_EQ(s.txtPFile[3]->text(), spark);
    EXPECT_EQ(previewWidth(s.picPart[3]), 6);
    EXPECT_TRUE(s.cmdPFileDel[3]->enabled());
    EXPECT_EQ(s.txtMaskFile[0]->text(), mask);
    EXPECT_EQ(previewWidth(s.picMaskFile[0]), 2);
    EXPECT_TRUE(s.cmdMaskFileDel[0]->enabled());
    EXPECT_EQ(log(), "D: Mask file: " + mask + " loaded\r\nD: Particle file: " + spark + " loaded\r\n");
    ASSERT_EQ(world.platform.openFileRequests().size(), 2u);
    // The second request came from the mask preview and uses the same title as the buttons.
    EXPECT_EQ(world.platform.openFileRequests()[1].title, ": Please select an image file...");
}

// A file that exists but is no picture fails in the choose routine itself (C1, also from the
// preview), after the path field already shows it; preview, button and log stay as they were.
TEST_F(FileSelectorTest, AFileThatIsNoPictureIsReportedWithThePathAlreadyShown) {
    const std::string spark = picture("spark.bmp", 6, 4);
    const std::string text = folder.file("notes.bmp");
    // The file exists and has a .bmp name but holds text, so the existence check passes and only
    // loading the picture fails.
    std::ofstream(text) << "not a picture";
    frmFileSelector& s = selector();

    // code is the error code the message must start with: C1 for particle rows and C2 for mask
    // rows, whether the button or the preview was pressed.
    struct Case {
        const char* code;
        std::function<void()> press;
        TextBox* path;
        PictureBox* preview;
        Button* remove;
    };
    const std::vector<Case> cases = {
        {"C1", [&] { s.cmdPFile[0]->click(); }, s.txtPFile[0], s.picPart[0], s.cmdPFileDel[0]},
        {"C1", [&] { s.picPart[1]->click(); }, s.txtPFile[1], s.picPart[1], s.cmdPFileDel[1]},
        {"C2", [&] { s.cmdMaskFile[2]->click(); }, s.txtMaskFile[2], s.picMaskFile[2], s.cmdMaskFileDel[2]},
        {"C2", [&] { s.picMaskFile[3]->click(); }, s.txtMaskFile[3], s.picMaskFile[3], s.cmdMaskFileDel[3]},
    };
    for (const Case& c : cases) {
        // The row first shows a good picture, which the failed choice must leave in place.
        world.platform.answerOpenFile(spark);
        c.press();
        clearLog();
        world.platform.clearMessages();

        world.platform.answerOpenFile(text);
        c.press();

        ASSERT_EQ(world.platform.messages().size(), 1u) << c.code;
        const RecordedMessage& message = world.platform.messages()[0];
        EXPECT_EQ(message.style, kStyleStop);
        EXPECT_EQ(message.title, "Unexpected error...");
        // rfind(prefix, 0) == 0 checks that the message starts with the expected error text.
        // Whatever follows it is not checked.
        EXPECT_EQ(message.text.rfind(test::unexpectedErrorText(c.code, ""), 0), 0u) << message.text;
        // The path field already shows the bad file, while the preview and Remove button still
        // belong to the earlier good picture.
        EXPECT_EQ(c.path->text(), text);
        EXPECT_EQ(previewWidth(c.preview), 6);
        EXPECT_TRUE(c.remove->enabled());
        EXPECT_EQ(log(), "");
    }
}

// UpdateFileInfo stops at a file that does not load: the rows after it keep what they showed
// and its log line is not written.
TEST_F(FileSelectorTest, RefreshStopsAtAFileThatIsNoPicture) {
    const std::string spark = picture("spark.bmp", 6, 4);
    const std::string text = folder.file("notes.bmp");
    std::ofstream(text) << "not a picture";
    // At creation rows 0 and 3 both show spark, giving the refresh something to keep or replace.
    state().ParticleFile = {spark, "0", "0", spark};
    frmFileSelector& s = selector();
    clearLog();

    // Row 0 now empties, row 1 fails to load with C6, and row 3 would empty if the refresh ever
    // reached it.
    state().ParticleFile = {"0", text, "0", "0"};
    s.UpdateFileInfo();

    ASSERT_EQ(world.platform.messages().size(), 1u);
    EXPECT_EQ(world.platform.messages()[0].text.rfind(test::unexpectedErrorText("C6", ""), 0), 0u);
    EXPECT_EQ(s.txtPFile[0]->text(), "") << "rows before the failing one are refreshed";
    EXPECT_EQ(s.txtPFile[1]->text(), text);
    EXPECT_EQ(s.txtPFile[3]->text(), spark) << "rows after it are not";
    // The refresh stops before its usual "info received" line, so the log stays empty.
    EXPECT_EQ(log(), "");
}

TEST_F(FileSelectorTest, RemovingLogsThePathThenEmptiesTheRow) {
    const std::string spark = picture("spark.bmp", 6, 4);
    const std::string mask = picture("mask.bmp", 2, 2);
    state().ParticleFile[2] = spark;
    state().MaskingFile[0] = mask;
    frmFileSelector& s = selector();
    clearLog();

    // Each Remove logs the path it drops, then empties the row and disables itself.
    s.cmdPFileDel[2]->click();
    s.cmdMaskFileDel[0]->click();

    // Newest first: the mask removal came after the particle removal.
    EXPECT_EQ(log(), "D: Mask file: " + mask + " deleted\r\nD: Particle file: " + spark + " deleted\r\n");
    EXPECT_EQ(s.txtPFile[2]->text(), "");
    EXPECT_FALSE(s.picPart[2]->picture().has_value());
    EXPECT_FALSE(s.cmdPFileDel[2]->enabled());
    EXPECT_EQ(s.txtMaskFile[0]->text(), "");
    EXPECT_FALSE(s.picMaskFile[0]->picture().has_value());
    EXPECT_FALSE(s.cmdMaskFileDel[0]->enabled());
    EXPECT_EQ(state().ParticleFile[2], spark) << "nothing reaches the engine before Apply Files";

    s.cmdPFileDel[2]->click();  // a disabled button: no press, no second line
    EXPECT_EQ(log(), "D: Mask file: " + mask + " deleted\r\nD: Particle file: " + spark + " deleted\r\n");
}

// Removing the root picture and applying empties slot 0 only; the reload then counts the
// slots that still load.
TEST_F(FileSelectorTest, RemovingTheRootPictureAndApplyingReloadsTheOthers) {
    // This test and the next call initialize(), then drive the engine's reload through the relay
    // with platform.advance().
    world.initialize();
    const std::vector<std::string> files = {picture("a.bmp", 3, 3), picture("b.bmp", 4, 4), picture("c.bmp", 5, 5),
                                            "0"};
    for (int k = 0; k < 4; ++k) state().ParticleFile[k] = files[k];
    state().MaskingFile[1] = picture("m.bmp", 2, 2);
    // Slot 3 holds "0", so three pictures load.
    world.control.LoadPictureFiles();
    ASSERT_EQ(state().PictureCount, 3);
    frmFileSelector& s = selector();
    s.UpdateFileInfo();
    frmDebug& designer = world.windows.designer();
    // Records the Designer's state before Apply, so the enabled checks after Apply show a change.
    ASSERT_FALSE(designer.txtPart1->enabled());

    // Only slot 0 is emptied in the window. Rows 1 and 2 and the mask row still show files.
    s.cmdPFileDel[0]->click();
    s.cmdApply->click();

    EXPECT_EQ(state().ParticleFile[0], "0");
    EXPECT_EQ(state().ParticleFile[1], files[1]);
    EXPECT_EQ(state().ParticleFile[2], files[2]);
    EXPECT_EQ(state().ParticleFile[3], "0");
    // The mask row kept its file, so Apply writes its path back unchanged.
    EXPECT_EQ(state().MaskingFile[1], folder.file("m.bmp"));
    EXPECT_EQ(state().PictureCount, 3) << "the reload waits for the relay";
    // The Designer enables the rebirth delays of the slots that now hold files.
    EXPECT_TRUE(designer.txtPart1->enabled());
    EXPECT_TRUE(designer.txtPart2->enabled());
    EXPECT_FALSE(designer.txtPart3->enabled());

    // After 10 ticks the relay has run the reload: the request is cleared and the two remaining
    // particle files and the mask are loaded.
    world.platform.advance(10);
    EXPECT_EQ(state().CommandCode, 0);
    EXPECT_EQ(state().PictureCount, 2);
    EXPECT_TRUE(state().MaskLoaded);
}

// A second Apply before the relay runs leaves the single pending request in place, so only one
// reload follows.
TEST_F(FileSelectorTest, ApplyingTwiceBeforeTheRelayReloadsOnceAndLogsTwice) {
    world.initialize();
    const std::string spark = picture("spark.bmp", 6, 4);
    frmFileSelector& s = selector();
    world.platform.answerOpenFile(spark);
    s.cmdPFile[0]->click();
    clearLog();

    s.cmdApply->click();
    s.cmdApply->click();
    EXPECT_EQ(state().CommandCode, 99);
    EXPECT_EQ(state().ParticleFile[0], spark);
    EXPECT_EQ(log(), "D: New picture files applied\r\nD: New picture files applied\r\n");

    world.platform.advance(10);
    EXPECT_EQ(state().CommandCode, 0);
    EXPECT_EQ(state().PictureCount, 1);
    // The reload line sits on top, written after both Apply lines.
    EXPECT_EQ(log(), "D: Particle files loaded\r\nD: New picture files applied\r\nD: New picture files applied\r\n");
}

// A path typed into a field counts when it names an existing file, and empties its slot
// otherwise.
TEST_F(FileSelectorTest, ApplyKeepsOnlyFieldsThatNameExistingFiles) {
    const std::string spark = picture("spark.bmp", 6, 4);
    frmFileSelector& s = selector();
    // Typed paths count the same way as chosen ones: a real file is kept, while a missing path or
    // a folder becomes "0".
    s.txtPFile[0]->setText(spark);
    s.txtPFile[1]->setText(folder.file("missing.bmp"));
    s.txtMaskFile[2]->setText(folder.path().string());
    // The same picture file is accepted in a mask slot as well.
    s.txtMaskFile[3]->setText(spark);

    // Calls the apply routine directly instead of through cmdApply.
    s.ApplyPictureFiles();

    EXPECT_EQ(state().ParticleFile, (std::array<std::string, 4>{spark, "0", "0", "0"}));
    EXPECT_EQ(state().MaskingFile, (std::array<std::string, 4>{"0", "0", "0", spark}));
    EXPECT_TRUE(world.platform.messages().empty()) << "no message for a field that names nothing";
}

TEST_F(FileSelectorTest, ExitAndTheCloseBoxUnloadTheWindowAndForgetUnappliedChoices) {
    const std::string spark = picture("spark.bmp", 6, 4);
    // Runs the same check through the Exit button and then through the window's close box.
    for (const bool closeBox : {false, true}) {
        frmFileSelector& s = selector();
        world.platform.answerOpenFile(spark);
        s.cmdPFile[0]->click();
        clearLog();

        // Both ways unload the window and write one closing line to the log.
        if (closeBox) window().close();
        else s.cmdCancel->click();

        EXPECT_FALSE(world.windows.hasFileSelector()) << closeBox;
        EXPECT_EQ(log(), "D: File selector module closed\r\n") << closeBox;
        // The choice in row 0 never reached the engine, because Apply was not pressed.
        EXPECT_EQ(state().ParticleFile[0], "0");
        // The next window reads the settings again.
        EXPECT_EQ(selector().txtPFile[0]->text(), "") << closeBox;
    }
}

TEST_F(FileSelectorTest, UnloadingAWindowThatIsNotOpenDoesNothing) {
    // Nothing in this test has called selector(), so no File Selector exists when it is unloaded.
    world.windows.unloadFileSelector();
    EXPECT_FALSE(world.windows.hasDesigner()) << "no log line, so no Designer made for one";
    EXPECT_FALSE(world.windows.hasFileSelector());
}

}  // namespace
}  // namespace sparkwell
