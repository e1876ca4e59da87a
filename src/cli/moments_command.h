#pragma once
#include "cli/prepared_run.h"
#include "cli/run_options.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace sparkwell {

// sparkwell run --at MS,...: the scene at each moment of its virtual time, reached in the order
// asked from the snapshots of one player, each the frame a straight run to that moment shows.
// Writes one PNG a moment (--out), a labelled strip of them (--sheet) and the state at the last
// moment (--state). Returns the process's exit code.
int momentsCommand(const RunOptions& options, const PreparedRun& prepared, std::ostream& out, std::ostream& err);

// Where moment `index` (from 0) of `count` goes for --out path: path itself for one moment,
// else path with -1, -2, ... before its extension.
std::string momentPath(const std::string& path, std::size_t index, std::size_t count);

}  // namespace sparkwell
