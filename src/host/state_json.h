#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sparkwell {

class ParticleControl;
class HeadlessPlatform;

// An event the component raised, as the host received it.
struct RecordedEvent {
    std::int64_t timeMs = 0;
    std::string name;  // "CyclesRendered" or "FinishedPreRendering"
    int value = 0;
};

// The whole observable state after a run as one JSON object: every setting under its property
// name (number settings keep their kind), the engine values, the particles in play, timers,
// events, message boxes, event log, status line, clipboard and the virtual time.
std::string engineStateJson(ParticleControl& control, const HeadlessPlatform& platform,
                            const std::vector<RecordedEvent>& events);

}  // namespace sparkwell
