#pragma once
#include <string>

namespace sparkwell {

// Writes text to path through a temporary file beside it, so a failed write leaves no half
// file. False when it could not be written.
bool writeFileAtomically(const std::string& path, const std::string& text);

}  // namespace sparkwell
