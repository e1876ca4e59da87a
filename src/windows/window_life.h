#pragma once
#include <cstdint>

namespace sparkwell {

// Which making of a tool window a handler belongs to: a number its ToolWindowSet gives each
// window it makes and never gives again. A window made after an unload may sit at the address
// of the one before, so a handler that lets other events run keeps this, not its address.
using WindowLife = std::uint64_t;

}  // namespace sparkwell
