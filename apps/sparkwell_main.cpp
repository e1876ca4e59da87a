// sparkwell: the engine on the headless backend, from the command line.
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "host/demo_scene.h"
#include "host/host_surface.h"
#include "platform/headless/headless_platform.h"
#include "platform/imageio/image_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using namespace sparkwell;

constexpr const char* kUsage =
    "usage: sparkwell demo [--frames N] [--out DIR] [--seed N] [--assets DIR]\n"
    "  Renders N render cycles (default 100) of the built-in snow scene and writes every\n"
    "  frame presented on the host as DIR/frame-00001.png, ... (default DIR: out/demo).\n";

struct DemoOptions {
    int frames = 100;
    std::string out = "out/demo";
    std::uint64_t seed = 1;
    std::string assets = SPARKWELL_ASSETS;
};

bool parseNumber(const std::string& text, long long low, long long high, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

int usageError(const std::string& message) {
    std::cerr << "sparkwell: " << message << "\n" << kUsage;
    return 2;
}

int runDemo(const DemoOptions& options) {
    HeadlessPlatform platform(std::make_unique<FilePictureLoader>());
    platform.onMessage([](const RecordedMessage& m) {
        std::string text = m.text;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.replace(at, 2, "\\n");
        std::cerr << "[" << m.style << "] " << m.title << ": " << text << "\n";
    });
    EngineContext context(platform, options.seed);

    Image background;
    try {
        background = readPictureFile(DemoScene::backgroundPath(options.assets));
    } catch (const std::exception& e) {
        std::cerr << "sparkwell: " << e.what() << "\n";
        return 1;
    }
    HostSurface host(platform, std::move(background));
    ParticleControl control(context);

    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    if (error) {
        std::cerr << "sparkwell: cannot create " << options.out << ": " << error.message() << "\n";
        return 1;
    }
    int written = 0;
    bool writeFailed = false;
    host.onRedraw([&](const Rect&) {
        if (writeFailed) return;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", ++written);
        try {
            writePngFile(host.surface().image(), (std::filesystem::path(options.out) / name).string());
        } catch (const std::exception& e) {
            std::cerr << "sparkwell: " << e.what() << "\n";
            writeFailed = true;
        }
    });

    control.InitializeEngine(DemoScene::parameters(host, options.assets));
    control.StartParticles();
    // The first tick comes 1 ms after the start, then one every MovementDelay.
    if (options.frames > 0) platform.advance(1 + static_cast<std::int64_t>(options.frames - 1) * DemoScene::kMovementDelayMs);
    if (writeFailed) return 1;
    std::cout << "wrote " << written << " frames to " << options.out << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "demo") return usageError(argc < 2 ? "no command given" : "unknown command");
    DemoOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) return usageError("missing value after " + arg);
        const std::string value = argv[++i];
        long long number = 0;
        if (arg == "--frames") {
            if (!parseNumber(value, 0, 100000, number)) return usageError("--frames needs a whole number from 0 to 100000");
            options.frames = static_cast<int>(number);
        } else if (arg == "--seed") {
            if (!parseNumber(value, 0, (1LL << 62), number)) return usageError("--seed needs a whole number");
            options.seed = static_cast<std::uint64_t>(number);
        } else if (arg == "--out") {
            options.out = value;
        } else if (arg == "--assets") {
            options.assets = value;
        } else {
            return usageError("unknown option " + arg);
        }
    }
    return runDemo(options);
}
