#include "base/value.h"

#include "base/failure.h"
#include "base/names.h"
#include "base/number_text.h"

#include <cstring>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string_view>

namespace sparkwell {

namespace {

thread_local char tDecimalSeparator = '.';

constexpr const char* kDivisionByZero = "Division by zero";

// The smallest magnitude that a float conversion rounds to infinity: halfway between FLT_MAX
// and 2^128 (the tie goes up, since FLT_MAX has an odd mantissa).
constexpr double kFloatOverflowEdge = 0x1.ffffffp127;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "&H" and "&O" numbers. Like the language's literals, a value that fits in 16 bits is a
// 16-bit pattern and one that fits in 32 bits a 32-bit pattern, so "&HFFFF" is -1.
bool parseRadixText(std::string_view s, double& out) {
    if (s.size() < 3 || s[0] != '&') return false;
    unsigned radix = 0;
    if (asciiLower(s[1]) == 'h') radix = 16;
    else if (asciiLower(s[1]) == 'o') radix = 8;
    else return false;
    std::uint64_t value = 0;
    for (char c : s.substr(2)) {
        unsigned digit;
        const char l = asciiLower(c);
        if (isDigit(c)) digit = static_cast<unsigned>(c - '0');
        else if (l >= 'a' && l <= 'f') digit = static_cast<unsigned>(l - 'a' + 10);
        else return false;
        if (digit >= radix) return false;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFu) return false;
    }
    if (value <= 0xFFFFu)
        out = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    else
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

// Decimal text is checked here and then handed to strtod in the "C" locale, so neither the
// process locale nor strtod's own extensions (hex floats, "inf", "nan") can change the answer.
bool parseDecimalText(std::string_view s, double& out) {
    const char separator = tDecimalSeparator;
    std::size_t i = 0;
    std::string normal;
    normal.reserve(s.size() + 4);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') normal += '-';
        ++i;
    }
    const std::size_t wholeStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    const std::string_view whole = s.substr(wholeStart, i - wholeStart);
    std::string_view fraction;
    if (i < s.size() && s[i] == separator) {
        const std::size_t fractionStart = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        fraction = s.substr(fractionStart, i - fractionStart);
    }
    if (whole.empty() && fraction.empty()) return false;
    normal += whole.empty() ? std::string_view("0") : whole;
    normal += '.';
    normal += fraction.empty() ? std::string_view("0") : fraction;
    if (i < s.size()) {
        const char e = asciiLower(s[i]);
        if (e != 'e' && e != 'd') return false;
        ++i;
        normal += 'e';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
        const std::size_t exponentStart = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i == exponentStart) return false;
        normal += s.substr(exponentStart, i - exponentStart);
    }
    if (i != s.size()) return false;

    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = strtod_l(normal.c_str(), nullptr, cLocale);
    // Too big for a double is no number; too small is zero.
    if (std::isinf(value)) return false;
    out = value;
    return true;
}

// The text form shared by Single and Double: `precision` significant digits, fixed notation
// for decimal exponents from -5 up to precision - 1, otherwise mantissa and a signed exponent
// of at least two digits.
std::string numberText(double v, int precision) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0.0) return "0";  // also -0

    // Rounding to the wanted digits first, so that 9.99...e14 becomes 1E+15 with the right exponent.
    DecimalDigits rounded = roundedDigits(v, precision);
    std::string& digits = rounded.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = rounded.exponent;

    const char separator = tDecimalSeparator;
    std::string text;
    if (v < 0) text += '-';
    if (exponent >= -5 && exponent < precision) {
        if (exponent < 0) {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-exponent - 1), '0');
            text += digits;
        } else {
            const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= wholeDigits) {
                text += digits;
                text.append(wholeDigits - digits.size(), '0');
            } else {
                text.append(digits, 0, wholeDigits);
                text += separator;
                text.append(digits, wholeDigits);
            }
        }
    } else {
        text += digits[0];
        if (digits.size() > 1) {
            text += separator;
            text.append(digits, 1);
        }
        text += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    }
    return text;
}

