/*
 * Checks the Designer window's layout, its refresh from EngineState, the enabling and relabelling
 * of its fields, and the log line of the movement option. All checks go through headless widgets
 * that are found by name in the window's entry list, which keeps the order the widgets were added.
 * Layout tests rely on each caption label being added just before its field and on parent links to
 * the three frames. Refresh tests set EngineState fields, call UpdateDesignModule and compare
 * texts, selections, log lines and message boxes. Adjust tests type into boxes or pick list items
 * and check that each field and its label are enabled together.
 */
#include "windows/designer/frm_debug.h"
#include "windows/designer/movement_option_text.h"
#include "platform/headless/headless_widgets.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Asking the windows for the Designer loads it, hidden, if it is not loaded yet, so each test can
// start from a bare World.
HeadlessWindow& designerWindow(World& w) { return dynamic_cast<HeadlessWindow&>(w.windows.designer().window()); }

template <class T>
T& widget(World& w, const std::string& name) {
    // A null result from the typed lookup becomes an exception naming the widget, so the test
    // fails instead of dereferencing null.
    T* found = designerWindow(w).get<T>(name);
    if (found == nullptr) throw std::runtime_error("the Designer has no " + name + " of that kind");
    return *found;
}

// The base Widget gives no place, so the widget is tried against each headless type in turn; any
// other kind throws with its name.
const Place& placeOf(const Widget* widget) {
    if (const auto* label = dynamic_cast<const HeadlessLabel*>(widget)) return label->place();
    if (const auto* text = dynamic_cast<const HeadlessTextBox*>(widget)) return text->place();
    if (const auto* list = dynamic_cast<const HeadlessDropDownList*>(widget)) return list->place();
    if (const auto* button = dynamic_cast<const HeadlessButton*>(widget)) return button->place();
    if (const auto* frame = dynamic_cast<const HeadlessFrame*>(widget)) return frame->place();
    throw std::runtime_error("no place for " + widget->name());
}

// This is a linear search by pointer identity. The index is the order of addition, which lets the
// layout tests take the entry at index minus one as a field's caption. A widget that is absent,
// including a null one from a failed find, throws.
std::size_t entryIndex(HeadlessWindow& window, const Widget* widget) {
    const auto& entries = window.entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].widget == widget) return i;
    throw std::runtime_error("not in the window");
}

// Only bold labels count, so a plain row caption with the same words as a heading is never
// mistaken for it. The first match in entry order wins, and nullptr means there is none.
const HeadlessLabel* boldHeading(HeadlessWindow& window, const std::string& caption) {
    for (const auto& entry : window.entries()) {
        const auto* label = dynamic_cast<const HeadlessLabel*>(entry.widget);
        if (label != nullptr && label->bold() && label->caption() == caption) return label;
    }
    return nullptr;
}

// Enabled state of a field that AdjustControls switches together with its label.
bool enabledTogether(const Widget& field, const Label& label) {
    // A non-fatal EXPECT, so a mismatch is reported and the caller still checks the field's own
    // state against the case.
    EXPECT_EQ(field.enabled(), label.enabled()) << field.name() << " and its label differ";
    return field.enabled();
}

// --- the window as it loads --------------------------------------------------------------------

TEST(DesignerWindow, LoadsHiddenWithItsTitleFramesStatusLineAndEmptyLog) {
    // There is no initialise here: this is the window exactly as loading leaves it.
    World w;
    HeadlessWindow& window = designerWindow(w);
    frmDebug& d = w.windows.designer();

    // The title keeps its leading blank, and the frame captions keep their trailing blanks.
    EXPECT_EQ(window.title(), " Sparkwell 1.0 Designer Module");
    EXPECT_FALSE(window.visible());
    EXPECT_EQ(d.fraRuntime->caption(), "Runtime Monitor ");
    EXPECT_EQ(d.fraParameters->caption(), "Parameters ");
    EXPECT_EQ(d.fraControls->caption(), "Controls");
    // Each of the three frames sits directly on the window, with no parent.
    for (const Frame* frame : {d.fraRuntime, d.fraParameters, d.fraControls})
        EXPECT_EQ(window.entries()[entryIndex(window, frame)].parent, nullptr) << frame->name();

    // Runtime monitor across the top, parameters below it, controls down the right.
    const Place& runtime = placeOf(d.fraRuntime);
    const Place& parameters = placeOf(d.fraParameters);
    const Place& controls = placeOf(d.fraControls);
    // Parameters starts at or below the bottom edge of the runtime frame. Controls starts at or
    // right of the right edge of both other frames, so none of them overlap.
    EXPECT_GE(parameters.y, runtime.y + runtime.height);
    EXPECT_GE(controls.x, runtime.x + runtime.width);
    EXPECT_GE(controls.x, parameters.x + parameters.width);

    // txtRunTime is the single-line status box and txtStatic the multi-line log box; both live
    // inside the runtime frame.
    auto& status = widget<HeadlessTextBox>(w, "txtRunTime");
    auto& log = widget<HeadlessTextBox>(w, "txtStatic");
    EXPECT_EQ(w.status(), "Idle...");
    EXPECT_EQ(w.log(), "");
    EXPECT_FALSE(status.multiLine());
    EXPECT_TRUE(log.multiLine());
    EXPECT_GT(log.place().y, status.place().y) << "the log sits below the status line";
    EXPECT_EQ(window.entries()[entryIndex(window, &status)].parent, d.fraRuntime);
    EXPECT_EQ(window.entries()[entryIndex(window, &log)].parent, d.fraRuntime);
    EXPECT_TRUE(w.messageTexts().empty());
}

