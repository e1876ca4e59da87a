/*
 * Turns the studio's command line, after the program name, into StudioOptions, and holds the text
 * that --help prints. Arguments are read from left to right. An option that takes a value uses up
 * the argument after it, the first bare argument becomes the script, and any problem throws a
 * StudioError with a one-line reason.
 */
#include "studio/studio_options.h"

#include <charconv>

namespace sparkwell {

// It leaves out --screenshot and --after, which the parser below still accepts.
const char* const kStudioHelp =
    "usage: sparkwell-studio [SCRIPT] [--background FILE]\n"
    "\n"
    "Runs a scene script on a background picture in a window, with the particles animating in\n"
    "real time. Without SCRIPT the built-in demo scene (snow) runs; without --background the\n"
    "built-in 640 x 480 picture is the scene. Drag the emitter or the area new particles start in;\n"
    "a click moves it there. Ctrl+Z undoes any change.\n"
    "\n"
    "options:\n"
    "  --background FILE  the host's background picture\n"
    "  --help             show this text\n";

StudioOptions parseStudioOptions(const std::vector<std::string>& arguments) {
    StudioOptions o;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the option's value from the next argument and moves i past it, so the loop does
        // not read it again; "--background" as the last argument throws "--background needs a
        // picture file".
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= arguments.size()) throw StudioError(a + " needs " + what);
            return arguments[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--background") {
            o.background = value("a picture file");
        } else if (a == "--screenshot") {
            o.screenshot = value("a PNG file");
        } else if (a == "--after") {
            const std::string& ms = value("a number of milliseconds");
            int n = -1;
            const auto [end, error] = std::from_chars(ms.data(), ms.data() + ms.size(), n);
            // from_chars must use up the whole string and give 0 to 600000: "250ms" stops at 'm'
            // and throws, "-5" parses but fails n < 0, and a number too big for int gives an error
            // code.
            if (error != std::errc() || end != ms.data() + ms.size() || n < 0 || n > 600'000)
                throw StudioError("--after needs a whole number of milliseconds from 0 to 600000, not '" + ms + "'");
            o.screenshotAfterMs = n;
        } else if (!a.empty() && a[0] == '-') {
            throw StudioError("unknown option '" + a + "' (try sparkwell-studio --help)");
        } else if (o.script.empty()) {
            o.script = a;
        } else {
            throw StudioError("unexpected argument '" + a + "'");
        }
    }
    return o;
}

}  // namespace sparkwell
