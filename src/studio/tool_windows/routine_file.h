#pragma once
#include <string>

namespace sparkwell {

class Platform;
struct EngineState;

// Writes routine (the scene script the Designer created for the settings in state) to path,
// whole or not at all, and copies the pictures it names beside it: the routine names them by
// file name in the script's own folder, so the saved script runs as it stands once opened.
// Files already there stay. Throws Failure when the routine is not written; returns the
// pictures that could not be copied, each on a line of its own after a line break.
std::string writeRoutineWithPictures(Platform& platform, const std::string& path, const std::string& routine,
                                     const EngineState& state);

}  // namespace sparkwell