// The log and the status line are the context's; the window's boxes show them while it is
// shown, and a hidden window is left alone.
TEST(DesignerWindow, ItsBoxesMirrorTheLogAndStatusLineWhileShown) {
    World w;
    // Logged before the window is loaded: the log belongs to the context, so the window's boxes
    // start empty.
    w.context.logOnTop(": first");
    w.context.setStatusLine("busy");
    frmDebug& d = w.windows.designer();
    EXPECT_EQ(d.txtStatic->text(), "") << "hidden: untouched";
    EXPECT_EQ(d.txtRunTime->text(), "");

    // show() copies the current log and status line into the boxes; from then on each change is
    // mirrored at once.
    d.show();
    EXPECT_TRUE(d.window().visible());
    EXPECT_EQ(d.txtStatic->text(), "D: first\r\n");
    EXPECT_EQ(d.txtRunTime->text(), "busy");
    w.context.logOnTop(": second");
    w.context.logAtBottom(": last");
    w.context.setStatusLine("idle");
    // The expected text shows the bottom line follows an empty line and has no trailing CRLF,
    // while lines on top end in CRLF.
    EXPECT_EQ(d.txtStatic->text(), "D: second\r\nD: first\r\n\r\nD: last");
    EXPECT_EQ(d.txtStatic->text(), w.log());
    EXPECT_EQ(d.txtRunTime->text(), "idle");

    d.window().hide();
    // While hidden, the "while hidden" line is logged and then cleared away, which the later
    // comparison proves.
    w.context.logOnTop(": while hidden");
    w.context.clearEventLog();
    w.context.logOnTop(": after the clear");
    EXPECT_EQ(d.txtStatic->text(), "D: second\r\nD: first\r\n\r\nD: last") << "hidden again: untouched";
    d.window().show();  // shown by other means than show(): the next change brings it up to date
    w.context.setStatusLine("back");
    // Only the line after the clear remains, so a window shown by another route catches up on the
    // whole log at the next change, not only the status line.
    EXPECT_EQ(d.txtStatic->text(), "D: after the clear\r\n");
    EXPECT_EQ(d.txtRunTime->text(), "back");
}

