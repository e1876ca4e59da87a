/*
 * Gives the headless widgets their behaviour: changes to text or selection call the widget's
 * handler only when something actually changes, and clicks call it only while the widget is
 * enabled. Each widget is created by the window, which owns it and records the frame it sits in.
 * Every notification goes through raiseHandler with the stored handler.
 */
#include "platform/headless/headless_widgets.h"

#include "base/failure.h"

namespace sparkwell {

// Setting the text it already has is not a change. No handler runs, so a handler that writes back
// the same text ends there.
void HeadlessTextBox::setText(const std::string& text) {
    if (log_.text() == text) return;
    log_.set(text);
    raiseChange();
}

// Inserting nothing leaves the text as it was and raises nothing. Otherwise the text grows through
// log_ in place rather than being set anew.
void HeadlessTextBox::insertAtStart(const std::string& text) {
    if (text.empty()) return;
    log_.insertAtStart(text);
    raiseChange();
}

void HeadlessTextBox::appendAtEnd(const std::string& text) {
    if (text.empty()) return;
    log_.appendAtEnd(text);
    raiseChange();
}

void HeadlessTextBox::raiseChange() { raiseHandler(onChange_); }

// Valid indexes run from -1 (no selection) to the last item. With three items, 3 throws before
// anything changes, and -1 clears the selection. Choosing the current index again raises nothing.
void HeadlessDropDownList::setSelectedIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) throw Failure("Invalid property value");
    if (index == selected_) return;
    selected_ = index;
    raiseHandler(onSelect_);
}

// The first item whose caption matches exactly is chosen, so a later duplicate is never picked
// this way. Going through setSelectedIndex means onSelect runs only if the selection actually
// moves.
bool HeadlessDropDownList::pick(const std::string& item) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == item) {
            setSelectedIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// A disabled button ignores the click entirely, as a greyed-out button would.
void HeadlessButton::click() {
    if (enabled()) raiseHandler(onClick_);
}

void HeadlessPictureBox::click() {
    if (enabled()) raiseHandler(onClick_);
}

// The widget lives behind a unique_ptr, so the returned reference stays valid as widgets_ grows.
// entries_ keeps the same order, paired with the parent.
template <class T, class... Args>
T& HeadlessWindow::add(Frame* parent, Args&&... args) {
    auto widget = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *widget;
    widgets_.push_back(std::move(widget));
    entries_.push_back({&ref, parent});
    return ref;
}

TextBox& HeadlessWindow::addTextBox(const std::string& name, bool multiLine, Frame* parent, Place place) {
    return add<HeadlessTextBox>(parent, name, multiLine, place);
}

Label& HeadlessWindow::addLabel(const std::string& name, const std::string& caption, Frame* parent, Place place,
                                bool bold) {
    return add<HeadlessLabel>(parent, name, caption, place, bold);
}

DropDownList& HeadlessWindow::addDropDownList(const std::string& name, Frame* parent, Place place) {
    return add<HeadlessDropDownList>(parent, name, place);
}

Frame& HeadlessWindow::addFrame(const std::string& name, const std::string& caption, Frame* parent, Place place) {
    return add<HeadlessFrame>(parent, name, caption, place);
}

Button& HeadlessWindow::addButton(const std::string& name, const std::string& caption, Frame* parent, Place place) {
    return add<HeadlessButton>(parent, name, caption, place);
}

PictureBox& HeadlessWindow::addPictureBox(const std::string& name, Frame* parent, Place place) {
    return add<HeadlessPictureBox>(parent, name, place);
}

// Returns pointers in the order the widgets were added. Ownership stays with the window.
std::vector<Widget*> HeadlessWindow::widgets() const {
    std::vector<Widget*> all;
    all.reserve(widgets_.size());
    for (const auto& widget : widgets_) all.push_back(widget.get());
    return all;
}

// A linear search that returns the first widget added under that name.
Widget* HeadlessWindow::find(const std::string& name) const {
    for (const auto& widget : widgets_)
        if (widget->name() == name) return widget.get();
    return nullptr;
}

// Only the handler runs. visible stays as it was unless the handler hides the window.
void HeadlessWindow::close() { raiseHandler(onClose_); }

}  // namespace sparkwell
