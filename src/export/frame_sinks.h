#pragma once
#include "export/frame_sink.h"
#include "export/output_options.h"

#include <memory>
#include <vector>

namespace sparkwell {

// The outputs the options ask for, in the order they are written.
std::vector<std::unique_ptr<FrameSink>> makeFrameSinks(const OutputOptions& options);

}  // namespace sparkwell
