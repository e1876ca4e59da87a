#pragma once
#include <string>

namespace sparkwell {

class Platform;

// True when path names an existing file (not a folder). Never fails.
bool FileExists(Platform& platform, const std::string& path);

// The piece of path after its last backslash or slash; empty when there is none or path ends
// with one.
std::string FileNameOfPath(Platform& platform, const std::string& path);

}  // namespace sparkwell
