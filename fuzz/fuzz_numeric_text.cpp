// Any text through the numeric test, the conversions and the text forms: no crash, no
// undefined behaviour, and a text that passes the test converts.
#include "base/failure.h"
#include "base/value.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sparkwell;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Value value(text);
    if (value.isNumeric()) {
        const double number = value.toDouble();  // must not throw: the test said it is a number
        (void)doubleText(number);
    }
    for (auto convert : {+[](const Value& v) { (void)v.toInt16(); }, +[](const Value& v) { (void)v.toInt32(); },
                         +[](const Value& v) { (void)v.toSingle(); }, +[](const Value& v) { (void)v.toBoolean(); }}) {
        try {
            convert(value);
        } catch (const Failure&) {
        }
    }
    try {
        (void)(value + Value::int16(1)).toText();
        (void)(value * value).toText();
    } catch (const Failure&) {
    }
    return 0;
}
