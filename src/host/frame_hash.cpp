#include "host/frame_hash.h"

#include "base/sha256.h"

namespace sparkwell {

std::string frameSha256(const Image& frame) {
    Sha256 hash;
    // A row at a time: a frame's RGBA copy is never held whole.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(frame.width) * 4);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Pixel p = frame.at(x, y);
            const auto i = static_cast<std::size_t>(x) * 4;
            row[i] = static_cast<std::uint8_t>(redOf(p));
            row[i + 1] = static_cast<std::uint8_t>(greenOf(p));
            row[i + 2] = static_cast<std::uint8_t>(blueOf(p));
            row[i + 3] = 255;
        }
        hash.add(row.data(), row.size());
    }
    return hash.hex();
}

}  // namespace sparkwell