TEST(DesignerWindow, EveryFieldSitsBesideItsExactCaptionUnderItsHeadingInThreeColumns) {
    // A null caption marks a row that has no label, namely the file selector button.
    struct Row {
        const char* caption;
        const char* field;
    };
    struct Group {
        const char* heading;
        std::vector<Row> rows;
    };
    // Column by column, top to bottom; captions exactly, two blanks and missing colon included.
    const std::vector<std::vector<Group>> columns = {
        {
            {"Component Size and Position",
             {{"Width in pixels:", "txtW"},
              {"Height in pixels:", "txtH"},
              {"X-position in pixels:", "txtX"},
              {"Y-position in pixels:", "txtY"}}},
            {"Relative Emittor Position",
             {{"Emitter X-pos in pixels:", "txtEmitX"}, {"Emitter Y-pos in pixels:", "txtEmitY"}}},
            {"Randomized Emittor X-Y Limits",
             {{"Rnd  X-pos lower limit:", "txtRndEmitXLow"},
              {"Rnd X-pos upper limit:", "txtRndEmitXUp"},
              {"Rnd  Y-pos lower limit:", "txtRndEmitYLow"},
              {"Rnd Y-pos upper limit:", "txtRndEmitYUp"}}},
        },
        {
            {"Particle Movement",
             {{"Amount of particles:", "txtPAmount"},
              {"Movement speed:", "txtPSpeed"},
              {"Gravity offset:", "txtGOffset"},
              {"Use linear gravity:", "cmbLinGrav"},
              {"X movement amplification:", "txtXSpread"},
              {"Y movement amplification:", "txtYSpread"},
              {"Movement type:", "cmbOpt1"},
              {"Wind:", "txtWind"},
              {"Swirl:", "txtSwirl"}}},
            {"Particle Images and Masks", {{nullptr, "cmdSelectFile"}}},
        },
        {
            {"Particle Life Cycle",
             {{"Assured life time:", "txtLifeAss"},
              {"Life randomness:", "txtLifeRnd"},
              {"Death offset:", "txtDOffsetBuf"},
              {"Twinkle intensity:", "txtTwinkle"},
              {"Rebirth 1 delay:", "txtPart1"},
              {"Rebirth 2 delay:", "txtPart2"},
              {"Rebirth 3 delay:", "txtPart3"}}},
            {"Render Options",
             {{"Movement delay in mS", "txtRefreshRate"},
              {"Amount of render cycles:", "txtRenderCycle"},
              {"Action after rendering:", "cmbAfterRenderCycle"},
              {"Amount of prerendercycles:", "txtPreRenderCycle"},
              {"Drawing methode:", "cmbRenderMethode"}}},
        },
    };

    World w;
    HeadlessWindow& window = designerWindow(w);
    const Frame* parameters = w.windows.designer().fraParameters;
    // Starting at -1 lets the first column's x pass the left-to-right check below.
    int previousColumnX = -1;
    for (const auto& column : columns) {
        // The column's x is taken from its first heading; each heading and label after that must
        // line up with it.
        int columnX = -1;
        // Reset per column, so y only has to increase within a column, from heading to rows to the
        // next heading.
        int previousY = -1;
        for (const Group& group : column) {
            SCOPED_TRACE(group.heading);
            const HeadlessLabel* heading = boldHeading(window, group.heading);
            ASSERT_NE(heading, nullptr);
            EXPECT_EQ(window.entries()[entryIndex(window, heading)].parent, parameters);
            if (columnX < 0) columnX = heading->place().x;
            EXPECT_EQ(heading->place().x, columnX) << "the heading leads its column";
            EXPECT_GT(heading->place().y, previousY);
            previousY = heading->place().y;

            for (const Row& row : group.rows) {
                SCOPED_TRACE(row.field);
                // find returns nullptr for an unknown name, which the ASSERT below turns into a
                // failure for this row.
                const Widget* field = window.find(row.field);
                ASSERT_NE(field, nullptr);
                const std::size_t at = entryIndex(window, field);
                EXPECT_EQ(window.entries()[at].parent, parameters);
                const Place& fieldPlace = placeOf(field);
                EXPECT_GT(fieldPlace.y, previousY) << "rows run top to bottom";
                // The file button row has no caption; its fixed text and the column's left edge
                // are checked instead.
                if (row.caption == nullptr) {
                    EXPECT_EQ(dynamic_cast<const Button*>(field)->caption(), "Select particle files...");
                    EXPECT_EQ(fieldPlace.x, columnX);
                    previousY = fieldPlace.y;
                    continue;
                }
                // The caption is the label added just before its field, to its left on the same row.
                ASSERT_GT(at, 0u);
                const auto* label = dynamic_cast<const HeadlessLabel*>(window.entries()[at - 1].widget);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->caption(), row.caption);
                // Row captions are plain, so boldHeading can never pick one up as a heading.
                EXPECT_FALSE(label->bold());
                EXPECT_EQ(window.entries()[at - 1].parent, parameters);
                EXPECT_EQ(label->place().x, columnX);
                if (std::string(row.field) == "cmbOpt1") {
                    // The named movement types need the column's width: the caption is above.
                    EXPECT_EQ(fieldPlace.x, columnX);
                    EXPECT_LE(label->place().y + label->place().height, fieldPlace.y);
                    EXPECT_GE(fieldPlace.width, label->place().width);
                } else {
                    // Other rows put the caption wholly left of the field, with tops within 4
                    // pixels, which counts as the same row.
                    EXPECT_LE(label->place().x + label->place().width, fieldPlace.x);
                    EXPECT_LE(std::abs(label->place().y - fieldPlace.y), 4);
                }
                previousY = fieldPlace.y;
            }
        }
        // Columns must move strictly right, e.g. the second column's heading x must exceed the
        // first's.
        EXPECT_GT(columnX, previousColumnX) << "columns run left to right";
        previousColumnX = columnX;
    }
}

TEST(DesignerWindow, SwitchedLabelsAreTheCaptionsOfTheirFields) {
    // Pointers to members tie each label member that AdjustControls switches to the name of the
    // field it captions.
    const std::vector<std::pair<Label* frmDebug::*, const char*>> labels = {
        {&frmDebug::lblEmitX, "txtEmitX"},
        {&frmDebug::lblEmitY, "txtEmitY"},
        {&frmDebug::lblRndEmitXLow, "txtRndEmitXLow"},
        {&frmDebug::lblRndEmitXUp, "txtRndEmitXUp"},
        {&frmDebug::lblRndEmitYLow, "txtRndEmitYLow"},
        {&frmDebug::lblRndEmitYUp, "txtRndEmitYUp"},
        {&frmDebug::lblGOffset, "txtGOffset"},
        {&frmDebug::lblLinGrav, "cmbLinGrav"},
        {&frmDebug::lblXSpread, "txtXSpread"},
        {&frmDebug::lblYSpread, "txtYSpread"},
        {&frmDebug::lblTwinkle, "txtTwinkle"},
        {&frmDebug::lblPart1, "txtPart1"},
        {&frmDebug::lblPart2, "txtPart2"},
        {&frmDebug::lblPart3, "txtPart3"},
        {&frmDebug::lblAfterRenderCycle, "cmbAfterRenderCycle"},
        {&frmDebug::lblPreRenderCycle, "txtPreRenderCycle"},
    };
    World w;
    HeadlessWindow& window = designerWindow(w);
    frmDebug& d = w.windows.designer();
    for (const auto& [member, field] : labels) {
        SCOPED_TRACE(field);
        const std::size_t at = entryIndex(window, window.find(field));
        // The member must be set once loading is done, or AdjustControls would switch nothing.
        ASSERT_NE(d.*member, nullptr);
        // The member is the very entry added before its field, so switching or relabelling it
        // changes the caption the user sees.
        EXPECT_EQ(window.entries()[at - 1].widget, d.*member);
    }
}

