#pragma once
#include "cli/run_options.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sparkwell {

// One property a sweep varies and the values it takes, as written on the command line.
struct SweepProperty {
    std::string name;
    std::vector<std::string> values;
};

// What `sparkwell sweep` asks for.
struct SweepOptions : SceneInputOptions {
    std::string script;  // empty: the built-in demo scene
    std::vector<SweepProperty> vary;
    std::vector<std::uint64_t> seeds{1};
    std::int64_t atMs = 0;
    std::string outPath = "sheet.png";
    int threads = 0;  // 0: one per core
    bool help = false;
};

// The most cells one sweep renders.
inline constexpr std::size_t kMaxSweepCells = 4096;

// Reads `sweep` and its options (arguments[0] is "sweep"); throws UsageError.
SweepOptions parseSweepOptions(const std::vector<std::string>& arguments);

// Where the cells' scene scripts go: a folder beside the sheet named after it
// (out/sheet.png: out/sheet-cells).
std::string sweepCellsFolder(const std::string& sheetPath);

// Renders every combination of the varied values and the seeds at atMs, each on its own engine
// and in parallel, into one labelled contact sheet, and writes beside it the scene script of
// each cell: the scene's script followed by the cell's property assignments, with the command
// that runs it again to the same frame. The sheet is the same, byte for byte, whatever the
// number of threads. Exit code as for run: 0 done, 1 a cell's script stopped at a runtime
// error (the sheet is still written), 2 bad input with nothing written.
int sweepCommand(const SweepOptions& options, std::ostream& out, std::ostream& err);

// The text of sparkwell sweep --help.
extern const char* const kSweepHelp;

}  // namespace sparkwell
