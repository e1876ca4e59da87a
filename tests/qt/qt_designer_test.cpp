// The Designer, the warning window and the opening of the Designer, driven on real widgets the
// way an author drives them: keystrokes into fields, picks in the lists, mouse clicks.
#include "qt_support.h"

#include "windows/designer/frm_warning.h"
#include "windows/designer/movement_option_text.h"
#include "windows/pictures/frm_file_selector.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparkwell {
namespace {

using qttest::real;
using qttest::spinUntil;
using qttest::userClick;

// Newest line first, each ending in "\r\n": the three lines an opening on an initialised engine
// leaves in the log.
constexpr const char* kOpenedLog =
    "D: Design module loaded\r\n"
    "D: Particle file info received\r\n"
    "D: New settings received\r\n";

// A user's typing: the field's text selected and typed over, key by key.
void typeInto(TextBox& field, const std::string& text) {
    // Reaches the QLineEdit behind the TextBox, so keystrokes go through Qt and fire the field's
    // handlers as a user's would.
    auto& edit = real<QLineEdit>(field);
    // An empty field gets only the keystrokes; otherwise select-all and one Backspace clear it
    // first, which is itself one more edit the handlers see.
    if (!edit.text().isEmpty()) {
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
    }
    QTest::keyClicks(&edit, QString::fromStdString(text));
}

// A user's pick of the item with this caption in the real list.
void pick(DropDownList& list, const std::string& item) {
    auto& combo = real<QComboBox>(list);
    // findText matches the whole caption; ASSERT here ends only this helper, but the failure still
    // marks the test.
    const int index = combo.findText(QString::fromStdString(item));
    ASSERT_GE(index, 0) << item;
    combo.setCurrentIndex(index);
}

// QPlainTextEdit returns its lines joined by "\n", not the "\r\n" of the stored log.
std::string shownText(const TextBox& log) { return real<QPlainTextEdit>(log).toPlainText().toStdString(); }

// With no "\r\n", find gives npos and substr returns the whole string.
std::string topLine(const std::string& log) { return log.substr(0, log.find("\r\n")); }

// The Designer opened by the host's call on an initialised engine, shown and active.
class QtDesignerTest : public ::testing::Test {
protected:
    // The engine is initialised before opening, so the Designer opens instead of the warning.
    // Clearing messages leaves each test to see only the message boxes its own steps raise.
    QtDesignerTest() {
        world.initialize();
        world.control.OpenDesignModule();
        world.messages.clear();
    }
    // Waits until the Designer is actually exposed, so clicks and keystrokes reach a mapped
    // window.
    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&real(window()))); }

    frmDebug& d() { return world.windows.designer(); }
    Window& window() { return d().window(); }
    // A real mouse click on the Qt button, not a direct call of its handler.
    void press(Button* button) { userClick(real<QPushButton>(*button)); }

    qttest::QtWorld world;
};

