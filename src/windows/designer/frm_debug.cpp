/*
 * Builds the Designer window and ties it to the engine state held in the shared EngineContext. The
 * constructor lays out the controls through Column, fills the lists and connects the buttons and
 * change handlers. UpdateDesignModule copies the state into the fields, cmdApply_Click copies them
 * back, and AdjustControls enables only the fields the chosen movement option uses. The mirror
 * methods keep the runtime monitor's two boxes in step with the context's log and status line,
 * refilling them whole after the window was hidden. Buttons other than Apply and Exit set
 * CommandCode or act on the log and File Selector.
 */
#include "windows/designer/frm_debug.h"

#include "control/engine_context.h"
#include "control/guarded.h"
#include "windows/designer/movement_option_text.h"
#include "windows/tool_window_set.h"
#include "windows/pictures/frm_file_selector.h"
#include "platform/platform.h"

#include <string>

namespace sparkwell {
namespace {

// Layout, in pixels at 96 dpi: the log and the parameters on the left, the buttons on the right.
constexpr int kClientWidth = 896;
constexpr int kClientHeight = 592;
// Columns start at x 8, 244 and 480 inside the 720-wide frame; the third ends at 710.
constexpr int kColumnWidth = 236;
// Rows lie 26 apart from y 20, so row 5 sits at 150.
constexpr int kRowHeight = 26;
// Caption plus field is 230, the width that headings, wide lists and buttons take.
constexpr int kCaptionWidth = 160;
constexpr int kFieldWidth = 70;

// Lays out one column of the "Parameters " frame, top to bottom: headings, captioned fields and
// the odd button, each on its own row.
class Column {
public:
    // Each column starts at row 0; only its x depends on index.
    Column(Window& window, Frame* frame, int index) : window_(window), frame_(frame), x_(8 + index * kColumnWidth) {}

    void heading(const std::string& name, const std::string& caption) {
        window_.addLabel(name, caption, frame_, Place{x_, y(), kCaptionWidth + kFieldWidth, 17}, true);
        ++row_;
    }
    // When label is given, it receives the caption so the caption can later be greyed with its
    // field or renamed.
    TextBox* text(const std::string& labelName, const std::string& caption, const std::string& name,
                  Label** label = nullptr) {
        captionFor(labelName, caption, label);
        TextBox* field = &window_.addTextBox(name, false, frame_, fieldPlace());
        ++row_;
        return field;
    }
    DropDownList* list(const std::string& labelName, const std::string& caption, const std::string& name,
                       Label** label = nullptr) {
        captionFor(labelName, caption, label);
        DropDownList* field = &window_.addDropDownList(name, frame_, fieldPlace());
        ++row_;
        return field;
    }
    // A list whose items are longer than a field: its caption on a row of its own, the list
    // across the column under it.
    DropDownList* wideList(const std::string& labelName, const std::string& caption, const std::string& name) {
        window_.addLabel(labelName, caption, frame_, Place{x_, y(), kCaptionWidth + kFieldWidth, 17});
        ++row_;
        // Placed like fieldPlace, 2 pixels above its row and 21 high, but spanning the whole
        // column.
        DropDownList* field = &window_.addDropDownList(name, frame_, Place{x_, y() - 2, kCaptionWidth + kFieldWidth, 21});
        ++row_;
        return field;
    }
    Button* button(const std::string& name, const std::string& caption) {
        Button* button = &window_.addButton(name, caption, frame_, Place{x_, y(), kCaptionWidth + kFieldWidth, 25});
        ++row_;
        return button;
    }

private:
    // Row 0 is at y 20, below the frame's caption.
    int y() const { return 20 + row_ * kRowHeight; }
    // The field starts where the caption's 160 end and is raised 2 pixels above the caption's row.
    Place fieldPlace() const { return Place{x_ + kCaptionWidth, y() - 2, kFieldWidth, 21}; }
    void captionFor(const std::string& labelName, const std::string& caption, Label** label) {
        // The caption is 156 wide, which leaves 4 pixels before its field.
        Label& made = window_.addLabel(labelName, caption, frame_, Place{x_, y(), kCaptionWidth - 4, 17});
        if (label != nullptr) *label = &made;
    }

