#pragma once
#include <stdexcept>
#include <string>

namespace sparkwell {

// A routine's failure. It travels only inside one routine and is ended at the routine's edge
// by the routine guard of the component, which turns it into the "Unexpected error..." report.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& description) : std::runtime_error(description) {}
};

// The descriptions shared by several routines.
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kTypeMismatch = "Type mismatch";
inline constexpr const char* kInvalidUseOfNull = "Invalid use of Null";
inline constexpr const char* kSubscriptOutOfRange = "Subscript out of range";

}  // namespace sparkwell