TEST_F(QtDesignerTest, OpensShownAndRefreshedWithAFreshLog) {
    QWidget& shown = real(window());
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(shown.isModal());
    // The title starts with a space; the comparison is exact.
    EXPECT_EQ(shown.windowTitle().toStdString(), " Sparkwell 1.0 Designer Module");
    EXPECT_EQ(world.log(), kOpenedLog);
    EXPECT_EQ(shownText(*d().txtStatic),
              "D: Design module loaded\nD: Particle file info received\nD: New settings received\n");
    EXPECT_EQ(real<QLineEdit>(*d().txtRunTime).text().toStdString(), "Idle...");
    EXPECT_TRUE(world.messages.empty());
    EXPECT_FALSE(world.windows.hasWarning());
    // Opening refreshes the file selector, but only the Designer is shown.
    EXPECT_FALSE(real(world.windows.fileSelector().window()).isVisible()) << "refreshed, not shown";

    // The values after opening; both the TextBox model and its QLineEdit must hold them.
    const std::vector<std::pair<TextBox*, const char*>> fields = {
        {d().txtW, "100"},       {d().txtH, "80"},         {d().txtX, "10"},        {d().txtY, "20"},
        {d().txtEmitX, "50"},    {d().txtEmitY, "40"},     {d().txtPAmount, "10"},  {d().txtLifeAss, "50"},
        {d().txtRefreshRate, "20"}, {d().txtRenderCycle, "0"},
    };
    for (const auto& [field, text] : fields) {
        EXPECT_EQ(field->text(), text) << field->name();
        EXPECT_EQ(real<QLineEdit>(*field).text().toStdString(), text) << field->name();
    }
    const std::vector<std::pair<DropDownList*, const char*>> lists = {
        {d().cmbLinGrav, "False"}, {d().cmbOpt1, "13: Static - at emitter"}, {d().cmbAfterRenderCycle, "Clear"},
        {d().cmbRenderMethode, "Normal"},
    };
    for (const auto& [list, item] : lists) EXPECT_EQ(real<QComboBox>(*list).currentText().toStdString(), item);

    // An unapplied edit is overwritten when the host opens the Designer again.
    typeInto(*d().txtW, "999");
    world.control.OpenDesignModule();
    EXPECT_EQ(real<QLineEdit>(*d().txtW).text().toStdString(), "100");
    EXPECT_EQ(world.log(), kOpenedLog);
}

TEST_F(QtDesignerTest, CaptionsAndListsAreOnTheRealWidgets) {
    const std::vector<std::pair<Label*, const char*>> labels = {
        {d().lblEmitX, "Emitter X-pos in pixels:"}, {d().lblRndEmitXLow, "Rnd  X-pos lower limit:"},
        {d().lblGOffset, "Gravity offset:"},        {d().lblAfterRenderCycle, "Action after rendering:"},
        {d().lblPreRenderCycle, "Amount of prerendercycles:"},
    };
    for (const auto& [label, caption] : labels) EXPECT_EQ(real<QLabel>(*label).text().toStdString(), caption);
    EXPECT_EQ(real<QPushButton>(*d().cmdApply).text().toStdString(), "Apply New Settings");
    EXPECT_EQ(real<QPushButton>(*d().cmdSelectFile).text().toStdString(), "Select particle files...");

    auto& methods = real<QComboBox>(*d().cmbRenderMethode);
    QStringList items;
    for (int i = 0; i < methods.count(); ++i) items << methods.itemText(i);
    EXPECT_EQ(items, (QStringList{"Normal", "Xor", "Inverse", "And", "Copy"}));
    auto& movements = real<QComboBox>(*d().cmbOpt1);
    // Fourteen items, so option numbers run 0 to 13 and serve as list indices.
    EXPECT_EQ(movements.count(), 14);
    // Each named movement type shows whole in the closed list, beside its arrow.
    const int arrow = movements.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &movements) + 8;
    for (int i = 0; i < movements.count(); ++i)
        EXPECT_LE(movements.fontMetrics().horizontalAdvance(movements.itemText(i)), movements.width() - arrow)
            << movements.itemText(i).toStdString();
}

