// Any text as a scene script: parsed whole, and when it parses, run against a component on the
// headless host. Scripts that let time pass are only parsed, so one input stays quick.
#include "host/scene_session.h"
#include "script/script_parser.h"
#include "script/script_runner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sparkwell;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const ParseResult parsed = parseScript(source);
    if (!parsed.ok()) return 0;
    for (const Statement& s : parsed.script.statements)
        if (s.kind == Statement::Kind::Wait) return 0;
    static const Image background{64, 48, std::vector<Pixel>(64 * 48, 0x00102030)};
    SceneSession session(background, 1);
    ScriptRunner runner(session.control, session.host, session.platform, "/nonexistent");
    (void)runner.run(parsed.script);
    session.platform.advance(50);  // a few render ticks of whatever the script set up
    return 0;
}
