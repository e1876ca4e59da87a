/*
 * Maps a movement option number to its long description, its short name, or a list item made of
 * the number and the name. Both tables are function-local statics with 14 entries, indexed
 * directly by the option. Entry 5 is therefore both "Snow - drift" and the snow description, so
 * the two tables must stay in the same order. Options out of range get a static empty string, so
 * every returned reference stays valid for the rest of the program.
 */
#include "windows/designer/movement_option_text.h"

#include <array>

namespace sparkwell {

const std::string& MovementOptionText(int option) {
    // Built once, on the first call.
    static const std::array<std::string, 14> descriptions = {
        "X-sine based movement and Y-gravity with amplification, wind and twirl",
        "X-cosine based movement and Y-gravity with amplification, wind and twirl",
        "X-tangent and Y-gravity based movement with amplification, wind and twirl",
        "X-sine and Y-sine-gravity based movement with amplification, wind and twirl",
        "X-cosine and Y-sine based movement with amplification, wind and twirl",
        "Instant full screen spread for snow simulation with Y-gravity, amplification, wind and twirl",
        "Horizontal random speed X-movement with Y-sine motion with amplification, wind and twirl",
        "Vertical random speed Y-movement with X-sine motion with amplification, wind and twirl",
        "Perfect horizontal movement with amplification, wind and twirl",
        "Perfect vertical movement with amplification, wind and twirl",
        "Circular movement with X and Y radius, amplification, twirl and wind",
        "Random full screen with amplification, wind and twirl",
        "Random full screen with amplification, wind, twirl and twinkle",
        "Static display of particles with amplification, wind and twirl",
    };
    // A static rather than a temporary, so the reference returned for a bad option never dangles.
    static const std::string none;
    // Both -1 and 14 fall outside and get the empty text.
    if (option < 0 || option >= static_cast<int>(descriptions.size())) return none;
    return descriptions[static_cast<std::size_t>(option)];
}

// Same range rule and storage as MovementOptionText.
const std::string& MovementOptionName(int option) {
    static const std::array<std::string, 14> names = {
        "Sine sway - rise",        "Cosine sway - rise",     "Tangent jitter - rise",  "Sine wobble - drift",
        "Cosine scatter - drift",  "Snow - drift",           "Horizontal - random speed",
        "Vertical - random speed", "Horizontal - straight",  "Vertical - straight",    "Ring - around emitter",
        "Random place - jump",     "Random place - twinkle", "Static - at emitter",
    };
    static const std::string none;
    if (option < 0 || option >= static_cast<int>(names.size())) return none;
    return names[static_cast<std::size_t>(option)];
}

std::string MovementOptionItem(int option) {
    const std::string& name = MovementOptionName(option);
    // Option 5 gives "5: Snow - drift"; option 20 has no name, so the item is just "20".
    return name.empty() ? std::to_string(option) : std::to_string(option) + ": " + name;
}

}  // namespace sparkwell
