/*
 * Converts between the particle component's settings and scene-script text. readProperties
 * captures the settings as name and value texts, changedProperties and propertiesNamed pick among
 * such lists, and applyPropertyEdit sets one back through the component. scriptLine, callLine and
 * scriptAsRun write the lines, with calls and assignments addressed through the kObject prefix.
 * Property values are always written quoted as text, while scriptAsRun writes each evaluated value
 * as a literal of its own kind. The rectangle travels as one kResizeAndReposition edit, split into
 * its four parts by geometryParts wherever it is written or applied.
 */
#include "studio/document/scene_text.h"

#include "base/names.h"
#include "control/particle_control.h"
#include "script/script_runner.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

namespace sparkwell {
namespace {

const std::string kObject = "Component(\"Sparkwell\").Object.";

std::string numberText(std::int32_t v) { return std::to_string(v); }

// Gives the position of code in kRenderingMethodeTexts as text, so the saved value is an index; a
// code not in the table is returned unchanged.
std::string renderingMethodeIndex(const std::string& code) {
    for (std::size_t k = 0; k < kRenderingMethodeTexts.size(); ++k)
        if (code == kRenderingMethodeTexts[k]) return std::to_string(k);
    return code;
}

std::string geometryText(const EngineState& s) {
    return s.Width.toText() + ", " + numberText(s.Height) + ", " + s.XPos.toText() + ", " + s.YPos.toText();
}

// The four parts of a kResizeAndReposition value.
std::array<std::string, 4> geometryParts(const std::string& value) {
    // Splits at commas and trims spaces but not tabs: "640, 480, 0, 0" gives 640, 480, 0 and 0. A
    // value with fewer parts leaves the rest empty, and any part after the fourth is not read.
    std::array<std::string, 4> parts;
    std::istringstream in(value);
    for (std::string& part : parts) {
        std::getline(in, part, ',');
        const auto first = part.find_first_not_of(' ');
        const auto last = part.find_last_not_of(' ');
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
    }
    return parts;
}

// Doubles each quote mark inside, as the script language reads it: a"b becomes "a""b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

}  // namespace

std::vector<PropertyEdit> readProperties(ParticleControl& control) {
    const EngineState& s = control.state();
    // ParticleAmount is the upper index plus one: an upper index of 99 reads as 100.
    std::vector<PropertyEdit> p = {
        {"ParticleAmount", numberText(s.ParticleUpperIndex + 1)},
        {kResizeAndReposition, geometryText(s)},
        {"EmitterXPos", numberText(s.EmitterXPos)},
        {"EmitterYPos", numberText(s.EmitterYPos)},
        {"SpreadX", s.SpreadX.toText()},
        {"SpreadY", singleText(s.SpreadY)},
        {"ParticleSpeed", singleText(s.ParticleSpeed)},
        {"GravityOffest", s.GravityOffest.toText()},
        {"DeathOffSet", s.DeathOffSet.toText()},
        {"WindPower", s.WindPower.toText()},
        {"SwirlPower", singleText(s.SwirlPower)},
        {"PreRenderCyclesAmount", numberText(s.PreRenderCyclesAmount)},
        {"LifeRandomness", singleText(s.LifeRandomness)},
        {"LifeAssurance", singleText(s.LifeAssurance)},
        {"RebirthDelay1", numberText(s.RebirthDelay1)},
        {"RebirthDelay2", numberText(s.RebirthDelay2)},
        {"RebirthDelay3", numberText(s.RebirthDelay3)},
        {"RandomEmitXLow", s.RandomEmitXLow.toText()},
        {"RandomEmitXUp", numberText(s.RandomEmitXUp)},
        {"RandomEmitYLow", s.RandomEmitYLow.toText()},
        {"RandomEmitYUp", numberText(s.RandomEmitYUp)},
        {"RenderCycleAmount", s.RenderCycleAmount.toText()},
        {"MovementDelay", numberText(s.MovementDelay)},
        {"LinearGravity", s.LinearGravity ? "1" : "0"},
        {"MovementOption", numberText(s.MovementOption)},
        {"ActionAfterRenderCycle", numberText(s.ActionAfterRenderCycle)},
        {"RenderingMethode", renderingMethodeIndex(s.RenderingMethode)},
    };
    // The file slots follow the table entries as ParticleFile1 to ParticleFile4, then MaskingFile1
    // to MaskingFile4, with TwinkelIntensity last.
    for (std::size_t k = 0; k < 4; ++k) p.push_back({"ParticleFile" + std::to_string(k + 1), s.ParticleFile[k]});
    for (std::size_t k = 0; k < 4; ++k) p.push_back({"MaskingFile" + std::to_string(k + 1), s.MaskingFile[k]});
    p.push_back({"TwinkelIntensity", numberText(s.TwinkelIntensity)});
    return p;
}

std::optional<std::string> readProperty(ParticleControl& control, const std::string& name) {
    const EngineState& s = control.state();
    // The rectangle's four parts are checked first because readProperties holds them only as the
    // one combined edit; every other name is looked up in a full readProperties list.
    if (equalsIgnoringAsciiCase(name, "Width")) return s.Width.toText();
    if (equalsIgnoringAsciiCase(name, "Height")) return numberText(s.Height);
    if (equalsIgnoringAsciiCase(name, "XPos")) return s.XPos.toText();
    if (equalsIgnoringAsciiCase(name, "YPos")) return s.YPos.toText();
    for (const PropertyEdit& p : readProperties(control))
        if (equalsIgnoringAsciiCase(p.name, name)) return p.value;
    return std::nullopt;
}

std::vector<PropertyEdit> changedProperties(const std::vector<PropertyEdit>& before,
                                            const std::vector<PropertyEdit>& after) {
    std::vector<PropertyEdit> changed;
    for (const PropertyEdit& a : after) {
        // Names compare exactly, case included; an entry missing from before counts as changed,
        // and an entry only in before is not reported.
        const auto was = std::find_if(before.begin(), before.end(), [&](const PropertyEdit& b) { return b.name == a.name; });
        if (was == before.end() || was->value != a.value) changed.push_back(a);
    }
    return changed;
}

std::vector<PropertyEdit> propertiesNamed(const std::vector<PropertyEdit>& values,
                                          const std::vector<PropertyEdit>& names) {
    std::vector<PropertyEdit> named;
    for (const PropertyEdit& n : names) {
        const auto found = std::find_if(values.begin(), values.end(), [&](const PropertyEdit& v) { return v.name == n.name; });
        // Names not found in values are skipped, and the values carried in names are not looked
        // at.
        if (found != values.end()) named.push_back(*found);
    }
    return named;
}

void applyPropertyEdit(ParticleControl& control, const PropertyEdit& edit) {
    if (edit.name == kResizeAndReposition) {
        const auto parts = geometryParts(edit.value);
        control.ResizeAndReposition(Value(parts[0]), Value(parts[1]), Value(parts[2]), Value(parts[3]));
        return;
    }
    control.SetProperty(edit.name, Value(edit.value));
}

std::string scriptLine(const PropertyEdit& edit) {
    if (edit.name == kResizeAndReposition) {
        const auto parts = geometryParts(edit.value);
        // "640, 480, 0, 0" becomes the method call with "640", "480", "0" and "0" as its four
        // arguments.
        return kObject + kResizeAndReposition + " " + quoted(parts[0]) + ", " + quoted(parts[1]) + ", " +
               quoted(parts[2]) + ", " + quoted(parts[3]);
    }
    // EmitterXPos with 120 gives Component("Sparkwell").Object.EmitterXPos = "120".
    return kObject + edit.name + " = " + quoted(edit.value);
}

std::string callLine(const std::string& method) { return kObject + method; }

std::string literalText(const Value& value) {
    // A script reads numbers with the point, whatever separator the studio's locale shows.
    DecimalSeparatorScope point('.');
    switch (value.kind()) {
    case Value::Kind::Boolean: return value.toBoolean() ? "True" : "False";
    case Value::Kind::Int16:
    case Value::Kind::Int32:
    case Value::Kind::Single:
    case Value::Kind::Double: return value.toText();
    case Value::Kind::Text: return quoted(value.textValue());
    case Value::Kind::Empty:
    // Empty and Null both write as an empty quoted text, as does any kind the switch does not
    // name.
    case Value::Kind::Null: return "\"\"";
    }
    return "\"\"";
}

std::string scriptAsRun(const Script& script, ScriptRunner& runner) {
    std::string text;
    auto valueOf = [&](const Expression& e, std::string& out) {
        // The host's handles are not evaluated but named through BackgroundObject, so the line
        // runs again with whatever host runs it.
        if (e.kind == Expression::Kind::HostDC) {
            out = "BackgroundObject.hDC";
            return true;
        }
        if (e.kind == Expression::Kind::HostWindow) {
            out = "BackgroundObject.hWnd";
            return true;
        }
        Value v;
        if (runner.evaluate(e, v)) return false;
        out = literalText(v);
        return true;
    };
    for (const Statement& s : script.statements) {
        std::string line;
        std::string part;
        switch (s.kind) {
        case Statement::Kind::Call:
            line = kObject + s.member;
            for (std::size_t k = 0; k < s.arguments.size(); ++k) {
                // When a value does not come out, the text written so far is returned: this
                // statement and all after it are dropped.
                if (!valueOf(s.arguments[k], part)) return text;
                // A call with arguments 1 and 2 gives the member name, a space, then 1, 2.
                line += (k == 0 ? " " : ", ") + part;
            }
            break;
        case Statement::Kind::Assign:
            if (!valueOf(s.value, part)) return text;
            line = kObject + s.member + " = " + part;
            break;
        case Statement::Kind::Wait:
            if (!valueOf(s.value, part)) return text;
            line = "Wait " + part;
            break;
        }
        text += line + "\r\n";
    }
    return text;
}

std::string withSceneExtension(const std::string& path) {
    // snow gives snow.scene; snow.txt stays as it is.
    return std::filesystem::path(path).has_extension() ? path : path + ".scene";
}

}  // namespace sparkwell
