/*
 * Unit tests for the dynamic Value type and its numeric helpers: ties-to-even rounding to 16- and
 * 32-bit integers, checked conversion to float, recognition of numeric text including &H and &O
 * forms, the printed form of each kind, boolean conversion, mixed-kind arithmetic with widening,
 * and comparison and identity. failureOf turns a thrown Failure into its description, so a test
 * can compare it with kOverflow, kTypeMismatch, kInvalidUseOfNull or a literal message. The
 * decimal separator is per-thread state that is read when text becomes a Value and when numbers
 * are printed. SeparatorScope changes it for one test, and describe builds the kind-and-text
 * labels used in trace messages.
 */
#include "base/value.h"

#include "base/failure.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace sparkwell {
namespace {

// NaN and the infinities below are inputs that every checked conversion must reject with kOverflow
// rather than convert.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The description of the Failure that `f` throws, or a marker when it throws none.
template <class F>
std::string failureOf(F&& f) {
    // Only Failure is caught, so any other exception leaves the helper and gtest reports it as an
    // error in the calling test.
    try {
        f();
    } catch (const Failure& e) {
        return e.what();
    }
    // The marker can never equal a real failure description, so an expected failure that does not
    // happen shows up as a mismatch.
    return "<no failure>";
}

// Sets the thread's separator for one test and restores the default even when the test fails.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) { setDecimalSeparator(separator); }
    // The destructor restores '.' rather than the previous separator, so nested scopes would leave
    // '.' in effect once the inner one ends.
    ~SeparatorScope() { setDecimalSeparator('.'); }
};

const char* kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::Empty: return "Empty";
    case Value::Kind::Null: return "Null";
    case Value::Kind::Boolean: return "Boolean";
    case Value::Kind::Int16: return "Int16";
    case Value::Kind::Int32: return "Int32";
    case Value::Kind::Single: return "Single";
    case Value::Kind::Double: return "Double";
    case Value::Kind::Text: return "Text";
    }
    // Reached only for a Kind value outside the enumerators, because each named kind returns
    // inside the switch.
    return "?";
}

std::string describe(const Value& v) {
    // Null is handled first because toText on Null throws kInvalidUseOfNull, and a trace label
    // must never throw.
    if (v.isNull()) return "Null";
    return std::string(kindName(v.kind())) + "(" + v.toText() + ")";
}

// --- rounding to whole numbers ---------------------------------------------------------------

