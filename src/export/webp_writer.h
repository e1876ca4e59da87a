#pragma once
#include "export/frame_sink.h"
#include "export/output_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sparkwell {

// --out FILE.webp: an animated WebP that loops, each frame shown for the virtual time until the
// next. Lossless unless a quality (0 to 100) makes it lossy. The encoder keeps what it has
// encoded until the end, when the file is assembled and written whole as an OutputFile.
class AnimatedWebpFile final : public FrameSink {
public:
    AnimatedWebpFile(std::string path, std::uint64_t limitBytes, std::optional<int> lossyQuality = std::nullopt);
    ~AnimatedWebpFile() override;
    AnimatedWebpFile(const AnimatedWebpFile&) = delete;
    AnimatedWebpFile& operator=(const AnimatedWebpFile&) = delete;

    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override;

    struct Encoder;

private:
    void encodeHeld();
    [[noreturn]] void fail(const std::string& why) const;

    std::string path_;
    std::uint64_t limitBytes_;
    std::optional<int> lossyQuality_;
    std::unique_ptr<Encoder> encoder_;
    // A frame is given to the encoder only when the next one comes later in time: one that is
    // replaced within the same millisecond is never seen, and a frame may not last 0 ms.
    Image held_;
    std::int64_t heldAtMs_ = 0;
    bool holding_ = false;
    std::int64_t firstAtMs_ = 0;
};

}  // namespace sparkwell
