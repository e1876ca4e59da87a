#pragma once
#include "base/random.h"
#include "engine/composition.h"
#include "engine/engine_state.h"
#include "engine/movement.h"
#include "platform/surface.h"
#include "platform/timer.h"

#include <array>
#include <cstdint>
#include <string>

namespace sparkwell {

class Platform;

// What a host's handler of an event left: the run goes on, or the host destroyed the owner in
// its handler, and nothing of the run (which the owner holds) may be touched again.
enum class AfterEvent { RunGoesOn, OwnerGone };

// How a render or pre-render run tells its owner what happened. The engine decides nothing
// beyond its cycles: what follows a frame, the end of a series or a line of text is the
// owner's to do.
class EngineEvents {
public:
    virtual ~EngineEvents() = default;
    // The composed frame is ready to be copied onto the host.
    virtual void frameComposed() = 0;
    // The series of RenderCycleAmount cycles is over (its log line is already written).
    virtual void seriesEnded() = 0;
    // lineText begins with ": " and goes on top of the event log.
    virtual void logLine(const std::string& lineText) = 0;
    // The whole status line is replaced by text.
    virtual void statusLine(const std::string& text) = 0;
    virtual AfterEvent cyclesRendered(std::int16_t rrc) = 0;
    virtual AfterEvent finishedPreRendering(std::int16_t fpr) = 0;
};

// Everything one component's cycles read and write: the thread's shared state and generator,
// the component's surfaces, timers and visibility, and the platform's pump for the yields.
// Every field is read at the moment of use, since a yield may change any of them.
struct EngineRun {
    EngineState& state;
    Random& random;
    Platform& platform;
    Surface& screen;
    const std::array<Surface, 4>& sprites;
    const std::array<Surface, 4>& masks;
    Timer& renderTimer;
    Timer& preRenderTimer;
    bool& particlesVisible;
    SpriteRasterOp& spriteRasterOp;
    EngineEvents& events;
    // The status line is composed here, so a cycle allocates nothing once it has grown.
    std::string statusText{};
    SwirlWidth swirlWidth{};
};

}  // namespace sparkwell