TEST(NearestInteger, RoundsTiesToEvenAndChecksTheRange) {
    struct Case {
        double in;
        std::int32_t expected;
    };
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // 0.49999999999999994 must give 0; adding 0.5 and flooring would give 1, because that sum
    // rounds to 1.0 in double. At the range edges -32768.5 ties to the even -32768 and is
    // accepted, and 32766.5 ties down to 32766.
    const Case int16Cases[] = {
        {0.5, 0},          {1.5, 2},          {2.5, 2},         {3.5, 4},
        {-0.5, 0},         {-1.5, -2},        {-2.5, -2},       {-3.5, -4},
        {2.4999999, 2},    {2.5000001, 3},    {-2.5000001, -3}, {0.49999999999999994, 0},
        {32767.4, 32767},  {32766.5, 32766},  {-32767.5, -32768}, {-32768.5, -32768},
        {-32768.4, -32768}, {-0.0, 0},
    };
    for (const Case& c : int16Cases) {
        SCOPED_TRACE(testing::Message() << "nearestInt16(" << c.in << ")");
        EXPECT_EQ(nearestInt16(c.in), c.expected);
    }
    // 32767.5 gives 32768 here, so the 32-bit version is not held to the 16-bit range. Both
    // -2147483648.5 and -2147483647.5 tie to the even -2147483648, which is still in range.
    const Case int32Cases[] = {
        {2.5, 2},
        {-2.5, -2},
        {32767.5, 32768},
        {2147483647.4, 2147483647},
        {2147483646.5, 2147483646},
        {-2147483648.5, std::numeric_limits<std::int32_t>::min()},
        {-2147483647.5, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : int32Cases) {
        SCOPED_TRACE(testing::Message() << "nearestInt32(" << c.in << ")");
        EXPECT_EQ(nearestInt32(c.in), c.expected);
    }
}

TEST(NearestInteger, OverflowsOutOfRangeAndForNonNumbers) {
    // Overflow is judged after rounding: 32767.5 ties up to 32768 and fails even though 32767.4
    // passes, and -32768.6 rounds to -32769. Huge magnitudes, NaN and the infinities fail in the
    // same way.
    const double int16Overflows[] = {32767.5, 32768.0, -32768.6, -32769.0, 0x1p52, -0x1p52, 0x1p63, 1e300, kNaN, kInf, -kInf};
    for (double v : int16Overflows) {
        SCOPED_TRACE(testing::Message() << "nearestInt16(" << v << ")");
        EXPECT_EQ(failureOf([&] { nearestInt16(v); }), kOverflow);
    }
    // 0x1p52 - 0.5 is exactly representable and ties to the even 2^52, which is far outside the
    // 32-bit range.
    const double int32Overflows[] = {2147483647.5, 2147483648.0, -2147483648.6, -2147483649.0, 0x1p52 - 0.5, -0x1p52, -0x1p63, 1e19, kNaN, kInf};
    for (double v : int32Overflows) {
        SCOPED_TRACE(testing::Message() << "nearestInt32(" << v << ")");
        EXPECT_EQ(failureOf([&] { nearestInt32(v); }), kOverflow);
    }
}

TEST(NearestInteger, SingleOverflowsOnlyWhereTheFloatWouldBeInfinite) {
    // Just below the halfway point to 2^128 still rounds down to FLT_MAX.
    const double edge = 0x1.ffffffp127;
    EXPECT_EQ(toSingleChecked(std::nextafter(edge, 0.0)), FLT_MAX);
    EXPECT_EQ(toSingleChecked(-static_cast<double>(FLT_MAX)), -FLT_MAX);
    // A value too small for a float becomes 0 without failing, so only the large end can overflow.
    EXPECT_EQ(toSingleChecked(1e-50), 0.0f);
    EXPECT_EQ(toSingleChecked(0.1), 0.1f);
    // edge lies exactly halfway between FLT_MAX and 2^128. The tie goes to the even neighbour,
    // which is 2^128, so the float would be infinite and the conversion must fail.
    for (double v : {edge, -edge, 1e39, kInf, -kInf, kNaN}) {
        SCOPED_TRACE(testing::Message() << "toSingleChecked(" << v << ")");
        EXPECT_EQ(failureOf([&] { toSingleChecked(v); }), kOverflow);
    }
}

TEST(NearestInteger, ValuesConvertThroughTheirNumber) {
    // Text is parsed to a number and then rounded with the same ties-to-even rule: "2.5" gives 2
    // and " 3.5 " gives 4. True counts as -1, Empty counts as 0, and "&HFFFF" reads as -1, so it
    // fits in 16 bits.
    EXPECT_EQ(Value("2.5").toInt16(), 2);
    EXPECT_EQ(Value(" 3.5 ").toInt32(), 4);
    EXPECT_EQ(Value::boolean(true).toInt16(), -1);
    EXPECT_EQ(Value().toInt32(), 0);
    EXPECT_EQ(Value::dbl(40000).toInt32(), 40000);
    EXPECT_EQ(Value::single(0.1f).toSingle(), 0.1f);
    EXPECT_EQ(Value("&HFFFF").toInt16(), -1);
    // 40000 fits the 32-bit range but not the 16-bit one. Text that is not numeric gives
    // kTypeMismatch, and Null gives kInvalidUseOfNull.
    EXPECT_EQ(failureOf([] { Value::dbl(40000).toInt16(); }), kOverflow);
    EXPECT_EQ(failureOf([] { Value::dbl(1e39).toSingle(); }), kOverflow);
    EXPECT_EQ(failureOf([] { Value("abc").toInt16(); }), kTypeMismatch);
    EXPECT_EQ(failureOf([] { Value::null().toInt32(); }), kInvalidUseOfNull);
    EXPECT_EQ(failureOf([] { Value::null().toSingle(); }), kInvalidUseOfNull);
}

// --- numeric text -------------------------------------------------------------------------

struct TextCase {
    const char* text;
    bool numeric;
    // Ignored for non-numeric cases, which get 0 as a placeholder.
    double value;  // when numeric
};

void expectParses(const TextCase& c) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\" with separator '" << decimalSeparator() << "'");
    // out starts at a value no case expects, so a parser that reports success without writing out
    // is caught by the comparison below.
    double out = 12345.0;
    EXPECT_EQ(parseNumericText(c.text, out), c.numeric);
    const Value v(c.text);
    EXPECT_EQ(v.isNumeric(), c.numeric);
    if (c.numeric) {
        EXPECT_EQ(out, c.value);
        EXPECT_EQ(v.toDouble(), c.value);
    } else {
        EXPECT_EQ(failureOf([&] { v.toDouble(); }), kTypeMismatch);
    }
}

