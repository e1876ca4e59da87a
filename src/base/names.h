#pragma once
#include <string_view>

namespace sparkwell {

// The letter in lower case when it is one of A to Z; any other byte as it is. Independent of
// the locale: the host's names and keywords are ASCII, and a name must match the same way on
// every machine.
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names and keywords of the host's script world match ignoring case, as its language does.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace sparkwell
