#pragma once
#include <string>
#include <vector>

namespace sparkwell {

// The text of a log box that grows by whole lines at either end. Lines put on top are kept
// apart (newest last) and joined only when the text is read, so a long log takes a new line
// without being rebuilt; what is read is exactly the text a rebuild per line would give.
class LogText {
public:
    const std::string& text() const {
        if (!onTop_.empty()) {
            std::string joined;
            std::size_t size = text_.size();
            for (const auto& line : onTop_) size += line.size();
            joined.reserve(size);
            for (auto it = onTop_.rbegin(); it != onTop_.rend(); ++it) joined += *it;
            joined += text_;
            text_ = std::move(joined);
            onTop_.clear();
        }
        return text_;
    }
    void set(const std::string& text) {
        onTop_.clear();
        text_ = text;
    }
    void insertAtStart(const std::string& text) { onTop_.push_back(text); }
    void appendAtEnd(const std::string& text) {
        this->text();  // fold the lines on top in first
        text_ += text;
    }

private:
    mutable std::vector<std::string> onTop_;
    mutable std::string text_;
};

}  // namespace sparkwell
