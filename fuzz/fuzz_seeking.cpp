// Scene scripts that let time pass, gone through out of order: comment lines "' seek MS" name
// the moments, and the player must stand at each exactly as a straight run to it does (the
// statements due by then, their Waits, the time after them), picture and state alike. Every
// other input length runs on a budget that keeps only the start's snapshot, so that eviction and
// the runs from far back are tried as well as the snapshots themselves.
#include "base/failure.h"
#include "host/scene_player.h"
#include "script/script_parser.h"
#include "script/script_runner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#ifndef SPARKWELL_DEMO_ASSETS
#error "SPARKWELL_DEMO_ASSETS must name the folder of the demo pictures"
#endif

namespace {

using namespace sparkwell;

constexpr std::int64_t kLatestMs = 3000;
constexpr std::size_t kMostSeeks = 8;

std::vector<std::int64_t> seeksIn(std::string_view text) {
    std::vector<std::int64_t> seeks;
    constexpr std::string_view mark = "' seek ";
    for (std::size_t at = text.find(mark); at != std::string_view::npos && seeks.size() < kMostSeeks;
         at = text.find(mark, at + 1)) {
        std::int64_t ms = 0;
        for (std::size_t i = at + mark.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ms = std::min<std::int64_t>(ms * 10 + (text[i] - '0'), kLatestMs);
        seeks.push_back(ms);
    }
    if (seeks.empty()) seeks = {2000, 700};
    return seeks;
}

// The state a straight run leaves at t: the script until a Wait would pass t, then the rest of t.
std::string straightRun(const ScenePlayer::Scene& scene, std::int64_t t, std::vector<Pixel>& picture) {
    SceneSession session(scene.background, scene.seed);
    ScriptRunner runner(
        session.control, session.host, session.platform,
        [&](std::int32_t ms) {
            if (session.platform.now() + ms > t) throw Failure("past the moment");
            session.platform.advance(ms);
        },
        scene.assetsFolder);
    (void)runner.run(scene.script);
    session.platform.advance(t - session.platform.now());
    const auto pixels = session.host.surface().pixels();
    picture.assign(pixels.begin(), pixels.end());
    return session.stateJson();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseResult parsed = parseScript(text);
    if (!parsed.ok()) return 0;
    static const Image background{32, 24, std::vector<Pixel>(32 * 24, 0x00102030)};
    const ScenePlayer::Scene scene{background, std::move(parsed.script), SPARKWELL_DEMO_ASSETS, 1};
    ScenePlayer player(scene, size % 2 == 0 ? kDefaultSnapshotBudgetBytes : 1);
    player.setSnapshotIntervalMs(static_cast<std::int64_t>(50 + size % 7 * 100));
    for (const std::int64_t t : seeksIn(text)) {
        player.seek(t);
        if (player.now() != t) __builtin_trap();
        std::vector<Pixel> want;
        const std::string state = straightRun(scene, t, want);
        const auto got = player.session().host.surface().pixels();
        if (!std::equal(got.begin(), got.end(), want.begin(), want.end())) __builtin_trap();
        if (player.session().stateJson() != state) __builtin_trap();
    }
    return 0;
}