TEST(NumericText, RecognisesNumbersAndRejectsEverythingElse) {
    // Spaces and tabs are allowed around the number but not inside it ("- 5", "1 2"), and D works
    // as an exponent marker like E. A result too small to represent becomes 0, while "1e999" is
    // rejected. As the cases show, &H and &O values up to FFFF are read as signed 16-bit patterns
    // (&H8000 gives -32768), values up to FFFFFFFF as signed 32-bit (&H80000000 gives
    // -2147483648), and wider values are rejected. Spellings that strtod accepts, such as inf, nan
    // and 0x1A, are rejected here.
    const TextCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"007", true, 7},
        {" 42 ", true, 42},
        {"\t-3.5\t", true, -3.5},
        {"+7", true, 7},
        {"5.", true, 5},
        {".5", true, 0.5},
        {"-.5", true, -0.5},
        {"1e3", true, 1000},
        {"1E+3", true, 1000},
        {"2.5e-2", true, 0.025},
        {"5.e1", true, 50},
        {"1D2", true, 100},
        {"1d-2", true, 0.01},
        {"1e308", true, 1e308},
        {"1e-400", true, 0},  // too small is zero, not an error
        {"123456789012345678901234567890", true, 1.2345678901234568e29},
        {"&HFF", true, 255},
        {"&hff", true, 255},
        {"  &H10 ", true, 16},
        {"&H7FFF", true, 32767},
        {"&H8000", true, -32768},
        {"&HFFFF", true, -1},
        {"&H10000", true, 65536},
        {"&H7FFFFFFF", true, 2147483647},
        {"&H80000000", true, -2147483648.0},
        {"&HFFFFFFFF", true, -1},
        {"&O17", true, 15},
        {"&o177777", true, -1},
        {"&O37777777777", true, -1},

        {"", false, 0},
        {"   ", false, 0},
        {"\t", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"-.", false, 0},
        {"e5", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"1e5.5", false, 0},
        {"1.2.3", false, 0},
        {"1,000", false, 0},
        {"1,5", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"- 5", false, 0},
        {"1 2", false, 0},
        {"+-1", false, 0},
        {"0x1A", false, 0},
        {"&", false, 0},
        {"&H", false, 0},
        {"&HG", false, 0},
        {"&H1FFFFFFFF", false, 0},
        {"&O8", false, 0},
        {"&X10", false, 0},
        {"inf", false, 0},
        {"Infinity", false, 0},
        {"nan", false, 0},
        {"NaN", false, 0},
        {"1e999", false, 0},
        {"-1e999", false, 0},
        {"True", false, 0},
    };
    for (const TextCase& c : cases) expectParses(c);
}

