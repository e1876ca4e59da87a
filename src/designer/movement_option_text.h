#pragma once
#include <array>
#include <string>

namespace sparkwell {

// The author-facing description of movement option 0 to 13; empty text for any other option,
// so a log line can always be written.
const std::string& MovementOptionText(int option);

// The stored RenderingMethode text of each "Drawing methode:" item, by item index. Refresh and
// apply both go through this one table so the two directions cannot drift apart.
inline constexpr std::array<const char*, 5> kDrawingMethodTexts = {"15597702", "6684742", "4457256", "13369376",
                                                                   "8913094"};

}  // namespace sparkwell
