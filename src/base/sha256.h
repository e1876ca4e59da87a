#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sparkwell {

// SHA-256 of a stream of bytes, fed in pieces: the frame hashes that the command line prints
// and the web page shows, computed by this same code on both.
class Sha256 {
public:
    Sha256();
    void add(const std::uint8_t* data, std::size_t size);
    // The digest in lowercase hexadecimal; the hash is spent afterwards.
    std::string hex();

private:
    void block(const std::uint8_t* data);
    std::uint32_t state_[8];
    std::uint8_t pending_[64];
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

}  // namespace sparkwell
