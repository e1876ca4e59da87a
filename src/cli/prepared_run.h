#pragma once
#include "cli/run_options.h"
#include "platform/headless/headless_platform.h"
#include "script/script_ast.h"

#include <string>
#include <utility>
#include <vector>

namespace sparkwell {

// A run's inputs read and its outputs checked, before any of the scene runs.
struct PreparedRun {
    std::string scriptName;
    Script script;
    std::string scriptText;
    Image background;
    std::string assets;
    // Said before the run: the scene's remembered picture changed size since it was saved.
    std::string backgroundNote;
};

// Reads the script and the background, and checks that the outputs can be written and name
// distinct places (the frames folder made ready). Throws UsageError saying what is wrong.
PreparedRun prepareRun(const RunOptions& options);

// The outputs of a run as their option and path, --frames first.
std::vector<std::pair<std::string, std::string>> outputsOf(const RunOptions& options);

// A message box's text on one line, its line breaks written as \n.
std::string messageText(const std::string& text);

}  // namespace sparkwell
