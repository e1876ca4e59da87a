#pragma once
#include "platform/image.h"

#include <cstdint>

namespace sparkwell {

// One output of a run that takes the host surface after every redraw: a folder of frames, an
// animation, a video. Each is written whole or not at all: nothing appears under its name
// before finish() succeeds.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // A frame shown from atMs (virtual milliseconds) on; frames of one run share one size.
    // Throws Failure when the output cannot take it; the run then stops.
    virtual void addFrame(const Image& image, std::int64_t atMs) = 0;
    // The run ended at endMs: the output is completed and put in place. Throws Failure.
    virtual void finish(std::int64_t endMs) = 0;
};

}  // namespace sparkwell
