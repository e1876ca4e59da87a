#include "control/guarded.h"
#include "control/particle_control.h"
#include "control/general_functions.h"
#include "platform/platform.h"

namespace sparkwell {
namespace {

std::int64_t pixelsOf(const Surface& surface) { return std::int64_t{surface.width()} * surface.height(); }

}  // namespace

// What slot surface target may take: no more than one picture may hold, nor more than the
// component's pictures have left of their budget.
PictureLimits ParticleControl::slotLimits(const Surface& target) const {
    std::int64_t others = 0;
    for (const Surface& slot : picPart) others += &slot == &target ? 0 : pixelsOf(slot);
    for (const Surface& slot : picMask) others += &slot == &target ? 0 : pixelsOf(slot);
    PictureLimits limits;
    const std::int64_t left = kMaxComponentPicturePixels - others;
    if (left < limits.maxPixels) {
        limits.maxPixels = left;
        limits.budget = "the eight pictures of a component may hold " + std::to_string(kMaxComponentPicturePixels) +
                        " pixels together, and the other seven hold " + std::to_string(others);
    }
    return limits;
}

// Loads the four particle and four mask pictures named in the settings. A slot whose file is
// "0" (none), missing or unreadable keeps the picture it had; a file that exists but does not
// load ends the whole routine at that slot.
void ParticleControl::LoadPictureFiles() {
    Platform& platform = context_.platform();
    runGuarded(platform, "A15", [&] {
        EngineState& s = state();
        s.PictureCount = 0;
        s.MaskLoaded = false;

        for (std::size_t k = 0; k < picPart.size(); ++k) {
            const std::string& file = s.ParticleFile[k];
            if (FileExists(platform, file)) {
                picPart[k].loadPicture(platform.pictureLoader().load(file, slotLimits(picPart[k])));
                s.PictureCount = static_cast<std::int16_t>(s.PictureCount + 1);
            } else if (file != "0") {
                platform.messageBox(kStyleStop, "File not found...", "The file " + file + " was not found...");
            }
        }

        for (std::size_t k = 0; k < picMask.size(); ++k) {
            const std::string& file = s.MaskingFile[k];
            if (FileExists(platform, file)) {
                picMask[k].loadPicture(platform.pictureLoader().load(file, slotLimits(picMask[k])));
                s.MaskLoaded = true;
            } else if (file != "0") {
                platform.messageBox(kStyleStop, "File not found...", "The mask file " + file + " was not found...");
            }
        }

        context_.logOnTop(": Particle files loaded");
    });
}

}  // namespace sparkwell