TEST(NumericText, FollowsTheThreadsDecimalSeparator) {
    SeparatorScope comma(',');
    // With ',' in effect the point is no longer a separator, so "1.5" fails and "1,000" means 1,
    // not a thousand. Hex text is unaffected.
    const TextCase cases[] = {
        {"1,5", true, 1.5},
        {",5", true, 0.5},
        {"5,", true, 5},
        {"-2,5e1", true, -25},
        {"1,000", true, 1},
        {"&HFF", true, 255},
        {"1.5", false, 0},
        {"1,2,3", false, 0},
        {",", false, 0},
    };
    for (const TextCase& c : cases) expectParses(c);
}

TEST(NumericText, IsParsedWithTheSeparatorInEffectWhenTheValueIsMade) {
    Value madeWithComma;
    {
        SeparatorScope comma(',');
        // The text is interpreted when the Value is built, so the value stays numeric after the
        // scope has put '.' back.
        madeWithComma = Value("1,5");
    }
    EXPECT_EQ(madeWithComma.toDouble(), 1.5);
    const Value madeWithPoint("1,5");
    EXPECT_FALSE(madeWithPoint.isNumeric());
    // Two Text values with the same characters are not the same when they were made under
    // different separators.
    EXPECT_FALSE(madeWithComma.sameAs(madeWithPoint));
}

TEST(NumericText, SeparatorBelongsToOneThread) {
    SeparatorScope comma(',');
    char seenElsewhere = 0;
    // A new thread sees the default '.', while this thread keeps ','.
    std::thread([&] { seenElsewhere = decimalSeparator(); }).join();
    EXPECT_EQ(seenElsewhere, '.');
    EXPECT_EQ(decimalSeparator(), ',');
}

TEST(NumericText, NumericTestByKind) {
    // Empty counts as numeric and reads as 0, true reads as -1, and Null is the only kind shown as
    // not numeric.
    EXPECT_TRUE(Value().isNumeric());
    EXPECT_FALSE(Value::null().isNumeric());
    EXPECT_TRUE(Value::boolean(false).isNumeric());
    EXPECT_TRUE(Value::int16(1).isNumeric());
    EXPECT_TRUE(Value::int32(1).isNumeric());
    EXPECT_TRUE(Value::single(1).isNumeric());
    EXPECT_TRUE(Value::dbl(1).isNumeric());
    EXPECT_EQ(Value().toDouble(), 0.0);
    EXPECT_EQ(Value::boolean(true).toDouble(), -1.0);
    EXPECT_EQ(Value::boolean(false).toDouble(), 0.0);
    EXPECT_EQ(failureOf([] { Value::null().toDouble(); }), kInvalidUseOfNull);
}

TEST(NumericText, TextConstructorsKeepTheTextAsGiven) {
    const Value fromLiteral(" 1.50 ");
    const Value fromString(std::string("abc"));
    const Value fromFactory = Value::text("7");
    for (const Value* v : {&fromLiteral, &fromString, &fromFactory}) EXPECT_EQ(v->kind(), Value::Kind::Text);
    // The text is kept verbatim, spaces and trailing zero included, even though it also parses as
    // a number. textValue is empty for a kind that is not Text.
    EXPECT_EQ(fromLiteral.textValue(), " 1.50 ");
    EXPECT_EQ(fromLiteral.toText(), " 1.50 ");
    EXPECT_EQ(fromString.textValue(), "abc");
    EXPECT_EQ(fromFactory.toDouble(), 7.0);
    EXPECT_EQ(Value::int16(3).textValue(), "");
}

// --- text forms -----------------------------------------------------------------------------

