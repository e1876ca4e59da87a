// The engine inside the web page: the scene's player on the virtual clock, fed with what the
// export put into the page (the script's text, the pictures already decoded, the background,
// the seed), and read by the page's own script through the functions below.
#include "base/failure.h"
#include "host/frame_hash.h"
#include "host/scene_player.h"
#include "host/scene_session.h"
#include "script/script_parser.h"

#include <emscripten/emscripten.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

namespace {

// What loading a picture gave when the page was exported: its pixels, or the failure's text.
struct CarriedPicture {
    std::optional<Image> picture;
    std::string failure;
};

// The key the export wrote each picture under: the path and what the load allowed, since a
// preview and a slot's picture of one file differ.
std::string pictureKey(const std::string& path, const PictureLimits& limits) {
    return path + "\n" + std::to_string(limits.maxPixels) + "\n" + limits.budget + "\n" +
           std::to_string(limits.fitWidth) + "x" + std::to_string(limits.fitHeight);
}

std::map<std::string, CarriedPicture>& carried() {
    static std::map<std::string, CarriedPicture> pictures;
    return pictures;
}

class CarriedPictureLoader final : public PictureLoader {
public:
    using PictureLoader::load;
    Image load(const std::string& path, const PictureLimits& limits) override {
        const auto found = carried().find(pictureKey(path, limits));
        // A file the exported run never loaded is not in the page: as if it were not there.
        if (found == carried().end()) throw Failure("The file " + path + " does not exist");
        if (!found->second.picture) throw Failure(found->second.failure);
        return *found->second.picture;
    }
};

// The engine asks whether a file exists before it loads it, as the host's file functions do:
// every file the exported run loaded stands in the page's own file system as an empty file, so
// that it exists there too; its pixels come from the carried pictures.
void standInFile(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    if (std::FILE* file = std::fopen(path.c_str(), "ab")) std::fclose(file);
}

Image fromRgba(int width, int height, const std::uint8_t* rgba) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = rgb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
    return image;
}

struct Page {
    std::string scriptText;
    std::string assets;
    Image background;
    std::unique_ptr<ScenePlayer> player;
    std::vector<std::uint8_t> frame;  // the current frame as RGBA
    std::string text;                 // the last text handed out
    std::string hash;
};

Page& page() {
    static Page p;
    return p;
}

const char* handOut(std::string text) {
    page().text = std::move(text);
    return page().text.c_str();
}

}  // namespace

std::unique_ptr<PictureLoader> defaultPictureLoader() { return std::make_unique<CarriedPictureLoader>(); }

}  // namespace sparkwell

using namespace sparkwell;

extern "C" {

EMSCRIPTEN_KEEPALIVE void sw_add_picture(const char* path, double maxPixels, const char* budget, int fitWidth,
                                         int fitHeight, int width, int height, const std::uint8_t* rgba,
                                         const char* failure) {
    PictureLimits limits;
    limits.maxPixels = static_cast<std::int64_t>(maxPixels);
    limits.budget = budget;
    limits.fitWidth = fitWidth;
    limits.fitHeight = fitHeight;
    CarriedPicture picture;
    if (rgba != nullptr) picture.picture = fromRgba(width, height, rgba);
    else picture.failure = failure;
    carried()[pictureKey(path, limits)] = std::move(picture);
    standInFile(path);
}

EMSCRIPTEN_KEEPALIVE void sw_set_background(int width, int height, const std::uint8_t* rgba) {
    page().background = fromRgba(width, height, rgba);
}

// Starts the scene at time 0 with the seed written in decimal. Returns "" or the script's
// syntax error as the command line tells it.
EMSCRIPTEN_KEEPALIVE const char* sw_start(const char* script, const char* assets, const char* seedText) {
    const std::uint64_t seed = std::strtoull(seedText, nullptr, 10);
    Page& p = page();
    p.scriptText = script;
    p.assets = assets;
    p.player.reset();
    ParseResult parsed = parseScript(p.scriptText);
    if (!parsed.ok()) {
        return handOut(std::to_string(parsed.error->line) + ":" + std::to_string(parsed.error->column) + ": " +
                       parsed.error->message);
    }
    try {
        p.player = std::make_unique<ScenePlayer>(
            ScenePlayer::Scene{p.background, std::move(parsed.script), p.assets, seed});
    } catch (const std::exception& e) {
        return handOut(e.what());
    }
    return handOut("");
}

// Brings the scene to ms of virtual time, forward by running on, back from a snapshot.
EMSCRIPTEN_KEEPALIVE void sw_seek(double ms) {
    if (page().player) page().player->seek(static_cast<std::int64_t>(ms));
}

EMSCRIPTEN_KEEPALIVE double sw_now() { return page().player ? static_cast<double>(page().player->now()) : 0.0; }

// The frames presented so far: the engine's cycles as the host saw them.
EMSCRIPTEN_KEEPALIVE int sw_cycle() { return page().player ? page().player->session().host.redrawCount() : 0; }

EMSCRIPTEN_KEEPALIVE int sw_width() { return page().background.width; }
EMSCRIPTEN_KEEPALIVE int sw_height() { return page().background.height; }

// The host surface now, as RGBA rows from the top, alpha 255.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* sw_frame() {
    Page& p = page();
    if (!p.player) return nullptr;
    const Surface& surface = p.player->session().host.surface();
    const auto pixels = surface.pixels();
    p.frame.resize(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        p.frame[4 * i] = static_cast<std::uint8_t>(redOf(pixels[i]));
        p.frame[4 * i + 1] = static_cast<std::uint8_t>(greenOf(pixels[i]));
        p.frame[4 * i + 2] = static_cast<std::uint8_t>(blueOf(pixels[i]));
        p.frame[4 * i + 3] = 255;
    }
    return p.frame.data();
}

// The SHA-256 of the frame as sw_frame gives it, in hexadecimal.
EMSCRIPTEN_KEEPALIVE const char* sw_frame_sha256() {
    if (!page().player) return handOut("");
    return handOut(frameSha256(page().player->session().host.surface().image()));
}

// The message boxes shown up to now, and each one's parts.
EMSCRIPTEN_KEEPALIVE int sw_message_count() {
    return page().player ? static_cast<int>(page().player->session().platform.messages().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* sw_message_title(int i) {
    return handOut(page().player->session().platform.messages().at(static_cast<std::size_t>(i)).title);
}
EMSCRIPTEN_KEEPALIVE const char* sw_message_text(int i) {
    return handOut(page().player->session().platform.messages().at(static_cast<std::size_t>(i)).text);
}
EMSCRIPTEN_KEEPALIVE int sw_message_style(int i) {
    return page().player->session().platform.messages().at(static_cast<std::size_t>(i)).style;
}
EMSCRIPTEN_KEEPALIVE double sw_message_time(int i) {
    return static_cast<double>(page().player->session().platform.messages().at(static_cast<std::size_t>(i)).timeMs);
}

// The script's failure once it has failed, "LINE: MESSAGE", or "".
EMSCRIPTEN_KEEPALIVE const char* sw_script_error() {
    if (!page().player || !page().player->scriptError()) return handOut("");
    const RuntimeError& e = *page().player->scriptError();
    return handOut(std::to_string(e.line) + ": " + e.message);
}

}  // extern "C"
