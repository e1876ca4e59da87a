/*
 * Turns a command line into RunOptions: the first argument picks the command, and the rest are
 * read left to right, each option taking its value from the argument after it. Numbers go through
 * parseWhole, which accepts only plain decimal digits within a given range. The checks are of form
 * only; no file or folder is touched here. Anything not understood throws UsageError with one line
 * saying what.
 */
#include "host/run_options.h"

#include "host/script_runner.h"

#include <cerrno>
#include <cstdlib>

namespace sparkwell {

// The defaults this text names, such as 3000 ms of duration and seed 1, are set in RunOptions and
// in the commands, so changing one means changing both.
const char* const kCommandLineHelp =
    "usage: sparkwell run [SCRIPT] [options]      run a scene script on the headless host\n"
    "       sparkwell routine [SCRIPT] [options]  print the Designer's initialisation routine for it\n"
    "       sparkwell routine --opening           print the routine that opens the Designer\n"
    "       sparkwell demo [options]              run the built-in snow scene (run without SCRIPT)\n"
    "\n"
    "SCRIPT is a scene script; without one the built-in demo scene (snow) runs.\n"
    "\n"
    "options:\n"
    "  --duration MS      virtual milliseconds to let pass after the script (default 3000; routine: 0)\n"
    "  --background FILE  the host's background picture (default: the built-in 640 x 480 one)\n"
    "  --size WxH         a plain black background of that size instead\n"
    "  --assets DIR       the folder GetPath(n) gives (default: the script's folder)\n"
    "  --seed N           seed of the engine's random generator (default 1)\n"
    "  --frames DIR       write the host surface after every redraw as DIR/frame-00001.png, ...\n"
    "  --gif FILE         write the same frames as one animated GIF\n"
    "  --state FILE       write the final state as JSON (- for standard output)\n"
    "  --log              print the event log at the end\n"
    "  --max-output-mb N  the largest one output file may grow (default 2048); the run stops there\n"
    "  --help             show this text\n"
    "\n"
    "examples:\n"
    "  sparkwell run --gif out/snow.gif\n"
    "  sparkwell run assets/demo/sparks.scene --duration 5000 --frames out/sparks\n"
    "  sparkwell run my.scene --background scene.png --state - --log\n"
    "  sparkwell routine assets/demo/ring.scene > ring-routine.txt\n"
    "\n"
    "Message boxes are printed to standard error as [STYLE] TITLE: TEXT and answered OK.\n";

namespace {

// Accepts only a plain decimal number in [low, high]: the first-digit test refuses a sign or
// leading space that strtoll would take, so "007" reads as 7 but "+7" and " 7" fail; more than 19
// characters is refused before parsing.
bool parseWhole(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || text.size() > 19) return false;
    char* end = nullptr;
    // Cleared so that an ERANGE seen below comes from this call alone, which catches 19-digit
    // values beyond the long long range.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A nonzero end character means trailing text, as in "12ms", which is refused.
    if (*end != '\0' || errno != 0 || v < low || v > high || !(text[0] >= '0' && text[0] <= '9')) return false;
    out = v;
    return true;
}

}  // namespace

RunOptions parseRunOptions(const std::vector<std::string>& args) {
    RunOptions o;
    // With no arguments there is not even a command to report on.
    if (args.empty()) throw UsageError{"no command given (try sparkwell --help)"};
    o.command = args[0];
    // Help given as the command returns at once, without reading the arguments after it.
    if (o.command == "--help" || o.command == "-h" || o.command == "help") {
        o.help = true;
        return o;
    }
    if (o.command != "run" && o.command != "routine" && o.command != "demo")
        throw UsageError{"unknown command '" + o.command + "' (try sparkwell --help)"};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value by advancing i, so the loop skips it and
        // args[i] in the error messages below is that value; an option standing last throws.
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{std::string(a) + " needs " + what};
            return args[++i];
        };
        long long n = 0;
        // Parsing goes on after --help, so a bad option after it still throws.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--duration") {
            if (!parseWhole(value("a number of milliseconds"), 0, kMaxVirtualTimeMs, n))
                throw UsageError{"--duration needs a whole number of milliseconds from 0 to " +
                                 std::to_string(kMaxVirtualTimeMs) + ", not '" + args[i] + "'"};
            o.durationMs = n;
        } else if (a == "--background") {
            o.background = value("a picture file");
        } else if (a == "--size") {
            const std::string& s = value("a size such as 640x480");
            // Splits at the first x or X: "640x480" gives 640 and 480, while "x480" or "640x"
            // leaves an empty side that parseWhole refuses.
            const auto x = s.find_first_of("xX");
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseWhole(s.substr(0, x), 1, 8192, w) || !parseWhole(s.substr(x + 1), 1, 8192, h))
                throw UsageError{"--size needs WxH with each side from 1 to 8192, not '" + s + "'"};
            o.size = std::make_pair(static_cast<int>(w), static_cast<int>(h));
        } else if (a == "--assets") {
            o.assets = value("a folder");
        } else if (a == "--seed") {
            if (!parseWhole(value("a number"), 0, (1LL << 62), n))
                throw UsageError{"--seed needs a whole number from 0 to 2^62, not '" + args[i] + "'"};
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--frames") {
            o.framesFolder = value("a folder");
        } else if (a == "--gif") {
            o.gifPath = value("a file");
        } else if (a == "--state") {
            o.statePath = value("a file or -");
        } else if (a == "--log") {
            o.printLog = true;
        } else if (a == "--max-output-mb") {
            if (!parseWhole(value("a number of megabytes"), 1, 1'048'576, n))
                throw UsageError{"--max-output-mb needs a whole number of megabytes from 1 to 1048576, not '" + args[i] + "'"};
            // Megabytes to bytes by a shift of 20: 2048 gives 2147483648; the largest, 1048576,
            // gives 2^40.
            o.outputLimitBytes = static_cast<std::uint64_t>(n) << 20;
        } else if (a == "--opening" && o.command == "routine") {
            o.opening = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            throw UsageError{"unknown option '" + a + "' (try sparkwell --help)"};
        } else if (o.script.empty() && o.command != "demo") {
            o.script = a;
        } else {
            throw UsageError{"unexpected argument '" + a + "'"};
        }
    }
    // Checked after the loop, so the two are refused in either order.
    if (o.background && o.size) throw UsageError{"--background and --size exclude each other"};
    return o;
}

}  // namespace sparkwell