TEST(TextForm, DoubleHasFifteenSignificantDigits) {
    struct Case {
        double in;
        const char* expected;
    };
    // Numbers are rounded to 15 significant digits and trailing zeros are dropped, so 0.1 + 0.2
    // prints 0.3 and 1/3 prints fifteen threes. Exponent form starts at 1E+15 and below 0.00001,
    // with a signed exponent of at least two digits, and -0 prints as 0. The notation is chosen
    // after rounding: 999999999999999.9 becomes sixteen digits, 1E+15, and 9.9999999999999995e-6
    // rounds up to the fixed 0.00001.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.0, "-1"},
        {100.0, "100"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1234.5678, "-1234.5678"},
        {99999999999999.9, "99999999999999.9"},
        {123456789012345.0, "123456789012345"},
        {1e14, "100000000000000"},
        {999999999999999.9, "1E+15"},  // rounds up into the next decade
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {-2.25e20, "-2.25E+20"},
        {1e100, "1E+100"},
        {1.7976931348623157e308, "1.79769313486232E+308"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {-0.00001, "-0.00001"},
        {9.9999999999999995e-6, "0.00001"},  // rounds up out of scientific notation
        {0.000001, "1E-06"},
        {1.5e-7, "1.5E-07"},
        {5e-324, "4.94065645841247E-324"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "doubleText(" << c.in << ")");
        EXPECT_EQ(doubleText(c.in), c.expected);
        EXPECT_EQ(Value::dbl(c.in).toText(), c.expected);
    }
}

