/*
 * Tests the Designer window's buttons in a headless World by clicking each button by name, then
 * checking the engine state's CommandCode, the log, the status line, the message boxes and which
 * windows are loaded. Most tests build a fresh World and initialise it first. The engine buttons
 * only store a command code, the clear button empties the log, the file button loads and shows the
 * File Selector, and Exit and the close box unload windows.
 */
#include "windows/designer/frm_debug.h"
#include "windows/pictures/frm_file_selector.h"
#include "platform/headless/headless_widgets.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Asking the windows for the Designer loads it if it is absent. The reference cast throws
// std::bad_cast if the World runs on another platform, so a wrong setup fails loudly.
HeadlessWindow& designerWindow(World& w) { return dynamic_cast<HeadlessWindow&>(w.windows.designer().window()); }

void press(World& w, const std::string& name) {
    auto* button = designerWindow(w).get<HeadlessButton>(name);
    // Throwing with the name makes a renamed or missing button fail with a readable message
    // instead of a null dereference.
    if (button == nullptr) throw std::runtime_error("the Designer has no button " + name);
    button->click();
}

void initialized(World& w) {
    w.initialize();
    // Startup messages are dropped so later checks of messageTexts see only what the pressed
    // button raised.
    w.platform.clearMessages();
}

TEST(DesignerButtons, EngineButtonsOnlyLeaveTheirCommandCode) {
    const std::vector<std::pair<const char*, int>> buttons = {
        {"cmdStopEngine", 1}, {"cmdStartEngine", 2}, {"cmdPauseEngine", 3}, {"cmdResumeEngine", 4}, {"cmdClearScreen", 5},
    };
    for (const auto& [name, code] : buttons) {
        SCOPED_TRACE(name);
        // A fresh World per button, so a code stored by one press cannot hide a missing store by
        // the next.
        World w;
        initialized(w);
        // These snapshots are taken after initialise, so the comparisons below prove the press
        // itself wrote nothing.
        const std::string log = w.log();
        const std::string status = w.status();
        press(w, name);
        EXPECT_EQ(w.state().CommandCode, code);
        EXPECT_EQ(w.log(), log) << "the engine logs the command once it runs";
        EXPECT_EQ(w.status(), status);
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// The command code is a single slot: Pause (3) then Resume (4) leaves 4, and Start (2) then Stop
// (1) leaves 1.
TEST(DesignerButtons, LaterButtonReplacesAnUnrunCommand) {
    World w;
    initialized(w);
    press(w, "cmdPauseEngine");
    press(w, "cmdResumeEngine");
    EXPECT_EQ(w.state().CommandCode, 4);
    press(w, "cmdStartEngine");
    press(w, "cmdStopEngine");
    EXPECT_EQ(w.state().CommandCode, 1);
}

TEST(DesignerButtons, ClearRuntimeMonitorEmptiesTheLogButNotTheStatusLine) {
    World w;
    initialized(w);
    w.context.setStatusLine("Engine busy");
    // Initialise must have logged something, or the clear below would prove nothing.
    ASSERT_FALSE(w.log().empty());

    press(w, "cmdClearDebug");
    EXPECT_EQ(w.log(), "");
    EXPECT_EQ(w.status(), "Engine busy");

    w.context.logOnTop(": first");
    w.context.logOnTop(": second");
    // Each logOnTop line gains the "D" prefix and a CRLF and goes above the rest, so the later
    // line comes first.
    EXPECT_EQ(w.log(), "D: second\r\nD: first\r\n") << "the newest line on top, nothing from before the clear";
}

TEST(DesignerButtons, SelectParticleFilesLogsOnTopAndShowsTheFileSelector) {
    World w;
    initialized(w);
    const std::string before = w.log();
    // The Designer is still hidden here, and a headless click works regardless.
    ASSERT_FALSE(w.windows.designer().window().visible());

    press(w, "cmdSelectFile");

    ASSERT_TRUE(w.windows.hasFileSelector());
    EXPECT_TRUE(w.windows.fileSelector().window().visible());
    // The File Selector may log its own loading above; ours sits right on top of what was there.
    EXPECT_TRUE(w.log().ends_with("D: File selector module loaded\r\n" + before)) << w.log();
    EXPECT_TRUE(w.windows.hasDesigner()) << "the Designer stays";
}

TEST(DesignerButtons, ExitUnloadsTheFileSelectorAndTheDesignerWhichComesBackFresh) {
    World w;
    initialized(w);
    // Shown first, so the test covers unloading a visible Designer.
    w.windows.designer().window().show();
    press(w, "cmdSelectFile");
    ASSERT_TRUE(w.windows.hasFileSelector());

    press(w, "cmdExit");

    EXPECT_FALSE(w.windows.hasFileSelector());
    EXPECT_FALSE(w.windows.hasDesigner());
    EXPECT_TRUE(w.messageTexts().empty());

    // The next touch loads a new, hidden window: empty log, placeholders, no selections.
    frmDebug& fresh = w.windows.designer();
    EXPECT_FALSE(fresh.window().visible());
    EXPECT_EQ(w.log(), "");
    EXPECT_EQ(w.status(), "Idle...");
    EXPECT_EQ(fresh.txtW->text(), "");
    EXPECT_EQ(fresh.txtRenderCycle->text(), "");
    for (const DropDownList* list : {fresh.cmbLinGrav, fresh.cmbOpt1, fresh.cmbAfterRenderCycle, fresh.cmbRenderMethode})
        EXPECT_EQ(list->selectedIndex(), -1) << list->name();
}

TEST(DesignerButtons, TheCloseBoxUnloadsTheDesignerAndLeavesTheFileSelectorOpen) {
    World w;
    initialized(w);
    w.windows.designer().window().show();
    press(w, "cmdSelectFile");
    // The pointer form of the cast yields null rather than throwing, so ASSERT_NE can report the
    // wrong platform.
    auto* window = dynamic_cast<HeadlessWindow*>(&w.windows.designer().window());
    ASSERT_NE(window, nullptr);

    window->close();

    EXPECT_FALSE(w.windows.hasDesigner());
    EXPECT_TRUE(w.windows.hasFileSelector());
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST(DesignerButtons, ExitWithoutTheFileSelectorDoesNotLoadIt) {
    World w;  // not initialised: nothing has touched the File Selector
    ASSERT_FALSE(w.windows.hasFileSelector());
    // press itself loads the Designer through designerWindow, but Exit must not drag the File
    // Selector in with it.
    press(w, "cmdExit");
    EXPECT_FALSE(w.windows.hasFileSelector());
    EXPECT_FALSE(w.windows.hasDesigner());
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST(DesignerButtons, CreateRoutineButtonRunsTheGenerator) {
    World w;
    initialized(w);
    press(w, "cmdMakeSLRoutine");
    EXPECT_TRUE(w.log().starts_with("D: Storyloom VBS routine")) << w.log();
}

}  // namespace
}  // namespace sparkwell::test
