#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace sparkwell {

// Bad input to the studio: a file that cannot be read, a script that does not parse, an
// unknown option. One line saying what and where.
class StudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StudioOptions {
    std::string script;      // empty: the built-in demo scene
    std::string background;  // empty: the built-in background picture
    // Not in the help: write the studio and the Designer side by side into this PNG file
    // screenshotAfterMs after the script has run, then close.
    std::string screenshot;
    int screenshotAfterMs = 3000;
    bool help = false;
};

extern const char* const kStudioHelp;

// The studio's arguments after the program name; throws StudioError.
StudioOptions parseStudioOptions(const std::vector<std::string>& arguments);

}  // namespace sparkwell
