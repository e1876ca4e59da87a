#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace sparkwell {

// The dynamically typed value of the host's script world: what InitializeEngine and the
// properties receive, and what a "number" setting keeps. A number setting stores exactly the
// kind its caller gave (a whole number, a floating-point number, numeric text) and takes part
// in arithmetic by the dynamic rules below; every other setting is converted on the way in.
//
// Conversions:
//  - toInt16 / toInt32: nearest, ties to even; Failure("Overflow") outside the type's range.
//  - toSingle: nearest 32-bit float; Failure("Overflow") beyond its range.
//  - toDouble: the numeric value; text that holds no number is Failure("Type mismatch").
//  - Null fails every conversion with "Invalid use of Null"; Empty is 0 or empty text.
//  - Booleans are -1 (true) and 0 (false) in arithmetic.
// Text that holds a number is parsed once, when the value is made, with the decimal separator
// in effect on the thread at that moment (DecimalSeparatorScope), so reading a numeric text setting in the
// render loop costs no parsing.
class Value {
public:
    enum class Kind : std::uint8_t { Empty, Null, Boolean, Int16, Int32, Single, Double, Text };

    Value() = default;  // Empty
    Value(const char* text);         // NOLINT(google-explicit-constructor): a host literal
    Value(std::string text);         // NOLINT(google-explicit-constructor)

    static Value empty() { return Value(); }
    static Value null();
    static Value boolean(bool b);
    static Value int16(std::int16_t v);
    static Value int32(std::int32_t v);
    static Value single(float v);
    static Value dbl(double v);
    static Value text(std::string t);

    Kind kind() const { return kind_; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isInteger() const { return kind_ == Kind::Int16 || kind_ == Kind::Int32 || kind_ == Kind::Boolean; }

    // The numeric test of the host language: numbers, booleans, Empty and numeric text pass;
    // Null and other text do not.
    bool isNumeric() const { return kind_ != Kind::Null && (kind_ != Kind::Text || numericText_); }

    double toDouble() const {
        if (kind_ != Kind::Text && kind_ != Kind::Null) return number_;
        return toDoubleSlow();
    }
    std::int16_t toInt16() const;
    std::int32_t toInt32() const;
    float toSingle() const;
    bool toBoolean() const;  // nonzero is true

    // The text form: integers in decimal, Single with up to 7 and Double with up to 15
    // significant digits, the locale's decimal separator, "True"/"False", "" for Empty.
    std::string toText() const;
    // The stored text of a Text value, empty otherwise.
    const std::string& textValue() const { return text_; }

    // Dynamic arithmetic: whole numbers widen (16 -> 32 bits -> Double) instead of
    // overflowing, a floating-point operand makes the result floating point, numeric text
    // counts as a Double, Empty as 0. Text that holds no number fails with "Type mismatch".
    friend Value operator+(const Value& a, const Value& b);
    friend Value operator-(const Value& a, const Value& b);
    friend Value operator*(const Value& a, const Value& b);
    friend Value operator/(const Value& a, const Value& b);  // always floating point

    // Exact equality of kind and content (for tests and change detection, not arithmetic).
    bool sameAs(const Value& other) const;

private:
    double toDoubleSlow() const;

    Kind kind_ = Kind::Empty;
    bool numericText_ = false;
    double number_ = 0.0;  // the value of every numeric kind, and of numeric text
    std::string text_;
};

// Numeric comparison (-1, 0, 1) of two values, text converted as in arithmetic.
int compareNumeric(const Value& a, const Value& b);

// The nearest whole number to v, ties to even, as an integer, for |v| < 2^52 (the caller has
// checked). Done in the integer domain so that a conversion to a small integer type needs no
// second round trip through double.
inline std::int64_t roundHalfEvenWhole(double v) {
    const auto whole = static_cast<std::int64_t>(v);         // toward zero
    const double fraction = v - static_cast<double>(whole);  // exact for |v| < 2^52
    const bool odd = (whole & 1) != 0;
    const bool up = (fraction > 0.5) | ((fraction == 0.5) & odd);
    const bool down = (fraction < -0.5) | ((fraction == -0.5) & odd);
    return whole + static_cast<std::int64_t>(up) - static_cast<std::int64_t>(down);
}

// The nearest whole number, ties to even, for any finite v (NaN and infinities come back as
// they are). Exact, independent of the floating-point environment, and cheap enough for the
// render loop, which converts every particle's position at every transfer.
inline double roundHalfEven(double v) {
    if (!(std::fabs(v) < 0x1p52)) return v;  // whole already, or not finite
    return static_cast<double>(roundHalfEvenWhole(v));
}

[[noreturn]] void throwOverflow();

// Nearest conversions of a double, ties to even, failing with "Overflow" out of range or NaN.
// Anything at 2^52 or beyond (and NaN, and the infinities) is out of range of both.
inline std::int16_t nearestInt16(double v) {
    if (!(std::fabs(v) < 0x1p52)) throwOverflow();
    const std::int64_t r = roundHalfEvenWhole(v);
    if (r < -32768 || r > 32767) throwOverflow();
    return static_cast<std::int16_t>(r);
}
inline std::int32_t nearestInt32(double v) {
    if (!(std::fabs(v) < 0x1p52)) throwOverflow();
    const std::int64_t r = roundHalfEvenWhole(v);
    if (r < -2147483648LL || r > 2147483647LL) throwOverflow();
    return static_cast<std::int32_t>(r);
}
float toSingleChecked(double v);

// 16-bit arithmetic that fails with "Overflow" instead of wrapping.
std::int16_t add16(std::int32_t a, std::int32_t b);
std::int16_t sub16(std::int32_t a, std::int32_t b);
std::int16_t mul16(std::int32_t a, std::int32_t b);

// The numeric test and parse of text (trimmed blanks, sign, digits, the decimal separator,
// an exponent, &H hex and &O octal). Returns false for text that holds no number.
bool parseNumericText(const std::string& text, double& out);

// The decimal separator used to parse and print numbers, per thread; '.' unless an engine
// context hands over the separator its platform's locale shows.
void setDecimalSeparator(char separator);
char decimalSeparator();

// Puts a separator in effect on this thread for the scope's life, then restores the one before.
class DecimalSeparatorScope {
public:
    explicit DecimalSeparatorScope(char separator) : previous_(decimalSeparator()) { setDecimalSeparator(separator); }
    ~DecimalSeparatorScope() { setDecimalSeparator(previous_); }
    DecimalSeparatorScope(const DecimalSeparatorScope&) = delete;
    DecimalSeparatorScope& operator=(const DecimalSeparatorScope&) = delete;

private:
    char previous_;
};

// Text forms of plain numbers, as Value::toText prints them.
std::string doubleText(double v);
std::string singleText(float v);

}  // namespace sparkwell