TEST(DesignerWindow, ControlButtonsRunTopToBottomWithApplyTallestAtTheBottom) {
    // Listed in their expected order from top to bottom, with the exact captions.
    const std::vector<std::pair<const char*, const char*>> buttons = {
        {"cmdExit", "Exit"},
        {"cmdClearDebug", "Clear Runtime Monitor"},
        {"cmdStopEngine", "Stop Engine"},
        {"cmdStartEngine", "Start Engine"},
        {"cmdPauseEngine", "Pause Engine"},
        {"cmdResumeEngine", "Resume Engine"},
        {"cmdClearScreen", "Clear SL Screen"},
        {"cmdMakeSLRoutine", "Create SL Routine"},
        {"cmdApply", "Apply New Settings"},
    };
    World w;
    HeadlessWindow& window = designerWindow(w);
    const Frame* controls = w.windows.designer().fraControls;
    // -1 lets the first button sit anywhere at or below the frame's top.
    int previousBottom = -1;
    int tallestOther = 0;
    for (const auto& [name, caption] : buttons) {
        SCOPED_TRACE(name);
        auto& button = widget<HeadlessButton>(w, name);
        EXPECT_EQ(button.caption(), caption);
        EXPECT_EQ(window.entries()[entryIndex(window, &button)].parent, controls);
        // Each button starts at or below the bottom of the one before it, so the buttons never
        // overlap.
        EXPECT_GE(button.place().y, previousBottom);
        previousBottom = button.place().y + button.place().height;
        // Apply is left out of the running maximum so it can be compared with all the others
        // afterwards.
        if (std::string(name) != "cmdApply") tallestOther = std::max(tallestOther, button.place().height);
    }
    EXPECT_GT(widget<HeadlessButton>(w, "cmdApply").place().height, tallestOther);
}

TEST(DesignerWindow, ListsAreFilledInOrderWithNothingSelected) {
    // Item texts must match exactly and in order, since refresh and pick work by index and option
    // number.
    const std::vector<std::pair<const char*, std::vector<std::string>>> lists = {
        {"cmbLinGrav", {"False", "True"}},
        {"cmbOpt1",
         {"0: Sine sway - rise", "1: Cosine sway - rise", "2: Tangent jitter - rise", "3: Sine wobble - drift",
          "4: Cosine scatter - drift", "5: Snow - drift", "6: Horizontal - random speed", "7: Vertical - random speed",
          "8: Horizontal - straight", "9: Vertical - straight", "10: Ring - around emitter", "11: Random place - jump",
          "12: Random place - twinkle", "13: Static - at emitter"}},
        {"cmbAfterRenderCycle", {"Clear", "Freeze"}},
        {"cmbRenderMethode", {"Normal", "Xor", "Inverse", "And", "Copy"}},
    };
    World w;
    for (const auto& [name, items] : lists) {
        SCOPED_TRACE(name);
        auto& list = widget<HeadlessDropDownList>(w, name);
        EXPECT_EQ(list.items(), items);
        EXPECT_EQ(list.selectedIndex(), -1);
    }
    // Filling the lists must not trigger the handler that logs the movement option.
    EXPECT_EQ(w.log(), "") << "loading logs nothing";
}

// --- refresh from the engine state -------------------------------------------------------------

