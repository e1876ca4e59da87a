#include "base/names.h"
#include "control/guarded.h"
#include "control/particle_control.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sparkwell {
namespace {

// What a property does after it has stored its setting.
enum class Flow : std::uint8_t {
    Setting,      // notify the container, refresh the Designer
    PictureFile,  // the same, then reload every picture slot
    HostContext,  // HDCChange: its own sequence, no notification
};

using Store = void (*)(ParticleControl& control, const Value& text);

struct PropertyRow {
    std::string_view name;
    const char* routine;
    bool numericTest;  // text that is no number is ignored without a trace
    Store store;
    Flow flow = Flow::Setting;
};

template <std::int16_t EngineState::*Field>
void store16(ParticleControl& control, const Value& text) {
    control.state().*Field = text.toInt16();
}

template <float EngineState::*Field>
void storeSingle(ParticleControl& control, const Value& text) {
    control.state().*Field = text.toSingle();
}

// Number settings keep the text itself; it takes part in arithmetic when the engine reads it.
template <Value EngineState::*Field>
void storeText(ParticleControl& control, const Value& text) {
    control.state().*Field = text;
}

template <std::size_t Slot>
void storeParticleFile(ParticleControl& control, const Value& text) {
    control.state().ParticleFile[Slot] = text.textValue();
}

template <std::size_t Slot>
void storeMaskingFile(ParticleControl& control, const Value& text) {
    control.state().MaskingFile[Slot] = text.textValue();
}

void storeParticleAmount(ParticleControl& control, const Value& text) {
    control.state().ParticleUpperIndex = nearestInt16(text.toDouble() - 1.0);
}

void storePreRenderCyclesAmount(ParticleControl& control, const Value& text) {
    EngineState& s = control.state();
    s.PreRenderCyclesAmount = text.toInt16();
    s.PreRenderEnabled = s.PreRenderCyclesAmount >= 1 ? 1 : 0;
}

void storeMovementDelay(ParticleControl& control, const Value& text) {
    // The timer takes the wider value first: a delay beyond 16 bits still reaches the timer
    // before the setting's own conversion fails.
    control.tmrInit().setInterval(text.toInt32());
    control.state().MovementDelay = text.toInt16();
}

void storeLinearGravity(ParticleControl& control, const Value& text) {
    control.state().LinearGravity = text.toDouble() > 0.0;
}

void storeRenderingMethode(ParticleControl& control, const Value& text) {
    // Matched as text, so "03" or "3.0" choose nothing and the method stays as it was.
    static constexpr std::array<std::string_view, 5> kChoices = {"0", "1", "2", "3", "4"};
    const auto match = std::find(kChoices.begin(), kChoices.end(), text.textValue());
    if (match != kChoices.end())
        control.state().RenderingMethode = kRenderingMethodeTexts[static_cast<std::size_t>(match - kChoices.begin())];
}

// In interface order.
constexpr std::array<PropertyRow, 40> kProperties = {{
    {"ParticleAmount", "A19", true, storeParticleAmount},
    {"Width", "A20", true, storeText<&EngineState::Width>},
    {"Height", "A21", true, store16<&EngineState::Height>},
    {"XPos", "A22", true, storeText<&EngineState::XPos>},
    {"YPos", "A23", true, storeText<&EngineState::YPos>},
    {"EmitterXPos", "A24", true, store16<&EngineState::EmitterXPos>},
    {"EmitterYPos", "A25", true, store16<&EngineState::EmitterYPos>},
    {"SpreadX", "A26", true, storeText<&EngineState::SpreadX>},
    {"SpreadY", "A27", true, storeSingle<&EngineState::SpreadY>},
    {"ParticleSpeed", "A28", true, storeSingle<&EngineState::ParticleSpeed>},
    {"GravityOffest", "A29", true, storeText<&EngineState::GravityOffest>},
    {"DeathOffSet", "A30", true, storeText<&EngineState::DeathOffSet>},
    {"WindPower", "A31", true, storeText<&EngineState::WindPower>},
    {"SwirlPower", "A32", true, storeSingle<&EngineState::SwirlPower>},
    {"PreRenderCyclesAmount", "A33", true, storePreRenderCyclesAmount},
    {"LifeRandomness", "A34", true, storeSingle<&EngineState::LifeRandomness>},
    {"LifeAssurance", "A35", true, storeSingle<&EngineState::LifeAssurance>},
    {"RebirthDelay1", "A36", true, store16<&EngineState::RebirthDelay1>},
    {"RebirthDelay2", "A37", true, store16<&EngineState::RebirthDelay2>},
    {"RebirthDelay3", "A38", true, store16<&EngineState::RebirthDelay3>},
    {"RandomEmitXLow", "A39", true, storeText<&EngineState::RandomEmitXLow>},
    {"RandomEmitXUp", "A40", true, store16<&EngineState::RandomEmitXUp>},
    {"RandomEmitYLow", "A41", true, storeText<&EngineState::RandomEmitYLow>},
    {"RandomEmitYUp", "A42", true, store16<&EngineState::RandomEmitYUp>},
    {"RenderCycleAmount", "A43", true, storeText<&EngineState::RenderCycleAmount>},
    {"MovementDelay", "A44", true, storeMovementDelay},
    {"LinearGravity", "A45", true, storeLinearGravity},
    {"MovementOption", "A46", true, store16<&EngineState::MovementOption>},
    {"ActionAfterRenderCycle", "A47", true, store16<&EngineState::ActionAfterRenderCycle>},
    {"RenderingMethode", "A48", true, storeRenderingMethode},
    // Any text is stored, "0" for an empty slot as well as a missing file: the reload reports it.
    {"ParticleFile1", "A49", false, storeParticleFile<0>, Flow::PictureFile},
    {"ParticleFile2", "A50", false, storeParticleFile<1>, Flow::PictureFile},
    {"ParticleFile3", "A51", false, storeParticleFile<2>, Flow::PictureFile},
    {"ParticleFile4", "A52", false, storeParticleFile<3>, Flow::PictureFile},
    {"MaskingFile1", "A53", false, storeMaskingFile<0>, Flow::PictureFile},
    {"MaskingFile2", "A54", false, storeMaskingFile<1>, Flow::PictureFile},
    {"MaskingFile3", "A55", false, storeMaskingFile<2>, Flow::PictureFile},
    {"MaskingFile4", "A56", false, storeMaskingFile<3>, Flow::PictureFile},
    {"HDCChange", "A57", false, nullptr, Flow::HostContext},
    // No numeric test: text that is no number fails in the conversion and is reported.
    {"TwinkelIntensity", "A65", false, store16<&EngineState::TwinkelIntensity>},
}};

const PropertyRow* findProperty(std::string_view name) {
    for (const PropertyRow& row : kProperties)
        if (equalsIgnoringAsciiCase(row.name, name)) return &row;
    return nullptr;
}

}  // namespace

