#pragma once
#include "platform/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// One picture load of the exported run, as it came out: the pixels, or the failure's text. The
// page's engine answers the same load with the same result.
struct CarriedPicture {
    std::string path;
    PictureLimits limits;
    std::optional<Image> picture;
    std::string failure;
};

// A loader that passes every load on and keeps what each gave, once per path and limits.
class PictureRecorder final : public PictureLoader {
public:
    using PictureLoader::load;
    explicit PictureRecorder(std::unique_ptr<PictureLoader> inner) : inner_(std::move(inner)) {}
    Image load(const std::string& path, const PictureLimits& limits) override;
    const std::vector<CarriedPicture>& pictures() const { return pictures_; }

private:
    std::unique_ptr<PictureLoader> inner_;
    std::vector<CarriedPicture> pictures_;
};

// Everything one page carries.
struct WebPageScene {
    std::string title;        // the scene's name, shown on the page
    std::string scriptName;   // how the command line names the script in its reports
    std::string scriptText;
    std::string assetsFolder;  // what GetPath(n) gives, as in the exported run
    Image background;
    std::uint64_t seed = 1;
    std::int64_t scriptEndMs = 0;  // when the script was done in the exported run
    std::int64_t endMs = 0;        // where the page's time slider ends
    std::vector<CarriedPicture> pictures;
    // The sparkwell run line without its --seed and --duration, which the page adds.
    std::string runLine;
};

// Where the build put the page's engine (the Emscripten output), or nothing when it was not
// built: Emscripten was not installed.
std::optional<std::string> pageEnginePath();
// How to get it, for the one line the command prints when it is missing.
extern const char* const kPageEngineMissing;

// The page: the engine's JavaScript (with its WebAssembly inside) and the scene, in one HTML
// file that refers to nothing outside itself. Throws Failure when the engine's text cannot be
// put into the page as it stands.
std::string webPageHtml(const WebPageScene& scene, const std::string& engineScript);

}  // namespace sparkwell
