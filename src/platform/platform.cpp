#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sparkwell {

std::optional<std::uint32_t> Platform::fileAttributes(const std::string& path) const {
    // A NUL would end the name early and name another file: such a path names no file.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return kAttributeDirectory;
    std::uint32_t bits = kAttributeNormal;
    if (::access(path.c_str(), W_OK) != 0) bits |= kAttributeReadOnly;
    return bits;
}

}  // namespace sparkwell
