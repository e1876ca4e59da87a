// "Apply New Settings": the numeric test of every text field, and the writes into the engine.
#include "control/engine_context.h"
#include "control/guarded.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/movement_option_text.h"
#include "windows/tool_window_set.h"
#include "platform/platform.h"

#include <string>
#include <utility>
#include <vector>

namespace sparkwell {

// Checks each field in order and stops at the first that is not numeric, showing its message. The
// result stays false unless the guarded block reaches its end.
bool frmDebug::ValidateSettings() {
    // Members are copied to locals because a message box can see the window unloaded and this
    // object destroyed; after that only locals are used.
    EngineContext& context = context_;
    ToolWindowSet& windows = windows_;
    const WindowLife life = life_;
    bool valid = false;
    runGuarded(context.platform(), "E5", [&] {
        // The three rebirth messages name their fields in reverse order; the texts stay as they are.
        const std::vector<std::pair<TextBox*, const char*>> checks = {
            {txtW, "Width should be a numeric value."},
            {txtH, "Height should be a numeric value."},
            {txtX, "X-position should be a numeric value."},
            {txtY, "Y-position should be a numeric value."},
            {txtEmitX, "Emitter X-pos should be a numeric value."},
            {txtEmitY, "Emitter Y-pos should be a numeric value."},
            {txtXSpread, "X-movement amplification should be a numeric value."},
            {txtYSpread, "Y-movement amplification should be a numeric value."},
            {txtPAmount, "The amount of particles should be a numeric value."},
            {txtPSpeed, "Movement speed should be a numeric value."},
            {txtGOffset, "Gravity offset should be a numeric value."},
            {txtDOffsetBuf, "Death offset should be a numeric value."},
            {txtTwinkle, "Twinkle intensity should be a numeric value."},
            {txtWind, "Wind intensity should be a numeric value."},
            {txtSwirl, "Swirl amount should be a numeric value."},
            {txtPreRenderCycle, "The amount of prerender cycles should be a numeric value."},
            {txtLifeRnd, "Life randomness should be a numeric value."},
            {txtLifeAss, "The assured life time span should be a numeric value."},
            {txtPart1, "Rebirth 3 life span should be a numeric value."},
            {txtPart2, "Rebirth 2 life span should be a numeric value."},
            {txtPart3, "Rebirth 1 life span  should be a numeric value."},
            {txtRndEmitXLow, "Rnd X-pos lower limit should be a numeric value."},
            {txtRndEmitXUp, "Rnd X-pos upper limit should be a numeric value."},
            {txtRndEmitYLow, "Rnd Y-pos lower limit should be a numeric value."},
            {txtRndEmitYUp, "Rnd U-pos upper limit should be a numeric value."},
            {txtRenderCycle, "The amount of render cycles should be a numeric value."},
            {txtRefreshRate, "Movement delay should be a numeric value."},
        };
        for (const auto& [field, message] : checks) {
            // Only numeric form is tested here. Ranges are not: an amount above 9999 or a delay
            // under 1 passes and is corrected in cmdApply_Click.
            if (Value(field->text()).isNumeric()) continue;
            context.platform().messageBox(kStyleExclamation, "Value not valid...", message);
            // A window unloaded while the box was open must not have its fields touched.
            if (windows.isLoaded(life)) field->setFocus();
            return;
        }
        valid = true;
    });
    return valid;
}

// Validates, writes every field into the engine state and logs the outcome; ToolWindowEdits reads
// that log line to tell a press that succeeded.
void frmDebug::cmdApply_Click() {
    EngineContext& context = context_;
    ToolWindowSet& windows = windows_;
    const WindowLife life = life_;
    runGuarded(context.platform(), "E2", [&] {
        if (!ValidateSettings()) {
            // The failed check's box may have seen the window unloaded: then its log is gone
            // and nothing is written to bring it back.
            if (windows.isLoaded(life)) context.logOnTop(": New settings NOT applied: invalid settings");
            return;
        }
        // The check passed, but nothing is written for a window that has gone.
        if (!windows.isLoaded(life)) return;
        EngineState& s = context.state();
        // Each read parses the field's text anew, so a field corrected below is read again with
        // its new text.
        auto number = [](const TextBox* field) { return Value(field->text()); };

        // The rectangle goes through the relay, which resizes the surfaces as the host would.
        if (s.Width.toText() != txtW->text() || compareNumeric(number(txtH), Value::int16(s.Height)) != 0 ||
            s.XPos.toText() != txtX->text() || s.YPos.toText() != txtY->text())
            s.CommandCode = 6;

        // Fields the state holds as 16-bit integers are narrowed with toInt16, others become
        // singles, and the rest keep the Value itself.
        s.EmitterXPos = number(txtEmitX).toInt16();
        s.EmitterYPos = number(txtEmitY).toInt16();
        s.SpreadX = number(txtXSpread);
        s.SpreadY = number(txtYSpread).toSingle();
        s.ParticleSpeed = number(txtPSpeed).toSingle();
        s.GravityOffest = number(txtGOffset);
        s.DeathOffSet = number(txtDOffsetBuf);
        s.TwinkelIntensity = number(txtTwinkle).toInt16();
        s.WindPower = number(txtWind);
        s.SwirlPower = number(txtSwirl).toSingle();
        s.PreRenderCyclesAmount = number(txtPreRenderCycle).toInt16();
        s.LifeRandomness = number(txtLifeRnd).toSingle();
        s.LifeAssurance = number(txtLifeAss).toSingle();
        s.RebirthDelay1 = number(txtPart1).toInt16();
        s.RebirthDelay2 = number(txtPart2).toInt16();
        s.RebirthDelay3 = number(txtPart3).toInt16();
        s.RandomEmitXLow = number(txtRndEmitXLow);
        s.RandomEmitXUp = number(txtRndEmitXUp).toInt16();
        s.RandomEmitYLow = number(txtRndEmitYLow);
        s.RandomEmitYUp = number(txtRndEmitYUp).toInt16();
        s.RenderCycleAmount = number(txtRenderCycle);

        // Above 9999 the field is corrected but the engine keeps its amount until the next apply.
        if (number(txtPAmount).toDouble() > 9999) {
            // For example, 12000 typed: the field becomes "9999" and ParticleUpperIndex keeps its
            // old value; the next Apply then stores 9998.
            context.logOnTop(": Particle amount forced to 9999");
            txtPAmount->setText("9999");
            context.platform().messageBox(kStyleInformation, "Too much particles...",
                                          "The maximum amount of particles is 9999.");
            // The box can see the window unloaded; the remaining writes are then skipped, and so
            // is the final log line.
            if (!windows.isLoaded(life)) return;
        } else {
            // The engine keeps the highest index, one below the count: 500 particles give 499.
            s.ParticleUpperIndex = sub16(number(txtPAmount).toInt16(), 1);
        }

        // A delay under 1, such as 0 or 0.5, is stored as 1 and the field corrected to match.
        if (number(txtRefreshRate).toDouble() < 1) {
            s.MovementDelay = 1;
            txtRefreshRate->setText("1");
            context.logOnTop(": Movement delay forced to 1 mS");
            context.platform().messageBox(kStyleInformation, "Invalid value...",
                                          "The movement delay must be at least 1 mS.");
            if (!windows.isLoaded(life)) return;
        } else {
            s.MovementDelay = number(txtRefreshRate).toInt16();
        }

        // Index 0 is "False", as the constructor fills the list.
        s.LinearGravity = cmbLinGrav->selectedIndex() != 0;
        // The list's index is the movement option itself, 0 to 13.
        s.MovementOption = static_cast<std::int16_t>(cmbOpt1->selectedIndex());
        // Index 0 is "Clear" and is stored as 0; any other index is stored as 1.
        s.ActionAfterRenderCycle = cmbAfterRenderCycle->selectedIndex() == 0 ? 0 : 1;
        // Prerendering is switched on exactly when its cycle count is above zero.
        s.PreRenderEnabled = number(txtPreRenderCycle).toInt16() > 0 ? 1 : 0;
        const int methode = cmbRenderMethode->selectedIndex();
        // With no selection (-1) the drawing method stays as it was.
        if (methode >= 0 && methode < static_cast<int>(kRenderingMethodeTexts.size()))
            s.RenderingMethode = kRenderingMethodeTexts[static_cast<std::size_t>(methode)];

        // Reached only when every write ran; ToolWindowEdits looks for exactly this ending.
        context.logOnTop(": New settings applied");
    });
}

}  // namespace sparkwell