bool ParticleControl::IsProperty(const std::string& name) { return findProperty(name) != nullptr; }

bool ParticleControl::SetProperty(const std::string& name, const Value& value) {
    const PropertyRow* row = findProperty(name);
    if (row == nullptr) return false;
    runGuarded(context_.platform(), row->routine, [&] {
        // Every property takes text, whatever its setting's type.
        const Value text(value.toText());
        if (row->flow == Flow::HostContext) {
            changeHostContext(text);
            return;
        }
        if (row->numericTest && !text.isNumeric()) return;
        row->store(*this, text);
        if (PropertyChanged) PropertyChanged(std::string(row->name));
        context_.refreshDesigner();
        if (row->flow == Flow::PictureFile) LoadPictureFiles();
    });
    return true;
}

void ParticleControl::changeHostContext(const Value& newContext) {
    inUseAgain();
    EngineState& s = state();
    const double number = newContext.toDouble();
    if (number == s.HostDC) {
        // The same surface again: wipe the particles off it.
        s.HostDC = nearestInt32(number);
        wipeHostRectangle();
    } else {
        // Another surface: its picture under the engine rectangle becomes the background.
        s.HostDC = nearestInt32(number);
        saveBackground();
    }
    picScreen.setPicture(picBackground.image());
    context_.refreshDesigner();
}

}  // namespace sparkwell