// One pick after another in the real list, so a field switched one way must come back.
TEST_F(QtDesignerTest, PickingAMovementOptionLogsItOnceAndSwitchesItsFields) {
    // For one option: its number, its logged description, and which widgets it must leave enabled.
    struct Case {
        const char* option;
        const char* description;
        bool preRender, radius, twinkle, limits, emitX, gravity;
    };
    // Each option turns some fields the other way from the one before, so a field that stayed
    // switched would fail a later case.
    const std::vector<Case> cases = {
        {"10", "Circular movement with X and Y radius, amplification, twirl and wind", true, true, false, true, true,
         false},
        {"5", "Instant full screen spread for snow simulation with Y-gravity, amplification, wind and twirl", false,
         false, false, false, false, true},
        {"12", "Random full screen with amplification, wind, twirl and twinkle", true, false, true, false, false,
         false},
        {"0", "X-sine based movement and Y-gravity with amplification, wind and twirl", true, false, false, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string before = world.log();
        // MovementOptionItem gives the list caption for an option number.
        pick(*d().cmbOpt1, MovementOptionItem(std::stoi(c.option)));
        // One pick adds exactly one line on top of the earlier log, e.g. "D: Option 10: Circular
        // movement..." above the opening lines.
        EXPECT_EQ(world.log(), "D: Option " + std::string(c.option) + ": " + c.description + "\r\n" + before)
            << "exactly one line for one pick";
        // The selected index equals the option number.
        EXPECT_EQ(d().cmbOpt1->selectedIndex(), std::stoi(c.option));
        // Options with a radius relabel the X spread field.
        EXPECT_EQ(real<QLabel>(*d().lblXSpread).text().toStdString(),
                  c.radius ? "X radius:" : "X movement amplification:");
        const std::vector<std::pair<Widget*, bool>> switched = {
            {d().txtPreRenderCycle, c.preRender}, {d().lblPreRenderCycle, c.preRender},
            {d().txtTwinkle, c.twinkle},          {d().lblTwinkle, c.twinkle},
            {d().txtRndEmitXUp, c.limits},        {d().lblRndEmitXUp, c.limits},
            {d().txtEmitX, c.emitX},              {d().lblEmitX, c.emitX},
            {d().txtGOffset, c.gravity},          {d().cmbLinGrav, c.gravity},
        };
        // Both the model's enabled flag and the real Qt widget must agree.
        for (const auto& [widget, enabled] : switched) {
            EXPECT_EQ(widget->enabled(), enabled) << widget->name();
            EXPECT_EQ(qtWidgetOf(*widget)->isEnabled(), enabled) << widget->name();
        }
    }
    // The engine state keeps option 13 from opening, since picking only edits the form.
    EXPECT_EQ(world.state().MovementOption, 13) << "a pick is not an apply";
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtDesignerTest, KeystrokesIntoFieldsRunTheirHandlers) {
    // Option 0 starts with the random limits and emitter X fields enabled.
    pick(*d().cmbOpt1, MovementOptionItem(0));
    struct Step {
        TextBox* field;
        const char* typed;
        Widget* watched;
        bool enabled;
    };
    // Observed rules: a nonzero upper X limit disables emitter X and 0 enables it again. A
    // negative lower Y limit disables emitter Y. A render cycle of -1 disables the after-render
    // list, while 5 and 00 enable it.
    const std::vector<Step> steps = {
        {d().txtRndEmitXUp, "10", d().txtEmitX, false},
        {d().txtRndEmitXUp, "0", d().txtEmitX, true},
        {d().txtRndEmitYLow, "-3", d().txtEmitY, false},
        {d().txtRenderCycle, "5", d().cmbAfterRenderCycle, true},
        {d().txtRenderCycle, "-1", d().cmbAfterRenderCycle, false},
        {d().txtRenderCycle, "00", d().cmbAfterRenderCycle, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.field->name()) + " = " + s.typed);
        typeInto(*s.field, s.typed);
        // The field keeps the text exactly as typed, e.g. "00" is not rewritten.
        EXPECT_EQ(s.field->text(), s.typed);
        EXPECT_EQ(qtWidgetOf(*s.watched)->isEnabled(), s.enabled) << s.watched->name();
    }
}

TEST_F(QtDesignerTest, ApplyRefusesAFieldThatIsNoNumberAndFocusesIt) {
    // A valid edit is typed first, so the check below shows a refused apply writes none of the
    // fields, not even the valid one.
    typeInto(*d().txtEmitX, "60");
    typeInto(*d().txtW, "abc");
    const std::string before = world.log();

    press(d().cmdApply);

    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].style, kStyleExclamation);
    EXPECT_EQ(world.messages[0].title, "Value not valid...");
    EXPECT_EQ(world.messages[0].text, "Width should be a numeric value.");
    EXPECT_TRUE(d().txtW->hasFocus());
    EXPECT_TRUE(real<QLineEdit>(*d().txtW).hasFocus());
    // The refusal logs one line on top, and the message names the field as Width.
    EXPECT_EQ(world.log(), "D: New settings NOT applied: invalid settings\r\n" + before);
    // EmitterXPos stays 50 though 60 was typed, and no command code is left for the relay.
    EXPECT_EQ(world.state().EmitterXPos, 50) << "nothing is written";
    EXPECT_EQ(world.state().CommandCode, 0);
}

