/*
 * Saves a generated routine, then copies the particle and mask pictures named in the state into
 * the routine's folder, and returns those it could not copy.
 */
#include "studio/tool_windows/routine_file.h"

#include "control/general_functions.h"
#include "engine/engine_state.h"
#include "export/output_file.h"

#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;

std::string writeRoutineWithPictures(Platform& platform, const std::string& path, const std::string& routine,
                                     const EngineState& state) {
    writeWholeFile(path, routine);
    // A bare name such as "scene.txt" has no parent, so the pictures go to the current folder.
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    std::string missing;
    auto copyPicture = [&](const std::string& file) {
        // An empty slot holds "0"; it is skipped, as is an empty name.
        if (file == "0" || file.empty()) return;
        std::error_code ec;
        const fs::path target = folder / FileNameOfPath(platform, file);
        if (fs::exists(target, ec)) return;
        if (!fs::is_regular_file(file, ec) || !fs::copy_file(file, target, ec)) missing += "\n" + file;
    };
    for (const std::string& file : state.ParticleFile) copyPicture(file);
    for (const std::string& file : state.MaskingFile) copyPicture(file);
    return missing;
}

}  // namespace sparkwell
