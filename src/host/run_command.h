#pragma once
#include "host/run_options.h"

#include <iosfwd>

namespace sparkwell {

// `run` and `demo`: the scene script on the headless host, its outputs written at the end.
int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal);
// `routine`: the Designer's initialisation routine for the scene as it stands after the script.
int routineCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sparkwell
