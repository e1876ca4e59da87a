/*
 * Writes text to a ".partial" file next to the target, then renames it over the target.
 */
#include "host/file_output.h"

#include <cstdio>
#include <fstream>

namespace sparkwell {

bool writeFileAtomically(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        // This is checked after close, so a failure while flushing is caught too; the partial file
        // is then removed.
        if (!file) {
            std::remove(partial.c_str());
            return false;
        }
    }
    // The target is only touched by this rename, after a write that succeeded.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace sparkwell