// A new rectangle goes to the engine through the relay's real timer.
TEST_F(QtDesignerTest, ApplyWritesTheSettingsAndTheRelayTakesTheNewRectangle) {
    typeInto(*d().txtEmitX, "60");
    typeInto(*d().txtW, "120");
    pick(*d().cmbAfterRenderCycle, "Freeze");
    pick(*d().cmbRenderMethode, "Copy");
    // The log before apply, so the check sees exactly the one line apply adds.
    const std::string before = world.log();

    press(d().cmdApply);

    EXPECT_TRUE(world.messages.empty());
    EXPECT_EQ(world.log(), "D: New settings applied\r\n" + before);
    EXPECT_EQ(world.state().EmitterXPos, 60);
    // The Freeze pick is stored as 1.
    EXPECT_EQ(world.state().ActionAfterRenderCycle, 1);
    // The Copy pick is stored as this text, not as the list index.
    EXPECT_EQ(world.state().RenderingMethode, "8913094");
    // Apply leaves command code 6 for the relay. Only after the relay's timer takes it and sets 0
    // do the width and the picture size change.
    EXPECT_EQ(world.state().CommandCode, 6);
    ASSERT_TRUE(spinUntil([&] { return world.state().CommandCode == 0; }));
    EXPECT_EQ(world.state().Width.toText(), "120");
    EXPECT_EQ(world.control.picScreen.width(), 120);
}

TEST_F(QtDesignerTest, EngineButtonsOnlyLeaveTheirCommandCode) {
    // Stopped relay: the code stays for us to read.
    world.control.FormTimer().setEnabled(false);
    const std::vector<std::pair<Button*, int>> buttons = {
        {d().cmdStopEngine, 1}, {d().cmdStartEngine, 2}, {d().cmdPauseEngine, 3},
        {d().cmdResumeEngine, 4}, {d().cmdClearScreen, 5},
    };
    const std::string log = world.log();
    // Each press overwrites the previous code. No press adds a log line or changes the status
    // line.
    for (const auto& [button, code] : buttons) {
        SCOPED_TRACE(button->name());
        press(button);
        EXPECT_EQ(world.state().CommandCode, code);
    }
    EXPECT_EQ(world.log(), log);
    EXPECT_EQ(world.status(), "Idle...");
    EXPECT_TRUE(world.messages.empty());
}

// Start, render and stop on real timers: the relay's tick starts the engine, render ticks
// present frames and write the status line, and the stop arrives between their yields.
TEST_F(QtDesignerTest, StartAndStopRunTheEngineThroughTheRelay) {
    press(d().cmdStartEngine);
    // spinUntil runs the event loop, so the relay and render timers fire while waiting for the
    // status line.
    ASSERT_TRUE(spinUntil([&] { return world.status().starts_with("Engine running"); })) << world.status();
    EXPECT_NE(world.log().find("D: Engine started\r\n"), std::string::npos) << world.log();
    // The status line shown in the Designer is the same text as the world's status.
    EXPECT_EQ(real<QLineEdit>(*d().txtRunTime).text().toStdString(), world.status());
    EXPECT_TRUE(world.control.tmrInit().enabled());
    EXPECT_GT(world.host.redrawCount(), 0) << "frames reached the host";

    press(d().cmdStopEngine);
    // The stop has been handled once the relay has reset the code to 0; the init timer is then off
    // and "Engine stopped" is the newest log line.
    ASSERT_TRUE(spinUntil([&] { return world.state().CommandCode == 0; }));
    EXPECT_FALSE(world.control.tmrInit().enabled());
    EXPECT_EQ(topLine(world.log()), "D: Engine stopped");
    EXPECT_EQ(world.status(), "Stop engine command received.");
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtDesignerTest, ClearRuntimeMonitorEmptiesTheLogButNotTheStatusLine) {
    // A status line set before clearing must survive the clear.
    world.context.setStatusLine("Engine busy");
    press(d().cmdClearDebug);
    EXPECT_EQ(world.log(), "");
    EXPECT_EQ(shownText(*d().txtStatic), "");
    EXPECT_EQ(real<QLineEdit>(*d().txtRunTime).text().toStdString(), "Engine busy");
    // logOnTop puts each text under the "D" prefix above earlier lines, so the later "second"
    // comes first.
    world.context.logOnTop(": first");
    world.context.logOnTop(": second");
    EXPECT_EQ(world.log(), "D: second\r\nD: first\r\n");
    EXPECT_EQ(shownText(*d().txtStatic), "D: second\nD: first\n");
}

