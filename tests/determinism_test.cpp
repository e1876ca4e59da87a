#include "cli/command_line.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_parser.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace sparkwell {
namespace {

// FNV-1a, 64 bits: small, and the same everywhere.
struct Hash {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= bytes[i];
            value *= 0x100000001b3ULL;
        }
    }
};

std::string hex(std::uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Two seconds of the built-in demo scene: every presented frame's pixels, then the final
// state. A change here means the rendered output changed. Update the expected hash only when
// that change is intended (a new rule, a new demo scene), never to make a failure go away.
TEST(Determinism, TheDemoSceneRendersTheSameBytesEveryRun) {
    const std::string assets = builtInAssetsFolder() + "/demo";
    std::ifstream in(assets + "/snow.scene", std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    const ParseResult parsed = parseScript(source.str());
    ASSERT_TRUE(parsed.ok());

    auto runOnce = [&] {
        SceneSession session(readPictureFile(assets + "/background.png"), 1);
        Hash hash;
        int frames = 0;
        session.host.onRedraw([&](const Rect&) {
            ++frames;
            const auto pixels = session.host.surface().pixels();
            hash.add(pixels.data(), pixels.size_bytes());
        });
        ScriptRunner runner(session.control, session.host, session.platform, assets);
        EXPECT_FALSE(runner.run(parsed.script).has_value());
        session.platform.advance(2000);
        // The checkout's own folder appears in the file settings; it is not part of the output.
        std::string json = session.stateJson();
        for (std::size_t at = json.find(assets); at != std::string::npos; at = json.find(assets, at))
            json.replace(at, assets.size(), "ASSETS");
        hash.add(json.data(), json.size());
        EXPECT_EQ(frames, 50);
        return hash.value;
    };
    const std::uint64_t first = runOnce();
    EXPECT_EQ(runOnce(), first) << "two runs in one process differ";
    EXPECT_EQ(hex(first), "54c30112ba8b66e0") << "actual hash of the demo run: " << hex(first);
}

}  // namespace
}  // namespace sparkwell
