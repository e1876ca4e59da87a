#pragma once
#include <string>
#include <string_view>

namespace sparkwell {

// Numbers as text, the same on every C++ library this project is built with: the desktop's and
// the one the web page's engine is compiled against, which has no floating-point to_chars or
// from_chars. Both directions are exact, so a script, a state or a routine reads and writes the
// same digits everywhere.

// A finite magnitude's significant digits and the decimal exponent of the first of them
// (1234.5 is "12345" and 3).
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// v's magnitude rounded to `significant` digits, nearest and ties to even, as printf's %e
// rounds; the trailing zeros stay. v must be finite and nonzero.
DecimalDigits roundedDigits(double v, int significant);

// The shortest text that reads back as v: the fewest digits, the nearest of them to v, written
// plainly or with an exponent ("1e+20", "1e-05"), whichever is shorter (plainly on a tie).
// What std::to_chars(first, last, v) writes.
std::string shortestText(double v);
std::string shortestText(float v);

enum class DecimalRead { Ok, Malformed, TooBig, TooSmall };
// Reads all of text as a decimal number ([-]digits[.digits][e[+-]digits], digits on at least
// one side of the point), rounded exactly to the nearest double. A number beyond the largest
// double is TooBig, a nonzero one that rounds to zero TooSmall (out is 0 then).
DecimalRead readDecimal(std::string_view text, double& out);

}  // namespace sparkwell
