#pragma once
#include "host/frame_sink.h"
#include "host/run_options.h"

#include <memory>
#include <vector>

namespace sparkwell {

// The outputs the options ask for, in the order they are written.
std::vector<std::unique_ptr<FrameSink>> makeFrameSinks(const RunOptions& options);

}  // namespace sparkwell