TEST(TextForm, SingleHasSevenSignificantDigitsOfTheFloat) {
    struct Case {
        float in;
        const char* expected;
    };
    // The same rules apply with 7 digits, so exponent form starts at 1E+07: 1234567 stays fixed
    // but 12345678 prints 1.234568E+07. 16777217.0f is stored as 16777216, the nearest float,
    // which prints 1.677722E+07.
    const Case cases[] = {
        {0.1f, "0.1"},
        {-0.0f, "0"},
        {2.5f, "2.5"},
        {1.0f / 3.0f, "0.3333333"},
        {1234567.0f, "1234567"},
        {16777217.0f, "1.677722E+07"},
        {12345678.0f, "1.234568E+07"},
        {FLT_MAX, "3.402823E+38"},
        {0.00001f, "0.00001"},
        {1e-6f, "1E-06"},
        {-1.5e-7f, "-1.5E-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "singleText(" << c.in << ")");
        EXPECT_EQ(singleText(c.in), c.expected);
        EXPECT_EQ(Value::single(c.in).toText(), c.expected);
    }
}

TEST(TextForm, OtherKinds) {
    struct Case {
        Value in;
        const char* expected;
    };
    // Empty prints as an empty string, Booleans print as True and False, and integers print
    // plainly at both ends of their ranges.
    const Case cases[] = {
        {Value(), ""},
        {Value::boolean(true), "True"},
        {Value::boolean(false), "False"},
        {Value::int16(-32768), "-32768"},
        {Value::int16(0), "0"},
        {Value::int32(2147483647), "2147483647"},
        {Value::int32(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {Value("x y"), "x y"},
        {Value(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.in.toText(), c.expected);
    }
    EXPECT_EQ(failureOf([] { Value::null().toText(); }), kInvalidUseOfNull);
}

TEST(TextForm, UsesTheThreadsDecimalSeparator) {
    SeparatorScope comma(',');
    // The separator appears only in the fraction, including in exponent form, and integers never
    // contain one.
    EXPECT_EQ(doubleText(0.5), "0,5");
    EXPECT_EQ(doubleText(-1234.5678), "-1234,5678");
    EXPECT_EQ(doubleText(-2.25e20), "-2,25E+20");
    EXPECT_EQ(doubleText(1.5e-7), "1,5E-07");
    EXPECT_EQ(singleText(0.1f), "0,1");
    EXPECT_EQ(Value::int32(1000).toText(), "1000");
    // What is printed reads back as the same number.
    EXPECT_EQ(Value(doubleText(1.0 / 3.0)).toDouble(), 0.333333333333333);
}

// --- booleans -------------------------------------------------------------------------------

TEST(BooleanConversion, NonzeroIsTrueAndTheWordsAreAccepted) {
    struct Case {
        Value in;
        bool expected;
    };
    // Any nonzero number is true. Text is accepted when it is True or False in any letter case and
    // with spaces around it, or when it is numeric; "0.0e5" reads as 0 and is therefore false.
    // Other text, including an empty string, gives a type mismatch.
    const Case cases[] = {
        {Value(), false},
        {Value::boolean(true), true},
        {Value::boolean(false), false},
        {Value::int16(0), false},
        {Value::int32(-5), true},
        {Value::dbl(0.1), true},
        {Value::single(0.0f), false},
        {Value("True"), true},
        {Value("false"), false},
        {Value("TRUE"), true},
        {Value(" False "), false},
        {Value("0"), false},
        {Value("-1"), true},
        {Value("0.0e5"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.in));
        EXPECT_EQ(c.in.toBoolean(), c.expected);
    }
    EXPECT_EQ(failureOf([] { Value("yes").toBoolean(); }), kTypeMismatch);
    EXPECT_EQ(failureOf([] { Value("").toBoolean(); }), kTypeMismatch);
    EXPECT_EQ(failureOf([] { Value::null().toBoolean(); }), kInvalidUseOfNull);
}

// --- dynamic arithmetic ---------------------------------------------------------------------

Value apply(const Value& a, char op, const Value& b) {
    // Any operator other than '+', '-' or '*' divides, so '/' falls to the default.
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
    }
}

TEST(Arithmetic, ResultKindsAndWidening) {
    constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
    struct Case {
        Value a;
        char op;
        Value b;
        Value expected;
    };
    // The result takes the wider operand kind and widens again if the exact result does not fit.
    // For example, 32767 + 1 = 32768 leaves Int16 and becomes Int32, and the 32-bit maximum + 1
    // becomes Double 2147483648. kMin32 * kMin32 is 2^62, which a double holds exactly. True is
    // -1, so true + 1 is Int16(0) and true * true is 1. 3e38f * 10 does not overflow because
    // Single beside Single widens to a Double result here.
    const Case cases[] = {
        // Whole numbers stay whole and widen instead of overflowing.
        {Value::int16(2), '+', Value::int16(3), Value::int16(5)},
        {Value::int16(32767), '+', Value::int16(1), Value::int32(32768)},
        {Value::int16(-32768), '-', Value::int16(1), Value::int32(-32769)},
        {Value::int16(200), '*', Value::int16(200), Value::int32(40000)},
        {Value::int16(-32768), '*', Value::int16(-1), Value::int32(32768)},
        {Value::int32(2), '+', Value::int16(3), Value::int32(5)},
        {Value::int32(kMax32), '+', Value::int32(1), Value::dbl(2147483648.0)},
        {Value::int32(kMin32), '-', Value::int16(1), Value::dbl(-2147483649.0)},
        {Value::int32(65536), '*', Value::int32(65536), Value::dbl(4294967296.0)},
        {Value::int32(kMin32), '*', Value::int32(kMin32), Value::dbl(4611686018427387904.0)},
        // Booleans and Empty count as 16-bit whole numbers.
        {Value::boolean(true), '+', Value::int16(1), Value::int16(0)},
        {Value::boolean(true), '*', Value::boolean(true), Value::int16(1)},
        {Value(), '+', Value(), Value::int16(0)},
        {Value(), '-', Value::int32(5), Value::int32(-5)},
        // Single stays Single beside 16-bit operands, and widens beside 32-bit or Double ones.
        {Value::single(1.5f), '+', Value::int16(1), Value::single(2.5f)},
        {Value::single(0.1f), '+', Value::single(0.2f), Value::single(0.1f + 0.2f)},
        {Value::boolean(true), '*', Value::single(0.5f), Value::single(-0.5f)},
        {Value::single(1.5f), '+', Value::int32(1), Value::dbl(2.5)},
        {Value::single(1.5f), '+', Value::dbl(1), Value::dbl(2.5)},
        {Value::single(3e38f), '*', Value::single(10), Value::dbl(static_cast<double>(3e38f) * 10.0)},
        {Value::dbl(1.5), '*', Value::int16(2), Value::dbl(3)},
        {Value::dbl(0.1), '+', Value::int32(1), Value::dbl(1.1)},
        // Numeric text counts as Double, and '+' adds rather than joins.
        {Value("2.5"), '+', Value::int16(1), Value::dbl(3.5)},
        {Value("1"), '+', Value("2"), Value::dbl(3)},
        {Value::single(0.5f), '-', Value(" &H10 "), Value::dbl(-15.5)},
        {Value("3"), '*', Value::boolean(true), Value::dbl(-3)},
        // Division is always floating point.
        {Value::int16(7), '/', Value::int16(2), Value::dbl(3.5)},
        {Value::int16(4), '/', Value::int16(2), Value::dbl(2)},
        {Value::single(1), '/', Value::single(4), Value::dbl(0.25)},
        {Value("9"), '/', Value::int32(-3), Value::dbl(-3)},
    };
    for (const Case& c : cases) {
        const Value got = apply(c.a, c.op, c.b);
        // sameAs is used instead of a value comparison, so the result kind must match as well as
        // the number.
        EXPECT_TRUE(got.sameAs(c.expected)) << describe(c.a) << ' ' << c.op << ' ' << describe(c.b) << " gave "
                                            << describe(got) << ", expected " << describe(c.expected);
    }
}

TEST(Arithmetic, Failures) {
    struct Case {
        Value a;
        char op;
        Value b;
        const char* failure;
    };
    // A zero divisor gives the literal "Division by zero", whether it is a number, Empty or the
    // text "0". 0 / 0 is reported as an overflow instead. Double results that would become
    // infinite also fail with kOverflow.
    const Case cases[] = {
        {Value("abc"), '+', Value::int16(1), kTypeMismatch},
        {Value::int16(1), '-', Value(""), kTypeMismatch},
        {Value::dbl(1), '*', Value("True"), kTypeMismatch},
        {Value("x"), '/', Value::int16(1), kTypeMismatch},
        {Value::null(), '+', Value::int16(1), kInvalidUseOfNull},
        {Value::int16(1), '*', Value::null(), kInvalidUseOfNull},
        {Value::null(), '/', Value::int16(1), kInvalidUseOfNull},
        {Value::int16(1), '/', Value::int16(0), "Division by zero"},
        {Value::dbl(-2.5), '/', Value(), "Division by zero"},
        {Value::int16(1), '/', Value("0"), "Division by zero"},
        {Value::int16(0), '/', Value::int16(0), kOverflow},
        {Value::dbl(1e308), '*', Value::dbl(10), kOverflow},
        {Value::dbl(-1e308), '-', Value::dbl(1e308), kOverflow},
        {Value::dbl(1e308), '/', Value::dbl(1e-10), kOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << describe(c.a) << ' ' << c.op << ' ' << describe(c.b));
        EXPECT_EQ(failureOf([&] { apply(c.a, c.op, c.b); }), c.failure);
    }
}

TEST(Arithmetic, SixteenBitHelpersOverflowInsteadOfWrapping) {
    struct Case {
        char op;
        std::int32_t a, b;
        std::int32_t expected;  // ignored when it overflows
        bool overflows;
    };
    // The helpers take 32-bit operands and check the exact result against the 16-bit range. For
    // example, 181 * 181 = 32761 fits, while 182 * 182 = 33124 does not. 65536 * 65536 wraps to 0
    // in 32 bits, so overflow must be detected on the true product, not on the wrapped one.
    const Case cases[] = {
        {'+', 32766, 1, 32767, false},
        {'+', 32767, 1, 0, true},
        {'+', -32768, -1, 0, true},
        {'+', 70000, -40000, 30000, false},  // the operands themselves may be wide
        {'+', 2147483647, 1, 0, true},       // no 32-bit wrap back into range
        {'-', -32767, 1, -32768, false},
        {'-', -32768, 1, 0, true},
        {'-', 0, -32768, 0, true},
        {'-', -2147483647 - 1, 2147483647, 0, true},
        {'*', 181, 181, 32761, false},
        {'*', 182, 182, 0, true},
        {'*', -32768, 1, -32768, false},
        {'*', -1, -32768, 0, true},
        {'*', 65536, 65536, 0, true},  // wraps to 0 in 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ' ' << c.op << ' ' << c.b);
        // The lambda picks add16, sub16 or mul16 by operator, so one table covers all three
        // helpers.
        auto run = [&] { return c.op == '+' ? add16(c.a, c.b) : c.op == '-' ? sub16(c.a, c.b) : mul16(c.a, c.b); };
        if (c.overflows)
            EXPECT_EQ(failureOf(run), kOverflow);
        else
            EXPECT_EQ(run(), c.expected);
    }
}

// --- comparison and identity ----------------------------------------------------------------

TEST(Comparison, ComparesNumbersAcrossKinds) {
    struct Case {
        Value a, b;
        int expected;
    };
    // compareNumeric returns -1, 0 or 1, and swapping the operands must negate the result. Text is
    // compared by its parsed value, true (-1) is less than Empty (0), and " &HFFFF " equals
    // Int16(-1).
    const Case cases[] = {
        {Value::int16(1), Value::dbl(1.5), -1},
        {Value("2"), Value::int32(2), 0},
        {Value::boolean(true), Value(), -1},
        {Value::dbl(3), Value::single(2.5f), 1},
        {Value(" &HFFFF "), Value::int16(-1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.a) + " vs " + describe(c.b));
        EXPECT_EQ(compareNumeric(c.a, c.b), c.expected);
        EXPECT_EQ(compareNumeric(c.b, c.a), -c.expected);
    }
    EXPECT_EQ(failureOf([] { compareNumeric(Value::null(), Value::int16(1)); }), kInvalidUseOfNull);
    EXPECT_EQ(failureOf([] { compareNumeric(Value::int16(1), Value("one")); }), kTypeMismatch);
}

TEST(Identity, SameAsNeedsTheSameKindAndContent) {
    // Empty and Null differ from each other and from zero, and equal numbers of different kinds
    // differ too. Text is compared as characters, so "1" and "1.0" differ. A NaN Double is
    // expected to be the same as another NaN Double.
    EXPECT_TRUE(Value().sameAs(Value()));
    EXPECT_TRUE(Value::null().sameAs(Value::null()));
    EXPECT_FALSE(Value().sameAs(Value::null()));
    EXPECT_FALSE(Value().sameAs(Value::int16(0)));
    EXPECT_FALSE(Value::int16(1).sameAs(Value::int32(1)));
    EXPECT_FALSE(Value::single(0.5f).sameAs(Value::dbl(0.5)));
    EXPECT_TRUE(Value::int32(7).sameAs(Value::int32(7)));
    EXPECT_FALSE(Value::int32(7).sameAs(Value::int32(8)));
    EXPECT_FALSE(Value::boolean(true).sameAs(Value::boolean(false)));
    EXPECT_TRUE(Value("a").sameAs(Value("a")));
    EXPECT_FALSE(Value("1").sameAs(Value("1.0")));
    EXPECT_FALSE(Value("1").sameAs(Value::dbl(1)));
    // A NaN setting that is set again is unchanged.
    EXPECT_TRUE(Value::dbl(kNaN).sameAs(Value::dbl(kNaN)));
}

}  // namespace
}  // namespace sparkwell