TEST_F(QtDesignerTest, CreateSLRoutinePutsTheRoutineOnTheSystemClipboard) {
    // Known text on the clipboard beforehand shows the press replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there"));
    press(d().cmdMakeSLRoutine);
    const std::string routine = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(routine.starts_with("'---------------------------------------BEGINNING OF ROUTINE")) << routine;
    // The Designer's width of 100 appears in the routine as a tab-indented "100,_" line.
    EXPECT_NE(routine.find("\r\n\t100,_\r\n"), std::string::npos) << "the width shown";
    EXPECT_NE(routine.find("Component(\"Sparkwell\").Object.StartParticles"), std::string::npos);
    EXPECT_EQ(topLine(world.log()), "D: Storyloom VBS routine created");
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtDesignerTest, SelectParticleFilesLogsAndShowsTheFileSelector) {
    const std::string before = world.log();
    press(d().cmdSelectFile);
    ASSERT_TRUE(world.windows.hasFileSelector());
    QWidget& selector = real(world.windows.fileSelector().window());
    EXPECT_TRUE(selector.isVisible());
    EXPECT_FALSE(selector.isModal());
    EXPECT_EQ(selector.windowTitle().toStdString(), " Sparkwell 1.0 File Selector Module");
    // ends_with allows more lines above, but the selector's line must come directly above the
    // earlier log.
    EXPECT_TRUE(world.log().ends_with("D: File selector module loaded\r\n" + before)) << world.log();
    EXPECT_TRUE(real(window()).isVisible()) << "the Designer stays";
}

TEST_F(QtDesignerTest, ExitUnloadsTheFileSelectorAndTheDesigner) {
    press(d().cmdSelectFile);
    QPointer<QWidget> designer = &real(window());
    QPointer<QWidget> selector = &real(world.windows.fileSelector().window());

    press(d().cmdExit);  // unloads the window of the very button clicked

    // Both windows leave the registry at once, while their widgets are only deleted when deferred
    // deletes are processed.
    EXPECT_FALSE(world.windows.hasDesigner());
    EXPECT_FALSE(world.windows.hasFileSelector());
    EXPECT_TRUE(world.messages.empty());
    // Flushes deleteLater requests, so the QPointers can show the widgets are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(designer.isNull());
    EXPECT_TRUE(selector.isNull());

    // The next touch loads a fresh, hidden window.
    EXPECT_FALSE(real(world.windows.designer().window()).isVisible());
    EXPECT_EQ(world.log(), "");
}

// The Designer asks nothing of its close box: closing it only hides it, log and all.
TEST_F(QtDesignerTest, CloseBoxUnloadsTheDesignerAndOpeningItAgainLoadsAFreshOne) {
    // Closing through the window itself, as the close box does, not through the Exit button.
    real(window()).close();
    // The widget is deleted on the deferred-delete flush, and the Designer is no longer
    // registered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(world.windows.hasDesigner());
    world.control.OpenDesignModule();
    ASSERT_TRUE(world.windows.hasDesigner());
    EXPECT_TRUE(real(window()).isVisible());
    // A fresh window selects the option anew, so its line follows the refresh's.
    EXPECT_EQ(world.log(), std::string(kOpenedLog) +
                               "D: Option 13: Static display of particles with amplification, wind and twirl\r\n");
}