// The arithmetic class of an operand: what it counts as when two values meet.
enum class Rank { Int16, Int32, Single, Double };

Rank rankOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: throw Failure(kInvalidUseOfNull);
    case Value::Kind::Empty:
    case Value::Kind::Boolean:
    case Value::Kind::Int16: return Rank::Int16;
    case Value::Kind::Int32: return Rank::Int32;
    case Value::Kind::Single: return Rank::Single;
    case Value::Kind::Double: return Rank::Double;
    case Value::Kind::Text:
        if (!v.isNumeric()) throw Failure(kTypeMismatch);
        return Rank::Double;
    }
    return Rank::Double;
}

Value checkedDouble(double r) {
    if (!std::isfinite(r)) throw Failure(kOverflow);
    return Value::dbl(r);
}

enum class Op { Add, Sub, Mul };

Value arithmetic(const Value& a, const Value& b, Op op) {
    // Null is checked on both sides before text, so Null wins over a mismatch.
    if (a.isNull() || b.isNull()) throw Failure(kInvalidUseOfNull);
    const Rank ra = rankOf(a);
    const Rank rb = rankOf(b);
    const double x = a.toDouble();
    const double y = b.toDouble();

    if ((ra == Rank::Int16 || ra == Rank::Int32) && (rb == Rank::Int16 || rb == Rank::Int32)) {
        const auto i = static_cast<std::int64_t>(x);
        const auto j = static_cast<std::int64_t>(y);
        const std::int64_t r = op == Op::Add ? i + j : op == Op::Sub ? i - j : i * j;
        if (ra == Rank::Int16 && rb == Rank::Int16 && r >= std::numeric_limits<std::int16_t>::min() &&
            r <= std::numeric_limits<std::int16_t>::max())
            return Value::int16(static_cast<std::int16_t>(r));
        if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
            return Value::int32(static_cast<std::int32_t>(r));
        return Value::dbl(static_cast<double>(r));
    }

    const double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
    const bool singleResult = (ra == Rank::Single || rb == Rank::Single) && ra != Rank::Int32 &&
                              rb != Rank::Int32 && ra != Rank::Double && rb != Rank::Double;
    if (singleResult && std::fabs(r) < kFloatOverflowEdge) return Value::single(static_cast<float>(r));
    return checkedDouble(r);
}

}  // namespace

// --- construction ---------------------------------------------------------------------------

Value::Value(const char* text) : Value(std::string(text ? text : "")) {}

Value::Value(std::string text) : kind_(Kind::Text), text_(std::move(text)) {
    double parsed = 0.0;
    numericText_ = parseNumericText(text_, parsed);
    number_ = numericText_ ? parsed : 0.0;
}

Value Value::null() {
    Value v;
    v.kind_ = Kind::Null;
    return v;
}

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::Boolean;
    v.number_ = b ? -1.0 : 0.0;
    return v;
}

Value Value::int16(std::int16_t i) {
    Value v;
    v.kind_ = Kind::Int16;
    v.number_ = i;
    return v;
}

Value Value::int32(std::int32_t i) {
    Value v;
    v.kind_ = Kind::Int32;
    v.number_ = i;
    return v;
}

Value Value::single(float f) {
    Value v;
    v.kind_ = Kind::Single;
    v.number_ = f;
    return v;
}

Value Value::dbl(double d) {
    Value v;
    v.kind_ = Kind::Double;
    v.number_ = d;
    return v;
}

Value Value::text(std::string t) { return Value(std::move(t)); }

// --- conversions ----------------------------------------------------------------------------

double Value::toDoubleSlow() const {
    if (kind_ == Kind::Null) throw Failure(kInvalidUseOfNull);
    if (kind_ == Kind::Text && !numericText_) throw Failure(kTypeMismatch);
    return number_;
}