TEST(DesignerRefresh, WritesEveryFieldInItsTextFormAndSelectsTheLists) {
    World w;
    EngineState& s = w.state();
    // The state mixes doubles, floats, integers of several widths and stored text. Each field must
    // show the text form of whatever kind it holds.
    s.Width = Value::dbl(100.5);
    s.Height = 80;
    s.XPos = Value("12");
    s.YPos = Value::int32(-7);
    s.EmitterXPos = -3;
    s.EmitterYPos = 40;
    s.SpreadX = Value::dbl(1.0 / 3);
    s.SpreadY = 0.1f;
    // The amount shown is the upper index plus one: 9 is shown as "10".
    s.ParticleUpperIndex = 9;
    s.ParticleSpeed = 1.0f / 3;
    s.GravityOffest = Value::dbl(0.05);
    s.DeathOffSet = Value(" -2 ");  // stored text is shown as it is, blanks and all
    s.TwinkelIntensity = 12;
    s.WindPower = Value::int16(-2);
    s.SwirlPower = 12345678.0f;
    s.PreRenderCyclesAmount = 3;
    s.LifeRandomness = 2.5f;
    s.LifeAssurance = 50.0f;
    s.MovementDelay = 20;
    s.RebirthDelay1 = 1;
    s.RebirthDelay2 = 2;
    s.RebirthDelay3 = 3;
    s.RandomEmitXLow = Value::dbl(-2.25);
    s.RandomEmitXUp = 10;
    s.RandomEmitYLow = Value("0");
    s.RandomEmitYUp = 0;
    s.RenderCycleAmount = Value::int32(70000);
    s.LinearGravity = true;
    s.MovementOption = 7;
    // Any non-zero action, even -3, selects the second item.
    s.ActionAfterRenderCycle = -3;
    s.RenderingMethode = "13369376";

    w.windows.designer().UpdateDesignModule();

    // The expected texts show the number formats: the double 1.0/3 gives "0.333333333333333" (15
    // significant digits), the float 1.0f/3 gives "0.3333333" (7 digits), and the float 12345678
    // gives "1.234568E+07".
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"txtW", "100.5"},
        {"txtH", "80"},
        {"txtX", "12"},
        {"txtY", "-7"},
        {"txtEmitX", "-3"},
        {"txtEmitY", "40"},
        {"txtXSpread", "0.333333333333333"},
        {"txtYSpread", "0.1"},
        {"txtPAmount", "10"},
        {"txtPSpeed", "0.3333333"},
        {"txtGOffset", "0.05"},
        {"txtDOffsetBuf", " -2 "},
        {"txtTwinkle", "12"},
        {"txtWind", "-2"},
        {"txtSwirl", "1.234568E+07"},
        {"txtPreRenderCycle", "3"},
        {"txtLifeRnd", "2.5"},
        {"txtLifeAss", "50"},
        {"txtRefreshRate", "20"},
        {"txtPart1", "1"},
        {"txtPart2", "2"},
        {"txtPart3", "3"},
        {"txtRndEmitXLow", "-2.25"},
        {"txtRndEmitXUp", "10"},
        {"txtRndEmitYLow", "0"},
        {"txtRndEmitYUp", "0"},
        {"txtRenderCycle", "70000"},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(widget<HeadlessTextBox>(w, name).text(), text) << name;
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbLinGrav").selectedIndex(), 1);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbOpt1").selectedIndex(), 7);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbAfterRenderCycle").selectedIndex(), 1) << "any non-zero action";
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbRenderMethode").selectedIndex(), 3) << "\"And\" is the plain copy";
    EXPECT_TRUE(w.messageTexts().empty());

    // A drawing method text the list does not know leaves the selection alone.
    s.RenderingMethode = "0";
    // false selects item 0, and a zero action selects item 0 as well, so both lists really follow
    // the state rather than keeping the last selection.
    s.LinearGravity = false;
    s.ActionAfterRenderCycle = 0;
    w.windows.designer().UpdateDesignModule();
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbRenderMethode").selectedIndex(), 3);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbLinGrav").selectedIndex(), 0);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbAfterRenderCycle").selectedIndex(), 0);
}

TEST(DesignerRefresh, SelectsTheDrawingMethodOfEachStoredText) {
    // Each stored drawing method text paired with the list index it must select.
    const std::vector<std::pair<const char*, int>> cases = {
        {"15597702", 0}, {"6684742", 1}, {"4457256", 2}, {"13369376", 3}, {"8913094", 4},
    };
    for (const auto& [text, index] : cases) {
        SCOPED_TRACE(text);
        World w;
        // The World is initialised first, so the refresh starts from the state initialise set up.
        w.initialize();
        w.state().RenderingMethode = text;
        w.windows.designer().UpdateDesignModule();
        EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbRenderMethode").selectedIndex(), index);
    }
}

TEST(DesignerRefresh, LogsTheNewOptionBelowNewSettingsReceived) {
    World w;
    w.state().MovementOption = 3;
    w.windows.designer().UpdateDesignModule();
    // The option line is logged when the selection changes, and the refresh's own line then goes
    // on top of it, so it ends up below.
    EXPECT_EQ(w.log(),
              "D: New settings received\r\n"
              "D: Option 3: X-sine and Y-sine-gravity based movement with amplification, wind and twirl\r\n");

    // The same option again is no change of selection: only the refresh's own line.
    const std::string before = w.log();
    w.windows.designer().UpdateDesignModule();
    // The selection does not change, so no option line is logged; the refresh adds only its own
    // line on top.
    EXPECT_EQ(w.log(), "D: New settings received\r\n" + before);
}

