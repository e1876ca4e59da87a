#pragma once
#include <cstdint>

namespace sparkwell {

// The engine's one uniform generator: 32-bit float results in [0, 1). The component never
// seeds it; the host or the command line may, so that a render is reproducible.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { seed_(seed); }
    void seed(std::uint64_t seed) { seed_(seed); }

    // Next draw: 24 random bits, so every result is an exact float below 1.
    float next() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + increment_;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        std::uint32_t bits = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
        return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
    }

private:
    void seed_(std::uint64_t seed) {
        state_ = 0;
        increment_ = (0x14057B7EF767814FULL << 1u) | 1u;
        next();
        state_ += seed;
        next();
    }
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
};

}  // namespace sparkwell