std::int16_t Value::toInt16() const { return nearestInt16(toDouble()); }
std::int32_t Value::toInt32() const { return nearestInt32(toDouble()); }
float Value::toSingle() const { return toSingleChecked(toDouble()); }

bool Value::toBoolean() const {
    if (kind_ == Kind::Text && !numericText_) {
        const std::string_view word = trimBlanks(text_);
        if (equalsIgnoringAsciiCase(word, "True")) return true;
        if (equalsIgnoringAsciiCase(word, "False")) return false;
    }
    return toDouble() != 0.0;
}

std::string Value::toText() const {
    switch (kind_) {
    case Kind::Empty: return {};
    case Kind::Null: throw Failure(kInvalidUseOfNull);
    case Kind::Boolean: return number_ != 0.0 ? "True" : "False";
    case Kind::Int16:
    case Kind::Int32: return std::to_string(static_cast<std::int32_t>(number_));
    case Kind::Single: return singleText(static_cast<float>(number_));
    case Kind::Double: return doubleText(number_);
    case Kind::Text: return text_;
    }
    return {};
}

bool Value::sameAs(const Value& other) const {
    if (kind_ != other.kind_) return false;
    // Bit patterns, so that a NaN setting counts as unchanged; for text the parsed number too,
    // since the same text read under another separator is a different number.
    // (memcmp, not std::bit_cast, which the page's library lacks.)
    const bool sameNumber = std::memcmp(&number_, &other.number_, sizeof number_) == 0;
    if (kind_ == Kind::Text) return text_ == other.text_ && numericText_ == other.numericText_ && sameNumber;
    return sameNumber;
}

// --- arithmetic -----------------------------------------------------------------------------

Value operator+(const Value& a, const Value& b) { return arithmetic(a, b, Op::Add); }
Value operator-(const Value& a, const Value& b) { return arithmetic(a, b, Op::Sub); }
Value operator*(const Value& a, const Value& b) { return arithmetic(a, b, Op::Mul); }

Value operator/(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) throw Failure(kInvalidUseOfNull);
    rankOf(a);
    rankOf(b);
    const double x = a.toDouble();
    const double y = b.toDouble();
    // 0/0 has no value at all, which the language reports as an overflow.
    if (y == 0.0) throw Failure(x == 0.0 ? kOverflow : kDivisionByZero);
    return checkedDouble(x / y);
}

int compareNumeric(const Value& a, const Value& b) {
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// --- plain numbers --------------------------------------------------------------------------

void throwOverflow() { throw Failure(kOverflow); }

float toSingleChecked(double v) {
    // Also false for NaN. Testing before converting keeps the conversion defined.
    if (!(std::fabs(v) < kFloatOverflowEdge)) throw Failure(kOverflow);
    return static_cast<float>(v);
}

namespace {
std::int16_t checked16(std::int64_t r) {
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        throw Failure(kOverflow);
    return static_cast<std::int16_t>(r);
}
}  // namespace

std::int16_t add16(std::int32_t a, std::int32_t b) { return checked16(std::int64_t{a} + b); }
std::int16_t sub16(std::int32_t a, std::int32_t b) { return checked16(std::int64_t{a} - b); }
std::int16_t mul16(std::int32_t a, std::int32_t b) { return checked16(std::int64_t{a} * b); }

bool parseNumericText(const std::string& text, double& out) {
    const std::string_view s = trimBlanks(text);
    if (s.empty()) return false;
    if (s.front() == '&') return parseRadixText(s, out);
    return parseDecimalText(s, out);
}

void setDecimalSeparator(char separator) { tDecimalSeparator = separator; }
char decimalSeparator() { return tDecimalSeparator; }

std::string doubleText(double v) { return numberText(v, 15); }
std::string singleText(float v) { return numberText(v, 7); }

}  // namespace sparkwell
