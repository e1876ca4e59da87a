/*
 * JsonWriter builds JSON text by appending to out_. Each value method calls separate() first and
 * sets needComma_ afterwards, so a comma goes only between siblings. key() clears that flag so its
 * value follows the colon directly. depth_ counts the open objects and arrays.
 */
#include "base/json_writer.h"

#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sparkwell {

void JsonWriter::separate() {
    if (needComma_) out_ += ',';
    needComma_ = false;
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
    ++depth_;
}

void JsonWriter::endObject() {
    // No separate() here: the closing brace follows the last member directly, and setting the flag
    // gives the next sibling its comma, as in {"a":1},{.
    out_ += '}';
    --depth_;
    needComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
    ++depth_;
}

void JsonWriter::endArray() {
    out_ += ']';
    --depth_;
    needComma_ = true;
}

void JsonWriter::key(std::string_view name) {
    string(name);
    out_ += ':';
    // string() has just set the flag, so it is cleared here to write "a":1 rather than "a":,1.
    needComma_ = false;
}

void JsonWriter::string(std::string_view text) {
    separate();
    out_ += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out_ += escaped;
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
    needComma_ = true;
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    out_ += std::to_string(value);
    needComma_ = true;
}

template <class T>
static void appendShortest(std::string& out, T value) {
#if defined(__cpp_lib_to_chars)
    // The library's own is the faster; shortestText writes the same text where there is none.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
#else
    out += shortestText(value);
#endif
}

void JsonWriter::number(double value) {
    // NaN and infinities have no JSON form. null() does its own separating, so the early return
    // skips nothing.
    if (!std::isfinite(value)) return null();
    separate();
    // -0.0 compares equal to 0.0, so it is replaced by +0.0.
    appendShortest(out_, value == 0.0 ? 0.0 : value);  // no "-0"
    needComma_ = true;
}

void JsonWriter::number(float value) {
    if (!std::isfinite(value)) return null();
    separate();
    appendShortest(out_, value == 0.0f ? 0.0f : value);
    needComma_ = true;
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    needComma_ = true;
}

void JsonWriter::null() {
    separate();
    out_ += "null";
    needComma_ = true;
}

}  // namespace sparkwell
