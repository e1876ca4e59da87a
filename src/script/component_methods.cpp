/*
 * Maps each method name a script may call to its argument count and to a function that unpacks the
 * Value arguments and calls the matching ParticleControl member. componentMethods exposes the
 * whole table in interface order, and findComponentMethod looks one entry up by name, ignoring
 * ASCII case. The invoke functions index the argument span without checking it, so a caller must
 * pass exactly arity values.
 */
#include "script/component_methods.h"

#include "base/names.h"
#include "control/engine_parameters.h"
#include "control/particle_control.h"

namespace sparkwell {
namespace {

using Arguments = std::span<const Value>;

// Captureless lambdas convert to the plain function pointer invoke. InitializeEngine hands its
// whole span to EngineParameters::fromArguments; every other entry passes a[0] to a[arity - 1] by
// position.
constexpr ComponentMethod kMethods[] = {
    {"InitializeEngine", kInitializeParameterCount,
     [](ParticleControl& c, Arguments a) { c.InitializeEngine(EngineParameters::fromArguments(a)); }},
    {"StartParticles", 0, [](ParticleControl& c, Arguments) { c.StartParticles(); }},
    {"tmrInit_Timer", 0, [](ParticleControl& c, Arguments) { c.tmrInit_Timer(); }},
    {"UpdateFrame", 1, [](ParticleControl& c, Arguments a) { c.UpdateFrame(a[0]); }},
    {"UpdateFrameInternal", 4, [](ParticleControl& c, Arguments a) { c.UpdateFrameInternal(a[0], a[1], a[2], a[3]); }},
    {"ClearParticles", 0, [](ParticleControl& c, Arguments) { c.ClearParticles(); }},
    {"StopParticles", 0, [](ParticleControl& c, Arguments) { c.StopParticles(); }},
    {"PauseParticles", 0, [](ParticleControl& c, Arguments) { c.PauseParticles(); }},
    {"ResumeParticles", 0, [](ParticleControl& c, Arguments) { c.ResumeParticles(); }},
    {"HideParticles", 0, [](ParticleControl& c, Arguments) { c.HideParticles(); }},
    {"ShowParticles", 0, [](ParticleControl& c, Arguments) { c.ShowParticles(); }},
    {"ResizeAndReposition", 4, [](ParticleControl& c, Arguments a) { c.ResizeAndReposition(a[0], a[1], a[2], a[3]); }},
    {"OpenDesignModule", 0, [](ParticleControl& c, Arguments) { c.OpenDesignModule(); }},
    {"LoadPictureFiles", 0, [](ParticleControl& c, Arguments) { c.LoadPictureFiles(); }},
    {"UserControl_Terminate", 0, [](ParticleControl& c, Arguments) { c.UserControl_Terminate(); }},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const ComponentMethod> componentMethods() { return kMethods; }

const ComponentMethod* findComponentMethod(std::string_view name) {
    // A linear scan over the fifteen entries, whose names differ even ignoring case, so
    // "startparticles" finds StartParticles and an unknown name yields nullptr.
    for (const ComponentMethod& m : kMethods)
        if (equalsIgnoringAsciiCase(m.name, name)) return &m;
    return nullptr;
}


}  // namespace sparkwell
