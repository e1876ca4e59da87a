#include "platform/headless/headless_widgets.h"

namespace sparkwell {

void HeadlessTextBox::setText(const std::string& text) {
    text_ = text;
    // Called through a copy: the handler may install another one while it runs.
    if (onChange_) {
        const auto handler = onChange_;
        handler();
    }
}

TextBox& HeadlessWindow::addTextBox(const std::string& name, bool multiLine) {
    textBoxes_.push_back(std::make_unique<HeadlessTextBox>(name, multiLine));
    return *textBoxes_.back();
}

HeadlessTextBox* HeadlessWindow::textBox(const std::string& name) const {
    for (const auto& box : textBoxes_)
        if (box->name() == name) return box.get();
    return nullptr;
}

}  // namespace sparkwell