TEST(DesignerRefresh, AnOptionTheListLacksEndsTheRefreshBeforeTheLaterLists) {
    World w;
    EngineState& s = w.state();
    s.RenderCycleAmount = Value::int16(5);
    s.LinearGravity = true;
    // There are 14 items, 0 to 13, so option 20 cannot be selected.
    s.MovementOption = 20;
    s.ActionAfterRenderCycle = 1;
    s.RenderingMethode = "6684742";

    w.windows.designer().UpdateDesignModule();

    // The failure raises one message box with code E1 and the description, and the refresh stops
    // there.
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("E1", "Invalid property value")});
    EXPECT_EQ(w.platform.messages()[0].title, "Unexpected error...");
    EXPECT_EQ(widget<HeadlessTextBox>(w, "txtRenderCycle").text(), "5") << "the fields came first";
    // Linear gravity comes before the movement list, so it is already selected; the lists after it
    // stay at -1.
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbLinGrav").selectedIndex(), 1);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbOpt1").selectedIndex(), -1);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbAfterRenderCycle").selectedIndex(), -1);
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbRenderMethode").selectedIndex(), -1);
    // The refresh's line is written only after all the lists, so it is never reached, and no
    // selection change happened.
    EXPECT_EQ(w.log(), "") << "neither an option line nor the refresh's line";
}

TEST(DesignerRefresh, NoOptionAtAllClearsTheSelectionQuietly) {
    World w;
    w.initialize();
    w.platform.clearMessages();
    // -1 clears the selection without an error box, unlike an option above the list's range.
    w.state().MovementOption = -1;
    w.windows.designer().UpdateDesignModule();
    EXPECT_TRUE(w.messageTexts().empty());
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbOpt1").selectedIndex(), -1);
    // The clear still counts as a change of selection, so a line with -1 and an empty description
    // is logged.
    EXPECT_TRUE(w.log().starts_with("D: New settings received\r\nD: Option -1: \r\n")) << w.log();
}

TEST(DesignerRefresh, HighestUpperIndexOverflowsTheAmountAndEndsTheRefreshThere) {
    World w;
    EngineState& s = w.state();
    s.SpreadY = 0.5f;
    // 32767 is the largest 16-bit value, so the shown amount, the upper index plus one, overflows.
    s.ParticleUpperIndex = 32767;
    s.ParticleSpeed = 2.0f;
    s.RenderCycleAmount = Value::int16(5);

    w.windows.designer().UpdateDesignModule();

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("E1", "Overflow")});
    // txtYSpread is written before the amount and keeps its text; the amount and every field after
    // it stay empty.
    EXPECT_EQ(widget<HeadlessTextBox>(w, "txtYSpread").text(), "0.5");
    for (const char* after : {"txtPAmount", "txtPSpeed", "txtRenderCycle"})
        EXPECT_EQ(widget<HeadlessTextBox>(w, after).text(), "") << after;
    EXPECT_EQ(widget<HeadlessDropDownList>(w, "cmbLinGrav").selectedIndex(), -1);
    EXPECT_EQ(w.log(), "");
}

// --- enabling and relabelling ------------------------------------------------------------------

