/*
 * Tracks a run of identical timer-tick reports in title_, text_ and seen_; a different report or
 * any report outside a tick starts over.
 */
#include "studio/repeated_reports.h"

namespace sparkwell {

RepeatedReports::Verdict RepeatedReports::see(const std::string& title, const std::string& text, bool fromTick) {
    if (!fromTick) {
        reset();
        return Verdict::Show;
    }
    if (seen_ > 0 && title == title_ && text == text_) {
        ++seen_;
        return seen_ == 2 ? Verdict::Ask : Verdict::Count;
    }
    title_ = title;
    text_ = text;
    seen_ = 1;
    return Verdict::Show;
}

void RepeatedReports::reset() {
    title_.clear();
    text_.clear();
    seen_ = 0;
}

}  // namespace sparkwell
