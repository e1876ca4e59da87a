#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sparkwell {

// A small streaming JSON writer: keys and values in the order written, numbers in their
// shortest exact form, so the same state always gives the same bytes.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void string(std::string_view text);
    void integer(std::int64_t value);
    void number(double value);   // shortest text that reads back as the same double; null if not finite
    void number(float value);    // shortest text that reads back as the same float
    void boolean(bool value);
    void null();

    const std::string& text() const { return out_; }

private:
    void separate();
    std::string out_;
    bool needComma_ = false;
    int depth_ = 0;
};

}  // namespace sparkwell
