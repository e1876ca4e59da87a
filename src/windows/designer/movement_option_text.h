#pragma once
#include <array>
#include <string>

namespace sparkwell {

// The author-facing description of movement option 0 to 13; empty text for any other option,
// so a log line can always be written.
const std::string& MovementOptionText(int option);

// A short name for option 0 to 13 ("Snow - drift"): what the particles do, then how.
// Empty for any other option.
const std::string& MovementOptionName(int option);

// The Designer's list item for an option: its number, which the property keeps, and its name
// ("5: Snow - drift").
std::string MovementOptionItem(int option);


}  // namespace sparkwell
