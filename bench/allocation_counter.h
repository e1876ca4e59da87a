#pragma once
#include <cstdint>

namespace sparkwell::bench {
// Heap allocations through operator new since the program started.
std::uint64_t allocationCount();
}  // namespace sparkwell::bench
