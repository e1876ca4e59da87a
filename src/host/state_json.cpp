/*
 * Writes the state of a particle control after a run as one JSON object and returns its text with
 * a trailing newline. The overloaded field helpers choose the JSON kind from the C++ type of the
 * value, so each setting keeps its number kind: integer settings are passed as std::int64_t and
 * come out as integers, while float and double settings come out as numbers. After the settings
 * and engine values come the particles in play, three named timers, the events passed in, the
 * platform's message boxes, the event log, the status line, the clipboard and the platform clock,
 * always in this fixed order.
 */
#include "host/state_json.h"

#include "control/particle_control.h"
#include "base/json_writer.h"
#include "platform/headless/headless_platform.h"

#include <algorithm>

namespace sparkwell {
namespace {

void writeValue(JsonWriter& json, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Text: json.string(v.textValue()); break;
        case Value::Kind::Int16:
        case Value::Kind::Int32: json.integer(static_cast<std::int64_t>(v.toDouble())); break;
        case Value::Kind::Single: json.number(static_cast<float>(v.toDouble())); break;
        case Value::Kind::Double: json.number(v.toDouble()); break;
        case Value::Kind::Boolean: json.boolean(v.toDouble() != 0); break;
        case Value::Kind::Empty:
        case Value::Kind::Null: json.null(); break;
    }
}

// The std::int64_t overload is the only integer one. A plain int or int16 argument would convert
// equally well to the int64, float, double and bool overloads and would be ambiguous, so callers
// wrap narrower integers in std::int64_t{...}.
void field(JsonWriter& json, const char* name, const Value& v) { json.key(name); writeValue(json, v); }
void field(JsonWriter& json, const char* name, std::int64_t v) { json.key(name); json.integer(v); }
void field(JsonWriter& json, const char* name, float v) { json.key(name); json.number(v); }
void field(JsonWriter& json, const char* name, double v) { json.key(name); json.number(v); }
void field(JsonWriter& json, const char* name, bool v) { json.key(name); json.boolean(v); }
void field(JsonWriter& json, const char* name, const std::string& v) { json.key(name); json.string(v); }

// The keys are the property names exactly as they stand, including their spelling. The four
// particle files and four masking files are written as separate keys numbered 1 to 4, taken from
// array slots 0 to 3.
void writeSettings(JsonWriter& json, const EngineState& s) {
    field(json, "ParticleUpperIndex", std::int64_t{s.ParticleUpperIndex});
    field(json, "Width", s.Width);
    field(json, "Height", std::int64_t{s.Height});
    field(json, "XPos", s.XPos);
    field(json, "YPos", s.YPos);
    field(json, "EmitterXPos", std::int64_t{s.EmitterXPos});
    field(json, "EmitterYPos", std::int64_t{s.EmitterYPos});
    field(json, "ParticleSpeed", s.ParticleSpeed);
    field(json, "GravityOffest", s.GravityOffest);
    field(json, "DeathOffSet", s.DeathOffSet);
    field(json, "TwinkelIntensity", std::int64_t{s.TwinkelIntensity});
    field(json, "SpreadX", s.SpreadX);
    field(json, "SpreadY", s.SpreadY);
    field(json, "MovementOption", std::int64_t{s.MovementOption});
    field(json, "WindPower", s.WindPower);
    field(json, "SwirlPower", s.SwirlPower);
    field(json, "RebirthDelay1", std::int64_t{s.RebirthDelay1});
    field(json, "RebirthDelay2", std::int64_t{s.RebirthDelay2});
    field(json, "RebirthDelay3", std::int64_t{s.RebirthDelay3});
    field(json, "LifeRandomness", s.LifeRandomness);
    field(json, "LifeAssurance", s.LifeAssurance);
    field(json, "MovementDelay", std::int64_t{s.MovementDelay});
    const char* particleFiles[] = {"ParticleFile1", "ParticleFile2", "ParticleFile3", "ParticleFile4"};
    const char* maskFiles[] = {"MaskingFile1", "MaskingFile2", "MaskingFile3", "MaskingFile4"};
    for (std::size_t k = 0; k < 4; ++k) field(json, particleFiles[k], s.ParticleFile[k]);
    for (std::size_t k = 0; k < 4; ++k) field(json, maskFiles[k], s.MaskingFile[k]);
    field(json, "PreRenderCyclesAmount", std::int64_t{s.PreRenderCyclesAmount});
    field(json, "PreRenderEnabled", std::int64_t{s.PreRenderEnabled});
    field(json, "RenderCycleAmount", s.RenderCycleAmount);
    field(json, "ActionAfterRenderCycle", std::int64_t{s.ActionAfterRenderCycle});
    field(json, "RenderingMethode", s.RenderingMethode);
    field(json, "LinearGravity", s.LinearGravity);
    field(json, "RandomEmitXLow", s.RandomEmitXLow);
    field(json, "RandomEmitXUp", std::int64_t{s.RandomEmitXUp});
    field(json, "RandomEmitYLow", s.RandomEmitYLow);
    field(json, "RandomEmitYUp", std::int64_t{s.RandomEmitYUp});
}

void writeParticles(JsonWriter& json, const EngineState& s) {
    json.key("Particles");
    json.beginArray();
    // Clamping to kHighestParticleIndex keeps the loop inside the Particles array even if
    // ParticleUpperIndex is larger. With an upper index of 50, the array gets 51 objects for
    // indices 0 to 50. A negative upper index gives an empty array.
    const int last = std::min<int>(s.ParticleUpperIndex, kHighestParticleIndex);
    for (int i = 0; i <= last; ++i) {
        const Particle& p = s.Particles[static_cast<std::size_t>(i)];
        json.beginObject();
        field(json, "X", p.X);
        field(json, "Y", p.Y);
        field(json, "Life", std::int64_t{p.Life});
        field(json, "Dead", p.Dead);
        field(json, "RiseSpeed", p.RiseSpeed);
        field(json, "Age", std::int64_t{p.Age});
        field(json, "PictureIndex", std::int64_t{p.PictureIndex});
        json.endObject();
    }
    json.endArray();
}

// Records only whether the timer is enabled and its interval, not when it will next fire.
void writeTimer(JsonWriter& json, const char* name, const Timer& timer) {
    json.key(name);
    json.beginObject();
    field(json, "Enabled", timer.enabled());
    field(json, "Interval", std::int64_t{timer.interval()});
    json.endObject();
}

}  // namespace

