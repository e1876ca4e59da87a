#pragma once
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "windows/designer/frm_debug.h"
#include "windows/tool_window_set.h"
#include "host/host_surface.h"
#include "host/scene_session.h"
#include "script/script_ast.h"
#include "platform/headless/headless_platform.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {

// The host background of every world: a gradient, so a pixel tells where it came from.
Pixel backgroundPixel(int x, int y);
Image makeBackground(int width, int height);

// A straight run of script on session to t, as `run` would stand at t: the statements due by
// then, their Waits, and the rest of the time after them.
void runStraightTo(SceneSession& session, const Script& script, const std::string& assetsFolder, std::int64_t t);

// A whole world in one line: headless platform with the real picture loader, engine context
// with seed 1 and the tool windows on it, a 200 x 150 host surface, one component, a fixed
// date-time text "D".
struct World {
    explicit World(int hostWidth = 200, int hostHeight = 150, std::uint64_t seed = 1);

    HeadlessPlatform platform;
    EngineContext context;
    ToolWindowSet windows;
    HostSurface host;
    ParticleControl control;
    std::vector<std::int16_t> cyclesRendered;  // every RRC raised
    std::vector<std::int16_t> finishedPreRendering;

    EngineState& state() { return context.state(); }
    // A plain setup: 100 x 80 rectangle at (10, 20), emitter (50, 40), 10 particles of option
    // 13 with no spread, speed, wind or swirl, life 50, 20 ms per cycle, no files, OR drawing.
    EngineParameters parameters() const;
    void initialize(const EngineParameters& p) { control.InitializeEngine(p); }
    void initialize() { initialize(parameters()); }

    // The event log and the status line as the Designer holds them, shown or not.
    std::string log() { return context.eventLog(); }
    std::string status() { return context.statusLine(); }
    // The message box texts shown so far.
    std::vector<std::string> messageTexts() const;
};

// Pixels of rect on the host that do not show the host's own background.
int pixelsOffBackground(World& w, const Rect& rect);
// True when no pixel of the host differs from its background.
bool hostUntouched(World& w);
// True when surface shows the host background whose top-left corner is at (left, top).
bool showsBackgroundFrom(const Surface& surface, int left, int top);

// A folder of its own under the system's temp folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes a BMP of width x height filled with colour, and returns its path.
std::string writeSolidBmp(const TempFolder& folder, const std::string& name, int width, int height, Pixel colour);

// The description of the Failure that action throws; a test failure when it throws none.
std::string failureOf(const std::function<void()>& action);

// What an ordinary user meets, also when the tests run as root: check runs in a child process
// that has become the user nobody (or as it is, when the tests are not root). True when check
// held there; false when it did not or the child could not give up root.
bool holdsForOrdinaryUser(const std::function<bool()>& check);

// The text of the unexpected-error report of routine code with description.
std::string unexpectedErrorText(const std::string& code, const std::string& description);

// One `sparkwell` command line run in this process: its exit code and what it printed.
struct CommandResult {
    int code = 0;
    std::string out;
    std::string err;
};
CommandResult sparkwell(const std::vector<std::string>& arguments);

// The whole content of a file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace sparkwell::test