TEST_F(QtDesignerTest, ARefreshTheListCannotShowEndsWithTheUnexpectedErrorReport) {
    // 20 is beyond the list's last index of 13, so the refresh cannot select it and ends with one
    // stop-style error report.
    world.state().MovementOption = 20;
    d().UpdateDesignModule();
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].style, kStyleStop);
    EXPECT_EQ(world.messages[0].title, "Unexpected error...");
    EXPECT_EQ(world.messages[0].text,
              "Sparkwell1.0 encountered an unexpected error in routine E1:\r\nInvalid property value");
    // The list keeps index 13 from opening.
    EXPECT_EQ(real<QComboBox>(*d().cmbOpt1).currentIndex(), 13) << "the refused index changed nothing";
}

// --- the warning window ------------------------------------------------------------------------

class QtWarningTest : public ::testing::Test {
protected:
    // No initialise call, so opening the Designer shows the warning window instead.
    QtWarningTest() { world.control.OpenDesignModule(); }
    void SetUp() override {
        ASSERT_TRUE(world.windows.hasWarning());
        // The warning must exist and be exposed before any test touches it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&real(world.windows.warning().window())));
    }
    qttest::QtWorld world;
};

TEST_F(QtWarningTest, OpeningBeforeInitialisationShowsOnlyTheWarning) {
    frmWarning& warning = world.windows.warning();
    QWidget& shown = real(warning.window());
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(shown.isModal());
    EXPECT_EQ(shown.windowTitle().toStdString(), "WARNING: Sparkwell 1.0 not initialized...");
    EXPECT_TRUE(real<QLabel>(*warning.txtWarning).text().startsWith(
        "You cannot launch Sparkwell Designer Module without initializing Sparkwell from within Storyloom first.\n\n"));
    // The warning text must wrap inside its label.
    EXPECT_TRUE(real<QLabel>(*warning.txtWarning).wordWrap());
    EXPECT_EQ(real<QPushButton>(*warning.cmdCreateRoutine).text().toStdString(), "Copy VBS routine to clipboard");
    // Only the warning opens, and no Designer window is loaded.
    EXPECT_FALSE(world.windows.hasDesigner());
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(QtWarningTest, CopyingTheRoutineFillsTheClipboardTellsAndCloses) {
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there"));
    QPointer<QWidget> shown = &real(world.windows.warning().window());

    userClick(real<QPushButton>(*world.windows.warning().cmdCreateRoutine));

    const std::string routine = QGuiApplication::clipboard()->text().toStdString();
    std::size_t lines = 1;
    // One more line than there are "\r\n" pairs, e.g. "a\r\nb" counts 2; a trailing "\r\n" would
    // count an empty last line.
    for (std::size_t at = routine.find("\r\n"); at != std::string::npos; at = routine.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 48u);
    EXPECT_NE(routine.find("\tComponent(\"Sparkwell\").Object.OpenDesignModule\r\n"), std::string::npos);
    ASSERT_EQ(world.messages.size(), 1u);
    // Copying tells the user with one information-style message.
    EXPECT_EQ(world.messages[0].style, kStyleInformation);
    EXPECT_EQ(world.messages[0].title, "Routine copied to clipboard...");
    // The warning closes itself after copying, and its widget is deleted on the deferred-delete
    // flush.
    EXPECT_FALSE(world.windows.hasWarning());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(QtWarningTest, CloseBoxClosesItAsCloseDoesAndItComesBackOnTheNextOpening) {
    QPointer<QWidget> shown = &real(world.windows.warning().window());
    // Closing the widget directly drops the warning at once, the same as its own close does.
    shown->close();
    EXPECT_FALSE(world.windows.hasWarning());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());

    // The engine is still not initialised, so opening again brings a new warning and still no
    // Designer.
    world.control.OpenDesignModule();
    ASSERT_TRUE(world.windows.hasWarning());
    EXPECT_TRUE(real(world.windows.warning().window()).isVisible());
    EXPECT_FALSE(world.windows.hasDesigner());
}

}  // namespace
}  // namespace sparkwell
