#pragma once
#include <array>
#include <string>

namespace sparkwell {

// The author-facing description of movement option 0 to 13; empty text for any other option,
// so a log line can always be written.
const std::string& MovementOptionText(int option);


}  // namespace sparkwell
