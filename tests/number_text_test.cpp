/*
 * Checks the portable number text functions against the standard library's to_chars and
 * from_chars. shortestText must give the same text as shortest round-trip to_chars for doubles and
 * floats, roundedDigits must give the digits and exponent of scientific to_chars, and readDecimal
 * must give the same bits as from_chars or the matching out-of-range result. hardDoubles supplies
 * the edge values, fixed-seed generators add random bit patterns, and the last tests cover
 * malformed input, reading back, and independence from the locale.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The desktop's library has the floating-point to_chars and from_chars that the page's engine
// lacks: here the portable text is held to exactly what they give.
namespace sparkwell {
namespace {

template <class T>
std::string libraryText(T v) {
    // 64 characters hold any shortest double or float text; the error code is not checked.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string libraryScientific(double v, int precision) {
    char buffer[64];
    // The absolute value is used so the sign never appears; precision counts the digits after the
    // point, so callers pass significant - 1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, precision);
    return std::string(buffer, result.ptr);
}

// Doubles at the edges of shortest printing: powers of two (uneven gaps), the ends of the
// normal and subnormal ranges, the switch between plain and exponent forms, long digit runs.
std::vector<double> hardDoubles() {
    std::vector<double> values = {
        0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 1e-5, 1e-4, 0.0001234, 1e-7, 123456.0, 1234567.0, 1e15, 1e16,
        1e17, 1e20, 1e21, 1e22, 1e23, 9007199254740993.0, 9007199254740992.0, 123456789012345680000.0,
        1.2345678901234567e-300, 5e-324, 1e-323, 2.2250738585072014e-308, 2.2250738585072009e-308,
        DBL_MAX, DBL_MIN, DBL_EPSILON, 1.7976931348623157e308 / 3, 0.5, 2.5, 100.0, 1000000.0, 1e100,
        4.9406564584124654e-324, 9.5, 0.95, 29.999999999999996, 299792458.0, 6.02214076e23, 1.6e-19,
        9.999999999999999e22, 5.0e-310, 123.456, -0.0, -1.5, -1e-300};
    // Every seventh power of two, from the smallest subnormal 2^-1074 up to 2^1023; the next line
    // adds the double just below powers of two.
    for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));
    for (int e = -1070; e <= 1023; e += 13) values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
    // std::pow gives powers of ten that may differ from the decimal literals in the list above,
    // which widens the inputs.
    for (int k = -20; k <= 25; ++k) values.push_back(std::pow(10.0, k));
    return values;
}

TEST(NumberText, ShortestDoublesMatchTheLibrary) {
    std::vector<double> values = hardDoubles();
    // A fixed seed keeps the cases repeatable; bit_cast of 64 random bits spreads values over
    // every exponent, and infinities and NaNs are skipped.
    std::mt19937_64 random(21);
    for (int i = 0; i < 20000; ++i) {
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v)) values.push_back(v);
    }
    std::uniform_real_distribution<double> everyday(-5000.0, 5000.0);
    for (int i = 0; i < 5000; ++i) values.push_back(everyday(random));
    // ASSERT stops at the first mismatch; hexfloat shows the exact value that failed.
    for (const double v : values) ASSERT_EQ(shortestText(v), libraryText(v)) << std::hexfloat << v;
}

TEST(NumberText, ShortestFloatsMatchTheLibrary) {
    std::vector<float> values = {0.1f, 0.3f, 1e-5f, 1e-4f, 1e7f, 1e8f, 16777217.0f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN,
                                 3.4e38f, 1.17549421e-38f, 7.0e-45f, 0.2f, 33554432.0f, 2.5f, -0.0f, -3.75f};
    // Every float power of two from the smallest subnormal 2^-149 to 2^127, each with the float
    // just below it.
    for (int e = -149; e <= 127; ++e) {
        values.push_back(std::ldexp(1.0f, e));
        values.push_back(std::nextafter(std::ldexp(1.0f, e), 0.0f));
    }
    std::mt19937 random(21);
    for (int i = 0; i < 20000; ++i) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    for (const float v : values) ASSERT_EQ(shortestText(v), libraryText(v)) << std::hexfloat << v;
}

TEST(NumberText, NonFiniteAndZeroTexts) {
    EXPECT_EQ(shortestText(std::numeric_limits<double>::infinity()), libraryText(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(shortestText(-std::numeric_limits<double>::infinity()), libraryText(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(shortestText(std::numeric_limits<double>::quiet_NaN()), libraryText(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(shortestText(0.0), "0");
    // Negative zero keeps its sign in the text.
    EXPECT_EQ(shortestText(-0.0), "-0");
}

TEST(NumberText, RoundedDigitsMatchTheLibrarysScientificForm) {
    std::vector<double> values = hardDoubles();
    // Exact ties at the rounding digit go to even.
    for (const double v : {0.125, 0.375, 2.5, 3.5, 1.25e10, 9.9999999e14, 999999.5, 0.5}) values.push_back(v);
    for (const double v : values) {
        if (v == 0.0) continue;
        for (const int significant : {1, 2, 7, 9, 15, 17}) {
            const std::string library = libraryScientific(v, significant - 1);
            const DecimalDigits d = roundedDigits(v, significant);
            std::string digits;
            // The point is stripped from the mantissa, e.g. 0.15625 at 3 digits gives "1.56e-01",
            // which yields digits "156" and exponent stoi("-01") = -1.
            for (const char c : library.substr(0, library.find('e')))
                if (c != '.') digits += c;
            ASSERT_EQ(d.digits, digits) << library;
            ASSERT_EQ(d.exponent, std::stoi(library.substr(library.find('e') + 1))) << library;
        }
    }
}

TEST(NumberText, ReadingMatchesTheLibraryToTheBit) {
    const std::vector<std::string> texts = {
        "0", "1", "0.1", "1.", ".5", "-2.5", "1e10", "1E-3", "1e+3", "123456789012345678901234567890",
        "2.2250738585072011e-308", "2.2250738585072012e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
        "2.4703282292062327e-324", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "9007199254740993", "9007199254740992.5000000000000000001", "0.30000000000000004", "1e-400", "1e400",
        "0e999", "0.000000e-999", "5e-324", "3e-324", "8.5e-324", "1.00000000000000011102230246251565404236316680908203125",
        "1.000000000000000111022302462515654042363166809082031250000000001", "7.2057594037927933e16"};
    for (const std::string& text : texts) {
        double library = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), library);
        double ours = -1.0;
        const DecimalRead read = readDecimal(text, ours);
        // from_chars reports result_out_of_range for both overflow and underflow; readDecimal must
        // pick the right side, TooSmall exactly where the text has "e-", e.g. "1e-400" but not
        // "1e400".
        if (error == std::errc::result_out_of_range) {
            EXPECT_TRUE(read == DecimalRead::TooBig || read == DecimalRead::TooSmall) << text;
            EXPECT_EQ(read == DecimalRead::TooSmall, text.find("e-") != std::string::npos) << text;
        } else {
            ASSERT_EQ(error, std::errc()) << text;
            ASSERT_EQ(end, text.data() + text.size()) << text;
            ASSERT_EQ(read, DecimalRead::Ok) << text;
            // Comparing bits rather than values also tells 0 from -0 apart.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(library)) << text;
        }
    }
}

TEST(NumberText, ReadingRefusesWhatIsNoDecimal) {
    // "1." and ".5" are read in the test above, but a lone point, a leading plus, spaces, hex,
    // inf, nan and suffixes are all Malformed.
    for (const std::string text : {"", "-", ".", "e5", "1e", "1e+", "1.2.3", "0x10", "inf", "nan", " 1", "1 ", "+1", "1f"}) {
        double out = 7.0;
        EXPECT_EQ(readDecimal(text, out), DecimalRead::Malformed) << text;
    }
}

TEST(NumberText, ShortestTextReadsBackExactly) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        const double v = std::bit_cast<double>(random());
        if (!std::isfinite(v)) continue;
        double back = 0.0;
        // Every finite double must come back bit for bit from its own shortest text.
        ASSERT_EQ(readDecimal(shortestText(v), back), DecimalRead::Ok);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v));
    }
}

// The desktop may run with a locale whose decimal point is a comma: the text stays the same.
TEST(NumberText, TheLocaleDoesNotChangeTheText) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // setlocale's returned string may be overwritten by later calls, so the name is copied before
    // the change.
    const std::string saved = old ? old : "C";
    // Two locales with a decimal comma are tried; the test is skipped only when neither is
    // installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string text = shortestText(1234.5678);
    const DecimalDigits d = roundedDigits(0.15625, 3);
    double back = 0.0;
    const DecimalRead read = readDecimal("1234.5678", back);
    // The locale is restored before any check, so later tests run under the old locale whatever
    // the checks find.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "1234.5678");
    EXPECT_EQ(d.digits, "156");
    EXPECT_EQ(read, DecimalRead::Ok);
    EXPECT_EQ(back, 1234.5678);
}

}  // namespace
}  // namespace sparkwell