    Window& window_;
    Frame* frame_;
    int x_;
    // Counts the rows used so far; every add advances it by one, and a wide list by two.
    int row_ = 0;
};

// The controls as the author meets them; the order of addition is the tab order.
void addControls(frmDebug& f, Window& w) {
    w.setClientSize(kClientWidth, kClientHeight);

    // The monitor frame holds the one-line status box and the event log under it, which the mirror
    // methods fill.
    f.fraRuntime = &w.addFrame("fraRuntime", "Runtime Monitor ", nullptr, Place{8, 8, 720, 150});
    f.txtRunTime = &w.addTextBox("txtRunTime", false, f.fraRuntime, Place{8, 20, 704, 21});
    f.txtStatic = &w.addTextBox("txtStatic", true, f.fraRuntime, Place{8, 46, 704, 96});

    f.fraParameters = &w.addFrame("fraParameters", "Parameters ", nullptr, Place{8, 164, 720, 420});

    Column one(w, f.fraParameters, 0);
    one.heading("lblSizeHeading", "Component Size and Position");
    f.txtW = one.text("lblW", "Width in pixels:", "txtW");
    f.txtH = one.text("lblH", "Height in pixels:", "txtH");
    f.txtX = one.text("lblX", "X-position in pixels:", "txtX");
    f.txtY = one.text("lblY", "Y-position in pixels:", "txtY");
    one.heading("lblEmitterHeading", "Relative Emittor Position");
    f.txtEmitX = one.text("lblEmitX", "Emitter X-pos in pixels:", "txtEmitX", &f.lblEmitX);
    f.txtEmitY = one.text("lblEmitY", "Emitter Y-pos in pixels:", "txtEmitY", &f.lblEmitY);
    one.heading("lblLimitsHeading", "Randomized Emittor X-Y Limits");
    f.txtRndEmitXLow = one.text("lblRndEmitXLow", "Rnd  X-pos lower limit:", "txtRndEmitXLow", &f.lblRndEmitXLow);
    f.txtRndEmitXUp = one.text("lblRndEmitXUp", "Rnd X-pos upper limit:", "txtRndEmitXUp", &f.lblRndEmitXUp);
    f.txtRndEmitYLow = one.text("lblRndEmitYLow", "Rnd  Y-pos lower limit:", "txtRndEmitYLow", &f.lblRndEmitYLow);
    f.txtRndEmitYUp = one.text("lblRndEmitYUp", "Rnd Y-pos upper limit:", "txtRndEmitYUp", &f.lblRndEmitYUp);

    Column two(w, f.fraParameters, 1);
    two.heading("lblMovementHeading", "Particle Movement");
    f.txtPAmount = two.text("lblPAmount", "Amount of particles:", "txtPAmount");
    f.txtPSpeed = two.text("lblPSpeed", "Movement speed:", "txtPSpeed");
    f.txtGOffset = two.text("lblGOffset", "Gravity offset:", "txtGOffset", &f.lblGOffset);
    f.cmbLinGrav = two.list("lblLinGrav", "Use linear gravity:", "cmbLinGrav", &f.lblLinGrav);
    f.txtXSpread = two.text("lblXSpread", "X movement amplification:", "txtXSpread", &f.lblXSpread);
    f.txtYSpread = two.text("lblYSpread", "Y movement amplification:", "txtYSpread", &f.lblYSpread);
    f.cmbOpt1 = two.wideList("lblOpt1", "Movement type:", "cmbOpt1");
    f.txtWind = two.text("lblWind", "Wind:", "txtWind");
    f.txtSwirl = two.text("lblSwirl", "Swirl:", "txtSwirl");
    two.heading("lblImagesHeading", "Particle Images and Masks");
    f.cmdSelectFile = two.button("cmdSelectFile", "Select particle files...");

    Column three(w, f.fraParameters, 2);
    three.heading("lblLifeHeading", "Particle Life Cycle");
    f.txtLifeAss = three.text("lblLifeAss", "Assured life time:", "txtLifeAss");
    f.txtLifeRnd = three.text("lblLifeRnd", "Life randomness:", "txtLifeRnd");
    f.txtDOffsetBuf = three.text("lblDOffsetBuf", "Death offset:", "txtDOffsetBuf");
    f.txtTwinkle = three.text("lblTwinkle", "Twinkle intensity:", "txtTwinkle", &f.lblTwinkle);
    f.txtPart1 = three.text("lblPart1", "Rebirth 1 delay:", "txtPart1", &f.lblPart1);
    f.txtPart2 = three.text("lblPart2", "Rebirth 2 delay:", "txtPart2", &f.lblPart2);
    f.txtPart3 = three.text("lblPart3", "Rebirth 3 delay:", "txtPart3", &f.lblPart3);
    three.heading("lblRenderHeading", "Render Options");
    f.txtRefreshRate = three.text("lblRefreshRate", "Movement delay in mS", "txtRefreshRate");
    f.txtRenderCycle = three.text("lblRenderCycle", "Amount of render cycles:", "txtRenderCycle");
    f.cmbAfterRenderCycle =
        three.list("lblAfterRenderCycle", "Action after rendering:", "cmbAfterRenderCycle", &f.lblAfterRenderCycle);
    f.txtPreRenderCycle =
        three.text("lblPreRenderCycle", "Amount of prerendercycles:", "txtPreRenderCycle", &f.lblPreRenderCycle);
    f.cmbRenderMethode = three.list("lblRenderMethode", "Drawing methode:", "cmbRenderMethode");

    // Sits right of the 720-wide frames that start at 8, leaving a gap of 8 pixels.
    f.fraControls = &w.addFrame("fraControls", "Controls", nullptr, Place{736, 8, 152, 576});
    // Buttons fall 40 apart from y 20, so the eighth is at 300; Apply is placed apart, at 500 and
    // 60 high.
    int buttonY = 20;
    auto button = [&](const std::string& name, const std::string& caption) {
        Button* made = &w.addButton(name, caption, f.fraControls, Place{12, buttonY, 128, 30});
        buttonY += 40;
        return made;
    };
    f.cmdExit = button("cmdExit", "Exit");
    f.cmdClearDebug = button("cmdClearDebug", "Clear Runtime Monitor");
    f.cmdStopEngine = button("cmdStopEngine", "Stop Engine");
    f.cmdStartEngine = button("cmdStartEngine", "Start Engine");
    f.cmdPauseEngine = button("cmdPauseEngine", "Pause Engine");
    f.cmdResumeEngine = button("cmdResumeEngine", "Resume Engine");
    f.cmdClearScreen = button("cmdClearScreen", "Clear SL Screen");
    f.cmdMakeSLRoutine = button("cmdMakeSLRoutine", "Create SL Routine");
    f.cmdApply = &w.addButton("cmdApply", "Apply New Settings", f.fraControls, Place{12, 500, 128, 60});
}

// Keeps a caption greyed or active together with its field.
void enableWithLabel(Widget& field, Label& label, bool enabled) {
    field.setEnabled(enabled);
    label.setEnabled(enabled);
}

}  // namespace

// life_ marks this loading of the window, so that handlers can ask isLoaded(life) after a message
// box whether it still exists.
frmDebug::frmDebug(ToolWindowSet& windows)
    : windows_(windows),
      life_(windows.newWindowLife()),
      context_(windows.context()),
      window_(context_.platform().createWindow("frmDebug")) {
    // The controls are the window's design, not its load step: if adding them fails, the
    // window is not made at all, rather than half made.
    addControls(*this, *window_);
    context_.resetTexts("Idle...");

    runGuarded(context_.platform(), "E4", [&] {
        window_->setTitle(" Sparkwell 1.0 Designer Module");
        cmbLinGrav->addItem("False");
        cmbLinGrav->addItem("True");
        // Named, so an author need not know the numbers; the list's index is the option.
        for (int i = 0; i <= 13; ++i) cmbOpt1->addItem(MovementOptionItem(i));
        cmbAfterRenderCycle->addItem("Clear");
        cmbAfterRenderCycle->addItem("Freeze");
        // Apply and UpdateDesignModule map the list index through kRenderingMethodeTexts, so these
        // items keep that table's order.
        for (const char* item : {"Normal", "Xor", "Inverse", "And", "Copy"}) cmbRenderMethode->addItem(item);
    });

    // An emptied field leaves the controls as they are: the author is still typing.
    for (TextBox* field : {txtRenderCycle, txtRndEmitXLow, txtRndEmitXUp, txtRndEmitYLow, txtRndEmitYUp}) {
        // These are the fields whose text AdjustControls tests, so each edit can change which
        // controls are enabled.
        field->onChange([this, field] {
            if (!field->text().empty()) AdjustControls();
        });
    }
    // Choosing an option first sets which fields apply, then logs what the option does.
    cmbOpt1->onSelect([this] {
        AdjustControls();
        LogMovementOption();
    });
    // The close box unloads the window as closing a window does; its log goes with it. Unlike
    // "Exit" it leaves the File Selector open.
    window_->onCloseRequest([owner = &windows_] { owner->unloadDesigner(); });

    // Every handler goes through a member method, so each press runs against this window's own
    // fields.
    cmdApply->onClick([this] { cmdApply_Click(); });
    cmdMakeSLRoutine->onClick([this] { cmdMakeSLRoutine_Click(); });
    cmdStopEngine->onClick([this] { cmdStopEngine_Click(); });
    cmdStartEngine->onClick([this] { cmdStartEngine_Click(); });
    cmdPauseEngine->onClick([this] { cmdPauseEngine_Click(); });
    cmdResumeEngine->onClick([this] { cmdResumeEngine_Click(); });
    cmdClearScreen->onClick([this] { cmdClearScreen_Click(); });
    cmdClearDebug->onClick([this] { cmdClearDebug_Click(); });
    cmdSelectFile->onClick([this] { cmdSelectFile_Click(); });
    cmdExit->onClick([this] { cmdExit_Click(); });
}

frmDebug::~frmDebug() = default;

// The boxes are refilled before showing, so the window never opens on old text.
void frmDebug::show() {
    mirrorTexts();
    window_->show();
    window_->activate();
}

// Reports whether the boxes may take single lines. A hidden window clears mirrored_, so the next
// time it is visible both boxes are refilled from the context rather than patched line by line.
bool frmDebug::mirrorNeeded() {
    if (!window_->visible()) {
        mirrored_ = false;
        return false;
    }
    // Refills once after the window comes back into view; mirrored_ then stays true while it is
    // shown.
    if (!mirrored_) mirrorTexts();
    return mirrored_;
}

void frmDebug::mirrorTexts() {
    txtStatic->setText(context_.eventLog());
    txtRunTime->setText(context_.statusLine());
    mirrored_ = true;
}

// While in step, a single line goes in at the top; otherwise the whole log is copied instead, if
// the window is shown.
void frmDebug::mirrorLogLineOnTop(const std::string& line) {
    if (mirrored_ && window_->visible()) {
        txtStatic->insertAtStart(line);
    } else {
        mirrorNeeded();
    }
}

void frmDebug::mirrorLogLineAtBottom(const std::string& line) {
    if (mirrored_ && window_->visible()) {
        txtStatic->appendAtEnd(line);
    } else {
        mirrorNeeded();
    }
}

// Replacing the log needs no single line: when shown, the box takes the whole log.
void frmDebug::mirrorLogReplaced() {
    if (mirrorNeeded()) txtStatic->setText(context_.eventLog());
}

void frmDebug::mirrorStatusLine() {
    if (mirrorNeeded()) txtRunTime->setText(context_.statusLine());
}

// Copies every engine setting into its field, then sets the enabled controls and logs the refresh.
void frmDebug::UpdateDesignModule() {
    runGuarded(context_.platform(), "E1", [&] {
        const EngineState& s = context_.state();
        auto decimal = [](int v) { return std::to_string(v); };

        // Every write may run the field's own handler before the next one, as an edit would.
        txtW->setText(s.Width.toText());
        // Height and the other integer settings are written as plain decimals, as are the settings
        // the state holds as 16-bit numbers.
        txtH->setText(decimal(s.Height));
        txtX->setText(s.XPos.toText());
        txtY->setText(s.YPos.toText());
        txtEmitX->setText(decimal(s.EmitterXPos));
        txtEmitY->setText(decimal(s.EmitterYPos));
        txtXSpread->setText(s.SpreadX.toText());
        txtYSpread->setText(singleText(s.SpreadY));
        // The field shows a count, one above the highest index: 499 is shown as "500".
        txtPAmount->setText(decimal(add16(s.ParticleUpperIndex, 1)));
        txtPSpeed->setText(singleText(s.ParticleSpeed));
        txtGOffset->setText(s.GravityOffest.toText());
        txtDOffsetBuf->setText(s.DeathOffSet.toText());
        txtTwinkle->setText(decimal(s.TwinkelIntensity));
        txtWind->setText(s.WindPower.toText());
        txtSwirl->setText(singleText(s.SwirlPower));
        txtPreRenderCycle->setText(decimal(s.PreRenderCyclesAmount));
        txtLifeRnd->setText(singleText(s.LifeRandomness));
        txtLifeAss->setText(singleText(s.LifeAssurance));
        txtRefreshRate->setText(decimal(s.MovementDelay));
        txtPart1->setText(decimal(s.RebirthDelay1));
        txtPart2->setText(decimal(s.RebirthDelay2));
        txtPart3->setText(decimal(s.RebirthDelay3));
        txtRndEmitXLow->setText(s.RandomEmitXLow.toText());
        txtRndEmitXUp->setText(decimal(s.RandomEmitXUp));
        txtRndEmitYLow->setText(s.RandomEmitYLow.toText());
        txtRndEmitYUp->setText(decimal(s.RandomEmitYUp));
        txtRenderCycle->setText(s.RenderCycleAmount.toText());

        cmbLinGrav->setSelectedIndex(s.LinearGravity ? 1 : 0);
        cmbOpt1->setSelectedIndex(s.MovementOption);  // an option the list lacks ends the refresh here
        // Any nonzero action selects "Freeze", index 1.
        cmbAfterRenderCycle->setSelectedIndex(s.ActionAfterRenderCycle != 0 ? 1 : 0);
        // A method not in the table leaves the list's selection as it was.
        for (std::size_t i = 0; i < kRenderingMethodeTexts.size(); ++i) {
            if (s.RenderingMethode == kRenderingMethodeTexts[i]) {
                cmbRenderMethode->setSelectedIndex(static_cast<int>(i));
                break;
            }
        }

        // Run once all fields are set, so that enabling follows the new option and texts together.
        AdjustControls();
        context_.logOnTop(": New settings received");
    });
}

// Enables fields by the selected movement option o. The emitter fields are set twice, and the
// later text test wins, so the order of steps matters.
void frmDebug::AdjustControls() {
    runGuarded(context_.platform(), "E6", [&] {
        const int o = cmbOpt1->selectedIndex();
        const EngineState& s = context_.state();

        // Option 5 has no prerendering.
        enableWithLabel(*txtPreRenderCycle, *lblPreRenderCycle, o != 5);

        // Option 10 uses the spread fields as radii, so their captions change.
        if (o == 10) {
            lblXSpread->setCaption("X radius:");
            lblYSpread->setCaption("Y radius:");
        } else {
            lblXSpread->setCaption("X movement amplification:");
            lblYSpread->setCaption("Y movement amplification:");
        }

        // Twinkle intensity matters only for option 12.
        enableWithLabel(*txtTwinkle, *lblTwinkle, o == 12);

        // Options 5, 11, 12 and 13 disable the random limits and the emitter position.
        const bool everywhere = o == 5 || o == 11 || o == 12 || o == 13;
        enableWithLabel(*txtRndEmitXLow, *lblRndEmitXLow, !everywhere);
        enableWithLabel(*txtRndEmitXUp, *lblRndEmitXUp, !everywhere);
        enableWithLabel(*txtRndEmitYLow, *lblRndEmitYLow, !everywhere);
        enableWithLabel(*txtRndEmitYUp, *lblRndEmitYUp, !everywhere);
        enableWithLabel(*txtEmitX, *lblEmitX, !everywhere);
        enableWithLabel(*txtEmitY, *lblEmitY, !everywhere);

        // Options 0 to 5 use gravity; with no selection (-1) the gravity fields also stay enabled.
        const bool gravity = o < 6;
        enableWithLabel(*txtGOffset, *lblGOffset, gravity);
        enableWithLabel(*cmbLinGrav, *lblLinGrav, gravity);

        // A text comparison on purpose: "00" and "10" enable, "-5" and "" disable.
        enableWithLabel(*cmbAfterRenderCycle, *lblAfterRenderCycle, txtRenderCycle->text() > "0");

        // Option 13 is left out here, so a zero-limited axis re-enables its emitter field.
        if (o != 5 && o != 11 && o != 12) {
            // For example, with option 3 and X limits "0" and "10", emitter X is disabled; with
            // "0" and "0" it is enabled.
            enableWithLabel(*txtEmitX, *lblEmitX, txtRndEmitXLow->text() == "0" && txtRndEmitXUp->text() == "0");
            enableWithLabel(*txtEmitY, *lblEmitY, txtRndEmitYLow->text() == "0" && txtRndEmitYUp->text() == "0");
        }

        // A rebirth delay matters only when the slot it switches to holds a picture or a mask.
        auto slotUsed = [&](int slot) { return s.ParticleFile[slot] != "0" || s.MaskingFile[slot] != "0"; };
        // Slot 1 matches the first rebirth field, and slots 2 and 3 the next two.
        enableWithLabel(*txtPart1, *lblPart1, slotUsed(1));
        enableWithLabel(*txtPart2, *lblPart2, slotUsed(2));
        enableWithLabel(*txtPart3, *lblPart3, slotUsed(3));
    });
}

void frmDebug::LogMovementOption() {
    runGuarded(context_.platform(), "E7", [&] {
        const int o = cmbOpt1->selectedIndex();
        // For example, option 7 logs ": Option 7: " followed by that option's text.
        context_.logOnTop(": Option " + std::to_string(o) + ": " + MovementOptionText(o));
    });
}

// These buttons only set CommandCode; codes 1 to 5 come from here and 6 from Apply.
void frmDebug::cmdStopEngine_Click() { context_.state().CommandCode = 1; }
void frmDebug::cmdStartEngine_Click() { context_.state().CommandCode = 2; }
void frmDebug::cmdPauseEngine_Click() { context_.state().CommandCode = 3; }
void frmDebug::cmdResumeEngine_Click() { context_.state().CommandCode = 4; }
void frmDebug::cmdClearScreen_Click() { context_.state().CommandCode = 5; }

void frmDebug::cmdClearDebug_Click() { context_.clearEventLog(); }

// The log line comes first, then the File Selector window is shown.
void frmDebug::cmdSelectFile_Click() {
    ToolWindowSet& windows = windows_;
    context_.logOnTop(": File selector module loaded");
    windows.fileSelector().window().show();
}

void frmDebug::cmdExit_Click() {
    // Unloading the Designer destroys this object: from here on only locals are used.
    ToolWindowSet& windows = windows_;
    // The File Selector goes first, then the Designer; only windows is captured, since this object
    // is gone once the Designer is unloaded.
    runGuarded(context_.platform(), "E3", [&windows] {
        windows.unloadFileSelector();
        windows.unloadDesigner();
    });
}

}  // namespace sparkwell
