#pragma once
#include "base/failure.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace sparkwell {

class Platform;

// The "Unexpected error..." report of routine `code` (A3, C7, ...): a stop-sign box whose text
// is "Sparkwell1.0 encountered an unexpected error in routine <code>:" CR LF description.
void reportUnexpectedError(Platform& platform, std::string_view code, const std::string& description);

// Runs body; a failure inside it ends the routine with the report above and a normal return.
// Nothing is retried or rolled back.
template <class Body>
void runGuarded(Platform& platform, std::string_view code, Body&& body) {
    try {
        body();
    } catch (const Failure& failure) {
        reportUnexpectedError(platform, code, failure.what());
    } catch (const std::bad_alloc&) {
        reportUnexpectedError(platform, code, "Out of memory");
    } catch (const std::exception& e) {
        reportUnexpectedError(platform, code, e.what());
    }
}

}  // namespace sparkwell