std::string engineStateJson(ParticleControl& control, const HeadlessPlatform& platform,
                            const std::vector<RecordedEvent>& events) {
    // The context is kept only for the event log and status line read near the end.
    EngineContext& context = control.context();
    const EngineState& s = control.state();
    JsonWriter json;
    json.beginObject();
    writeSettings(json, s);
    field(json, "HostDC", std::int64_t{s.HostDC});
    field(json, "RenderedCycles", std::int64_t{s.RenderedCycles});
    field(json, "PictureCount", std::int64_t{s.PictureCount});
    field(json, "MaskLoaded", s.MaskLoaded);
    field(json, "CommandCode", std::int64_t{s.CommandCode});
    field(json, "HostWindow", std::int64_t{control.HostWindow});
    json.key("HostRect");
    json.beginArray();
    // The rectangle is written as a four-integer array rather than an object, in the order left,
    // top, right, bottom.
    for (const std::int32_t edge : {control.HostRect.left, control.HostRect.top, control.HostRect.right,
                                    control.HostRect.bottom})
        json.integer(edge);
    json.endArray();
    field(json, "ParticlesVisible", control.ParticlesVisible);
    writeParticles(json, s);

    // Each timer is written under its own name; all three are read through accessors on the
    // control.
    json.key("Timers");
    json.beginObject();
    writeTimer(json, "tmrInit", control.tmrInit());
    writeTimer(json, "tmrPreRender", control.tmrPreRender());
    writeTimer(json, "FormTimer", control.FormTimer());
    json.endObject();

    json.key("Events");
    json.beginArray();
    for (const RecordedEvent& e : events) {
        json.beginObject();
        field(json, "TimeMs", std::int64_t{e.timeMs});
        field(json, "Name", e.name);
        field(json, "Value", std::int64_t{e.value});
        json.endObject();
    }
    json.endArray();

    json.key("Messages");
    json.beginArray();
    // Every box the platform recorded is included, each stamped with the virtual time at which it
    // was shown.
    for (const RecordedMessage& m : platform.messages()) {
        json.beginObject();
        field(json, "TimeMs", std::int64_t{m.timeMs});
        field(json, "Style", std::int64_t{m.style});
        field(json, "Title", m.title);
        field(json, "Text", m.text);
        json.endObject();
    }
    json.endArray();

    // Reading the boxes must not create the Designer window where the run never touched it.
    field(json, "EventLog", context.eventLog());
    field(json, "StatusLine", context.statusLine());
    // The clipboard and time are read from the platform, so they reflect the virtual clock and
    // recorded clipboard rather than the control's state.
    field(json, "Clipboard", platform.clipboardText());
    field(json, "TimeMs", std::int64_t{platform.now()});
    json.endObject();
    return json.text() + "\n";
}

}  // namespace sparkwell
