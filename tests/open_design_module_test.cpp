#include "support/world.h"

#include "windows/designer/frm_warning.h"
#include "windows/pictures/frm_file_selector.h"
#include "platform/headless/headless_widgets.h"

#include <gtest/gtest.h>

#include <string>

namespace sparkwell {
namespace {

constexpr const char* kOpenedLog =
    "D: Design module loaded\r\n"
    "D: Particle file info received\r\n"
    "D: New settings received\r\n";

class OpenDesignModuleTest : public ::testing::Test {
protected:
    void open() { world.control.OpenDesignModule(); }
    Window& designerWindow() { return world.windows.designer().window(); }

    test::World world;
};

TEST_F(OpenDesignModuleTest, BeforeInitializationOnlyTheWarningIsShown) {
    open();
    ASSERT_TRUE(world.windows.hasWarning());
    frmWarning& warning = world.windows.warning();
    EXPECT_TRUE(warning.window().visible());
    EXPECT_FALSE(world.windows.hasDesigner()) << "nothing logged, so no Designer made";
    EXPECT_FALSE(world.windows.hasFileSelector());
    EXPECT_TRUE(world.platform.messages().empty());

    // Asked again, the same window shows again.
    warning.window().hide();
    open();
    EXPECT_EQ(&world.windows.warning(), &warning);
    EXPECT_TRUE(warning.window().visible());
    EXPECT_FALSE(world.windows.hasDesigner());
}

// Both handles must be real: either one zero leaves the engine without a host.
TEST_F(OpenDesignModuleTest, AZeroHostHandleShowsTheWarning) {
    for (const bool zeroDC : {true, false}) {
        test::World w;
        EngineParameters p = w.parameters();
        (zeroDC ? p.HDCC : p.hWnd0) = Value::int32(0);
        w.initialize(p);
        const std::string logBefore = w.log();

        w.control.OpenDesignModule();

        EXPECT_TRUE(w.windows.hasWarning()) << zeroDC;
        EXPECT_TRUE(w.windows.warning().window().visible()) << zeroDC;
        EXPECT_FALSE(w.windows.designer().window().visible()) << zeroDC;
        EXPECT_EQ(w.log(), logBefore) << zeroDC;
    }
}

TEST_F(OpenDesignModuleTest, AfterInitializationTheDesignerOpensRefreshedWithAFreshLog) {
    world.initialize();
    frmDebug& designer = world.windows.designer();
    designer.txtW->setText("999");  // an unapplied edit, overwritten by the refresh
    ASSERT_NE(world.log(), "");

    open();

    EXPECT_TRUE(designerWindow().visible());
    EXPECT_EQ(world.log(), kOpenedLog);
    EXPECT_EQ(designer.txtW->text(), "100");
    EXPECT_FALSE(world.windows.hasWarning());
    EXPECT_FALSE(world.windows.fileSelector().window().visible()) << "the File Selector is refreshed, not shown";
    EXPECT_TRUE(world.platform.messages().empty());

    // An open Designer is refreshed again and its log cleared again.
    open();
    EXPECT_TRUE(designerWindow().visible());
    EXPECT_EQ(world.log(), kOpenedLog);
}

// Windows that do not exist yet are made on the way: the fresh Designer selects the movement
// option (and logs it) during the refresh, and the File Selector's load step refreshes once
// before the refresh proper.
TEST_F(OpenDesignModuleTest, OpeningAfterTheWindowsWereClosedLogsEveryRefreshInOrder) {
    world.initialize();
    world.windows.unloadFileSelector();
    world.windows.unloadDesigner();

    open();

    EXPECT_EQ(world.log(),
              "D: Design module loaded\r\n"
              "D: Particle file info received\r\n"
              "D: Particle file info received\r\n"
              "D: New settings received\r\n"
              "D: Option 13: Static display of particles with amplification, wind and twirl\r\n");
    EXPECT_TRUE(designerWindow().visible());
}

TEST(WarningWindow, ExplainsTheOrderOfCallsAndCloses) {
    test::World world;
    frmWarning& warning = world.windows.warning();
    auto& window = dynamic_cast<HeadlessWindow&>(warning.window());
    EXPECT_EQ(window.title(), "WARNING: Sparkwell 1.0 not initialized...");
    EXPECT_EQ(warning.txtWarning->caption(),
              "You cannot launch Sparkwell Designer Module without initializing Sparkwell from within Storyloom "
              "first.\r\n\r\n"
              "In order to fix this problem please click the 'Copy VBS routine to clipboard' button and paste it in "
              "Storyloom.\r\n\r\n"
              "You can either copy this routine to the Advanced HotSpot Properties or to the global VBS "
              "Procedures.\r\n\r\n"
              "Next you call the routine from within Storyloom and launch the Sparkwell Designer Module.\r\n\r\n"
              "Please, also check out the included demo project... Good luck.");
    EXPECT_EQ(warning.cmdCreateRoutine->caption(), "Copy VBS routine to clipboard");
    EXPECT_EQ(warning.cmdExit->caption(), "Close");
    // Side by side, the routine button on the left.
    const auto& left = dynamic_cast<HeadlessButton&>(*warning.cmdCreateRoutine).place();
    const auto& right = dynamic_cast<HeadlessButton&>(*warning.cmdExit).place();
    EXPECT_EQ(left.y, right.y);
    EXPECT_LT(left.x + left.width, right.x);

    world.platform.setClipboardText("untouched");
    warning.cmdExit->click();
    EXPECT_FALSE(world.windows.hasWarning());
    EXPECT_EQ(world.platform.clipboardText(), "untouched");
    EXPECT_TRUE(world.platform.messages().empty());

    dynamic_cast<HeadlessWindow&>(world.windows.warning().window()).close();
    EXPECT_FALSE(world.windows.hasWarning()) << "the close box closes it as Close does";
    EXPECT_FALSE(world.windows.hasDesigner());
}

// "Routine copied" is modal but lets the host's events run; a host that tears the component down
// meanwhile unloads the warning, and the button's last step must not touch the window it was.
TEST(WarningWindow, RoutineBoxThatSawTheComponentTornDownEndsThere) {
    test::World world;
    world.control.OpenDesignModule();
    ASSERT_TRUE(world.windows.hasWarning());
    world.platform.onMessage([&](const RecordedMessage&) { world.control.UserControl_Terminate(); });
    world.windows.warning().cmdCreateRoutine->click();
    EXPECT_EQ(world.platform.messages().size(), 1u);
    EXPECT_FALSE(world.windows.hasWarning());
    EXPECT_FALSE(world.platform.clipboardText().empty()) << "the routine was copied before the box";
}

// The host may also close the warning during that box and show it again; the new window may sit
// where the old one was, and the old button's last step must not close it.
TEST(WarningWindow, RoutineBoxThatSawTheWarningShownAfreshLeavesTheNewOneOpen) {
    test::World world;
    world.control.OpenDesignModule();
    ASSERT_TRUE(world.windows.hasWarning());
    const frmWarning* asked = &world.windows.warning();
    const frmWarning* fresh = nullptr;
    world.platform.onMessage([&](const RecordedMessage&) {
        world.windows.unloadWarning();
        world.control.OpenDesignModule();
        fresh = &world.windows.warning();
    });
    world.windows.warning().cmdCreateRoutine->click();
    ASSERT_NE(fresh, nullptr);
    SCOPED_TRACE(fresh == asked ? "the new warning sits where the old one was" : "the new warning sits elsewhere");
    EXPECT_TRUE(world.windows.hasWarning()) << "the warning shown during the box stays open";
    EXPECT_TRUE(world.windows.warning().window().visible());
    EXPECT_EQ(world.platform.messages().size(), 1u);
}

}  // namespace
}  // namespace sparkwell