TEST(DesignerAdjust, EachMovementOptionSwitchesItsFields) {
    // Each flag is the expected enabled state of a field and its label, except radius, which says
    // whether the spread labels read as radii.
    struct Case {
        int option;
        bool preRender;
        bool radius;
        bool twinkle;
        bool limits;
        bool emitX;
        bool emitY;
        bool gravity;
    };
    // All random limits "0" and no picture files. One world, refreshed option after option, so a
    // field that is switched one way must also come back.
    const std::vector<Case> cases = {
        {0, true, false, false, true, true, true, true},     {10, true, true, false, true, true, true, false},
        {5, false, false, false, false, false, false, true}, {12, true, false, true, false, false, false, false},
        {4, true, false, false, true, true, true, true},     {11, true, false, false, false, false, false, false},
        {6, true, false, false, true, true, true, false},    {13, true, false, false, false, true, true, false},
        {9, true, false, false, true, true, true, false},    {-1, true, false, false, true, true, true, true},
        {10, true, true, false, true, true, true, false},    {3, true, false, false, true, true, true, true},
    };
    World w;
    w.initialize();
    w.platform.clearMessages();
    frmDebug& d = w.windows.designer();
    for (const Case& c : cases) {
        SCOPED_TRACE("option " + std::to_string(c.option));
        // MovementOption holds a 16-bit value, so the case's int is cast to it.
        w.state().MovementOption = static_cast<std::int16_t>(c.option);
        d.UpdateDesignModule();
        EXPECT_EQ(enabledTogether(*d.txtPreRenderCycle, *d.lblPreRenderCycle), c.preRender);
        // In this table only option 10 relabels the spread fields as radii, and a later case
        // proves the plain captions come back.
        EXPECT_EQ(d.lblXSpread->caption(), c.radius ? "X radius:" : "X movement amplification:");
        EXPECT_EQ(d.lblYSpread->caption(), c.radius ? "Y radius:" : "Y movement amplification:");
        EXPECT_EQ(enabledTogether(*d.txtTwinkle, *d.lblTwinkle), c.twinkle);
        EXPECT_EQ(enabledTogether(*d.txtRndEmitXLow, *d.lblRndEmitXLow), c.limits);
        EXPECT_EQ(enabledTogether(*d.txtRndEmitXUp, *d.lblRndEmitXUp), c.limits);
        EXPECT_EQ(enabledTogether(*d.txtRndEmitYLow, *d.lblRndEmitYLow), c.limits);
        EXPECT_EQ(enabledTogether(*d.txtRndEmitYUp, *d.lblRndEmitYUp), c.limits);
        EXPECT_EQ(enabledTogether(*d.txtEmitX, *d.lblEmitX), c.emitX);
        EXPECT_EQ(enabledTogether(*d.txtEmitY, *d.lblEmitY), c.emitY);
        EXPECT_EQ(enabledTogether(*d.txtGOffset, *d.lblGOffset), c.gravity);
        EXPECT_EQ(enabledTogether(*d.cmbLinGrav, *d.lblLinGrav), c.gravity);
    }
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST(DesignerAdjust, RandomLimitsTypedByTheAuthorOverrideTheEmitterOfTheirAxis) {
    struct Case {
        const char* what;
        const char* option;
        // The texts are typed in the listed order, so a later entry can undo or keep what an
        // earlier one did.
        std::vector<std::pair<const char*, const char*>> typed;  // field, text, in order
        bool emitX;
        bool emitY;
    };
    const std::vector<Case> cases = {
        {"an upper x limit", "0", {{"txtRndEmitXUp", "10"}}, false, true},
        {"a y limit that only looks like zero", "0", {{"txtRndEmitYLow", "0.0"}}, true, false},
        {"limits back to zero", "0", {{"txtRndEmitXLow", "3"}, {"txtRndEmitXLow", "0"}}, true, true},
        {"an emptied limit changes nothing", "0", {{"txtRndEmitXUp", "0"}, {"txtRndEmitXUp", ""}}, true, true},
        {"option 13 with zero x limits", "13", {{"txtRndEmitYLow", "5"}}, true, false},
        {"option 10, negative x limit", "10", {{"txtRndEmitXLow", "-1"}}, false, true},
        {"option 5 ignores the limits", "5", {{"txtRndEmitXUp", "0"}}, false, false},
        {"option 12 ignores the limits", "12", {{"txtRndEmitXUp", "0"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.initialize();
        frmDebug& d = w.windows.designer();
        // Picking through the list runs the selection handler, just as a user's pick does; pick
        // reports whether the item was found.
        ASSERT_TRUE(widget<HeadlessDropDownList>(w, "cmbOpt1").pick(MovementOptionItem(std::stoi(c.option))));
        // type runs the box's change handler, which decides afresh whether the emitter fields stay
        // on.
        for (const auto& [field, text] : c.typed) widget<HeadlessTextBox>(w, field).type(text);
        EXPECT_EQ(enabledTogether(*d.txtEmitX, *d.lblEmitX), c.emitX);
        EXPECT_EQ(enabledTogether(*d.txtEmitY, *d.lblEmitY), c.emitY);
        // For option 13 a typed y limit still turns off emitter Y, even though the limit fields
        // themselves stay off.
        if (std::string(c.option) == "13") {
            EXPECT_FALSE(enabledTogether(*d.txtRndEmitXLow, *d.lblRndEmitXLow)) << "limits stay off for 13";
            EXPECT_FALSE(enabledTogether(*d.txtRndEmitYUp, *d.lblRndEmitYUp));
        }
    }
}

TEST(DesignerAdjust, RenderCycleTextDecidesTheAfterRenderActionByTextOrder) {
    // Typed one after the other into one field; an emptied field keeps the previous state.
    const std::vector<std::pair<const char*, bool>> typed = {
        {"0", false}, {"00", true}, {"", true},   {"-1", false}, {"", false},
        {"5", true},  {"10", true}, {" 5", false}, {"abc", true}, {"0", false},
    };
    World w;
    w.initialize();
    frmDebug& d = w.windows.designer();
    // One fixed movement option, so only the typed render cycle text changes the action list.
    ASSERT_TRUE(widget<HeadlessDropDownList>(w, "cmbOpt1").pick(MovementOptionItem(0)));
    for (const auto& [text, enabled] : typed) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        widget<HeadlessTextBox>(w, "txtRenderCycle").type(text);
        EXPECT_EQ(enabledTogether(*d.cmbAfterRenderCycle, *d.lblAfterRenderCycle), enabled);
    }
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST(DesignerAdjust, RebirthDelaysFollowThePictureSlotsTheySwitchTo) {
    struct Case {
        const char* what;
        // Index i of these arrays goes to slot i + 1 of the state's file arrays.
        std::array<const char*, 3> particle;  // ParticleFile2 .. 4
        std::array<const char*, 3> mask;      // MaskingFile2 .. 4
        bool part1, part2, part3;
    };
    const std::vector<Case> cases = {
        {"all slots empty", {"0", "0", "0"}, {"0", "0", "0"}, false, false, false},
        {"a mask in slot 1 alone", {"0", "0", "0"}, {"m.bmp", "0", "0"}, true, false, false},
        {"a picture in slot 2", {"0", "p.bmp", "0"}, {"0", "0", "0"}, false, true, false},
        {"a mask in slot 3", {"0", "0", "0"}, {"0", "0", "m.bmp"}, false, false, true},
        {"a picture in slot 3", {"0", "0", "p.bmp"}, {"0", "0", "0"}, false, false, true},
        {"never set: empty text is not the marker", {"", "", ""}, {"", "", ""}, true, true, true},
    };
    // One World for every case, without initialise. Each case sets all three slots, so nothing is
    // left over from the case before.
    World w;
    frmDebug& d = w.windows.designer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i) {
            w.state().ParticleFile[i + 1] = c.particle[i];
            w.state().MaskingFile[i + 1] = c.mask[i];
        }
        d.AdjustControls();  // as the File Selector does after new files
        // Rebirth delay n is on when picture slot n or mask slot n holds anything but "0"; empty
        // text counts as a file.
        EXPECT_EQ(enabledTogether(*d.txtPart1, *d.lblPart1), c.part1);
        EXPECT_EQ(enabledTogether(*d.txtPart2, *d.lblPart2), c.part2);
        EXPECT_EQ(enabledTogether(*d.txtPart3, *d.lblPart3), c.part3);
    }
}

// --- the movement option's log line ------------------------------------------------------------

TEST(DesignerOptionLog, PickingAnOptionAdjustsAndPutsItsLineOnTop) {
    World w;
    w.initialize();
    frmDebug& d = w.windows.designer();
    const std::string before = w.log();
    // A pick alone runs the handler: it adjusts the fields and logs the option line on top.
    ASSERT_TRUE(widget<HeadlessDropDownList>(w, "cmbOpt1").pick(MovementOptionItem(3)));
    EXPECT_EQ(w.log(),
              "D: Option 3: X-sine and Y-sine-gravity based movement with amplification, wind and twirl\r\n" + before);
    EXPECT_TRUE(enabledTogether(*d.txtGOffset, *d.lblGOffset)) << "adjusted for option 3";
    // The pick changes only the window: the state keeps 13, and only an apply would store the new
    // option.
    EXPECT_EQ(w.state().MovementOption, 13) << "a pick is not an apply";
}

TEST(DesignerOptionLog, EveryOptionIsDescribedInItsLine) {
    const std::vector<const char*> descriptions = {
        "X-sine based movement and Y-gravity with amplification, wind and twirl",
        "X-cosine based movement and Y-gravity with amplification, wind and twirl",
        "X-tangent and Y-gravity based movement with amplification, wind and twirl",
        "X-sine and Y-sine-gravity based movement with amplification, wind and twirl",
        "X-cosine and Y-sine based movement with amplification, wind and twirl",
        "Instant full screen spread for snow simulation with Y-gravity, amplification, wind and twirl",
        "Horizontal random speed X-movement with Y-sine motion with amplification, wind and twirl",
        "Vertical random speed Y-movement with X-sine motion with amplification, wind and twirl",
        "Perfect horizontal movement with amplification, wind and twirl",
        "Perfect vertical movement with amplification, wind and twirl",
        "Circular movement with X and Y radius, amplification, twirl and wind",
        "Random full screen with amplification, wind and twirl",
        "Random full screen with amplification, wind, twirl and twinkle",
        "Static display of particles with amplification, wind and twirl",
    };
    World w;
    auto& list = widget<HeadlessDropDownList>(w, "cmbOpt1");
    // Options 0 to 13 index the descriptions; each pick puts its line on top, so starts_with
    // checks the newest line.
    for (int o = 0; o < 14; ++o) {
        ASSERT_TRUE(list.pick(MovementOptionItem(o)));
        const std::string line = "D: Option " + std::to_string(o) + ": " + descriptions[o] + "\r\n";
        // Only the first 120 characters are printed on failure, enough to show the top line.
        EXPECT_TRUE(w.log().starts_with(line)) << w.log().substr(0, 120);
    }
}

TEST(DesignerOptionLog, NoSelectionLogsOptionMinusOneWithoutDescription) {
    World w;
    // A freshly loaded list has no selection, so the line reads -1 with an empty description.
    w.windows.designer().LogMovementOption();
    EXPECT_EQ(w.log(), "D: Option -1: \r\n");
}

}  // namespace
}  // namespace sparkwell::test
