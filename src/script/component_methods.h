#pragma once
#include "base/value.h"

#include <span>
#include <string_view>

namespace sparkwell {

class ParticleControl;

// The component as scripts see it.

// A public method of the component as a host's script reaches it: by name, with a fixed number
// of dynamically typed arguments.
struct ComponentMethod {
    std::string_view name;  // as the interface spells it
    int arity;
    // Calls the method; arguments must hold exactly arity values.
    void (*invoke)(ParticleControl& control, std::span<const Value> arguments);
};

// Every method a script may call, in interface order.
std::span<const ComponentMethod> componentMethods();

// The method of that name, ignoring case, or nullptr.
const ComponentMethod* findComponentMethod(std::string_view name);

}  // namespace sparkwell
