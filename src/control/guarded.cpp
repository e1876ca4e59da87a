#include "control/guarded.h"

#include "platform/platform.h"

namespace sparkwell {

void reportUnexpectedError(Platform& platform, std::string_view code, const std::string& description) {
    // Name and version run together here, unlike in the window titles.
    std::string text = "Sparkwell1.0 encountered an unexpected error in routine ";
    text += code;
    text += ":\r\n";
    text += description;
    platform.messageBox(kStyleStop, "Unexpected error...", text);
}

}  // namespace sparkwell
