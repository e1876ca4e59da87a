// Scene scripts that let time pass: the component's methods and properties between Waits, on a
// tiny background, so that the render cycle, the timers and the script runner meet. The demo
// pictures are what GetPath(2) finds. All the virtual time of one input, the script's Waits and
// what passes after it, stays within a budget so that one input stays quick: a Wait that would
// pass the budget lets the rest of it pass and stops the script there, as a host abandons a
// script. The clock must then stand exactly where the time let pass puts it.
#include "base/failure.h"
#include "host/scene_session.h"
#include "script/script_parser.h"
#include "script/script_runner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#ifndef SPARKWELL_DEMO_ASSETS
#error "SPARKWELL_DEMO_ASSETS must name the folder of the demo pictures"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sparkwell;
    constexpr std::int64_t kBudgetMs = 3000;
    const ParseResult parsed = parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok()) return 0;
    static const Image background{32, 24, std::vector<Pixel>(32 * 24, 0x00102030)};
    SceneSession session(background, 1);
    const std::int64_t start = session.platform.now();
    std::int64_t left = kBudgetMs;
    const auto pass = [&](std::int64_t ms) {
        session.platform.advance(ms);
        left -= ms;
    };
    ScriptRunner runner(
        session.control, session.host, session.platform,
        [&](std::int32_t ms) {
            if (ms < 0) __builtin_trap();  // the runner refuses a negative Wait before it gets here
            if (ms > left) {
                pass(left);
                throw Failure("the virtual time of this input is spent");
            }
            pass(ms);
        },
        SPARKWELL_DEMO_ASSETS);
    (void)runner.run(parsed.script);
    pass(left);
    if (session.platform.now() != start + kBudgetMs) __builtin_trap();
    (void)session.stateJson();
    return 0;
}
