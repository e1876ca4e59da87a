#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace sparkwell {

struct EngineRun;

// The code of the sprites' raster operation from the text in RenderingMethode. The text is
// read at every sprite but rarely changes, so its code is kept until it does.
class SpriteRasterOp {
public:
    // Empty text (no method ever given) fails at every sprite, as its conversion does.
    std::uint32_t codeFor(const std::string& text);
    // The code when text is the one last converted; nothing otherwise.
    std::optional<std::uint32_t> known(const std::string& text) const;

private:
    std::string text_;
    std::uint32_t code_ = 0;
};

// Draws particle i on the screen surface: its slot's mask with AND while a mask is loaded, a
// yield, then its slot's sprite with the RenderingMethode operation. Position and slot are
// converted at the transfer that uses them, so a change made during the yield applies to the
// sprite.
void drawParticle(EngineRun& run, int i);

}  // namespace sparkwell
