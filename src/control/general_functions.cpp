#include "control/general_functions.h"

#include "control/guarded.h"
#include "platform/platform.h"

namespace sparkwell {

bool FileExists(Platform& platform, const std::string& path) {
    // Callers use this as a plain yes/no before loading, so nothing may escape from it.
    try {
        const auto attributes = platform.fileAttributes(path);
        return attributes.has_value() && (*attributes & kAttributeDirectory) == 0;
    } catch (...) {
        return false;
    }
}

std::string FileNameOfPath(Platform& platform, const std::string& path) {
    std::string name;
    runGuarded(platform, "F1", [&] {
        if (path.empty()) return;
        // The backslash separates, and so does this system's own separator, the forward slash:
        // the settings hold the paths of this machine, and a name taken only after a backslash
        // would be empty for every one of them.
        const auto last = path.find_last_of("\\/");
        if (last == std::string::npos) return;
        name = path.substr(last + 1);
    });
    return name;
}

}  // namespace sparkwell
