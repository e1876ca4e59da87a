#include "base/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace sparkwell {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C library's conversions are exact (correctly rounded both ways); only their decimal
// point follows the locale, which the "C" locale object pins down here.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double readDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, cLocale()); }
float readFloat(const std::string& text) { return strtof_l(text.c_str(), nullptr, cLocale()); }

// Digits and exponent as text strtod reads: "d.ddde-7".
std::string scientific(const DecimalDigits& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1) {
        text += '.';
        text.append(d.digits, 1);
    }
    text += 'e';
    text += std::to_string(d.exponent);
    return text;
}

// d one unit up or down in its last digit; a carry or borrow past the first digit moves the
// exponent, so the digit count may change.
DecimalDigits step(DecimalDigits d, int direction) {
    std::string& s = d.digits;
    std::size_t i = s.size();
    if (direction > 0) {
        while (i > 0 && s[i - 1] == '9') s[--i] = '0';
        if (i == 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i - 1];
        }
    } else {
        while (i > 0 && s[i - 1] == '0') s[--i] = '9';
        if (i > 0) --s[i - 1];
        if (s[0] == '0') {
            s.erase(0, 1);
            --d.exponent;
            if (s.empty()) s = "9";  // not reached for nonzero digits
        }
    }
    return d;
}

void trimZeros(DecimalDigits& d) {
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

std::string exponentText(int exponent) {
    std::string text = exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
}

std::string plainText(const DecimalDigits& d) {
    const std::string& s = d.digits;
    const int count = static_cast<int>(s.size());
    if (d.exponent < 0) return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + s;
    if (d.exponent >= count - 1) return s + std::string(static_cast<std::size_t>(d.exponent - count + 1), '0');
    const auto whole = static_cast<std::size_t>(d.exponent) + 1;
    return s.substr(0, whole) + "." + s.substr(whole);
}

template <class T>
std::string shortest(T v, int maxDigits, T (*read)(const std::string&)) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    std::string sign = std::signbit(v) ? "-" : "";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    const T magnitude = std::fabs(v);
    DecimalDigits found;
    for (int p = 1; p <= maxDigits; ++p) {
        // The nearest p digits read back as v whenever any p digits do, except beside a power of
        // two, where the gap below is half the gap above: then a neighbour of them may.
        const DecimalDigits nearest = roundedDigits(static_cast<double>(magnitude), p);
        bool ok = false;
        for (const DecimalDigits& candidate : {nearest, step(nearest, 1), step(nearest, -1)}) {
            if (read(scientific(candidate)) == magnitude) {
                found = candidate;
                ok = true;
                break;
            }
        }
        if (ok) break;
    }
    trimZeros(found);
    std::string plain = plainText(found);
    // A whole number written plainly is written exactly: its digits past the shortest ones are
    // the value's own, not zeros.
    if (found.exponent >= static_cast<int>(found.digits.size()) - 1) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(magnitude));
        plain = buffer;
    }
    std::string withExponent(1, found.digits[0]);
    if (found.digits.size() > 1) withExponent += "." + found.digits.substr(1);
    withExponent += exponentText(found.exponent);
    return sign + (plain.size() <= withExponent.size() ? plain : withExponent);
}

}  // namespace

DecimalDigits roundedDigits(double v, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(v));
    // "d.ddde+XX", whatever the locale's point is.
    DecimalDigits d;
    const char* c = buffer;
    for (; *c != 'e'; ++c)
        if (isDigit(*c)) d.digits += *c;
    ++c;
    const bool negative = *c == '-';
    ++c;
    for (; isDigit(*c); ++c) d.exponent = d.exponent * 10 + (*c - '0');
    if (negative) d.exponent = -d.exponent;
    return d;
}

std::string shortestText(double v) { return shortest<double>(v, 17, readDouble); }
std::string shortestText(float v) { return shortest<float>(v, 9, readFloat); }

DecimalRead readDecimal(std::string_view text, double& out) {
    out = 0.0;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t mantissaStart = i;
    bool anyDigit = false, nonzero = false;
    while (i < text.size() && isDigit(text[i])) {
        anyDigit = true;
        nonzero = nonzero || text[i] != '0';
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            anyDigit = true;
            nonzero = nonzero || text[i] != '0';
            ++i;
        }
    }
    if (!anyDigit) return DecimalRead::Malformed;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == exponentStart) return DecimalRead::Malformed;
    }
    if (i != text.size() || mantissaStart > i) return DecimalRead::Malformed;
    const double value = readDouble(std::string(text));
    if (std::isinf(value)) return DecimalRead::TooBig;
    if (value == 0.0 && nonzero) return DecimalRead::TooSmall;
    out = value;
    return DecimalRead::Ok;
}

}  // namespace sparkwell
