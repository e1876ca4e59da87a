/*
 * Captures a window's title, visibility and each widget's shown values into a WindowValues, and
 * later puts them back through the widgets' own setters. captureWindow and restoreWindow both walk
 * window.widgets() in order and pair widget i with field i, so a restore relies on the widget list
 * having the same length and order as at capture. Every setter is called only where the shown
 * value differs from the stored one. bytes() estimates how much memory one capture holds.
 */
#include "platform/window_values.h"

namespace sparkwell {
namespace {

// The text a widget of any kind shows: its text, or its caption.
std::string textOf(const Widget& widget) {
    // Widgets of other kinds, such as lists and picture boxes, give an empty text; their values
    // live in other fields of the capture.
    if (const auto* box = dynamic_cast<const TextBox*>(&widget)) return box->text();
    if (const auto* label = dynamic_cast<const Label*>(&widget)) return label->caption();
    if (const auto* frame = dynamic_cast<const Frame*>(&widget)) return frame->caption();
    if (const auto* button = dynamic_cast<const Button*>(&widget)) return button->caption();
    return {};
}

// Compares before setting, so an unchanged text or caption costs no setter call; a widget with no
// text or caption is left as it is.
void setText(Widget& widget, const std::string& text) {
    if (auto* box = dynamic_cast<TextBox*>(&widget)) {
        if (box->text() != text) box->setText(text);
    } else if (auto* label = dynamic_cast<Label*>(&widget)) {
        if (label->caption() != text) label->setCaption(text);
    } else if (auto* frame = dynamic_cast<Frame*>(&widget)) {
        if (frame->caption() != text) frame->setCaption(text);
    } else if (auto* button = dynamic_cast<Button*>(&widget)) {
        if (button->caption() != text) button->setCaption(text);
    }
}

}  // namespace

std::size_t WindowValues::bytes() const {
    // An estimate: struct sizes plus string and pixel payloads, without string capacity or
    // allocator overhead; one field with text "abc" and a 2x2 picture adds sizeof(Field) + 3 + 4 *
    // sizeof(Pixel).
    std::size_t total = sizeof(*this) + title.size();
    for (const Field& field : fields) {
        total += sizeof(field) + field.text.size();
        if (field.picture) total += field.picture->pixels.size() * sizeof(Pixel);
    }
    return total;
}

WindowValues captureWindow(const Window& window) {
    WindowValues values;
    values.title = window.title();
    values.visible = window.visible();
    for (const Widget* widget : window.widgets()) {
        WindowValues::Field field;
        field.text = textOf(*widget);
        field.enabled = widget->enabled();
        // For a widget that is not a list, selected keeps its default of -1; for one that is not a
        // picture box, picture stays empty.
        if (const auto* list = dynamic_cast<const DropDownList*>(widget)) field.selected = list->selectedIndex();
        if (const auto* box = dynamic_cast<const PictureBox*>(widget)) field.picture = box->picture();
        values.fields.push_back(std::move(field));
    }
    return values;
}

bool restoreWindow(Window& window, const WindowValues& values) {
    const std::vector<Widget*> widgets = window.widgets();
    // A count mismatch returns before anything is set, leaving the window exactly as it was.
    if (widgets.size() != values.fields.size()) return false;
    if (window.title() != values.title) window.setTitle(values.title);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        Widget& widget = *widgets[i];
        const WindowValues::Field& field = values.fields[i];
        setText(widget, field.text);
        if (widget.enabled() != field.enabled) widget.setEnabled(field.enabled);
        if (auto* list = dynamic_cast<DropDownList*>(&widget)) {
            // By DropDownList's rule, -1 clears the selection and any other index outside the
            // items fails with Failure.
            if (list->selectedIndex() != field.selected) list->setSelectedIndex(field.selected);
        }
        if (auto* box = dynamic_cast<PictureBox*>(&widget)) {
            const std::optional<Image>& shown = box->picture();
            // Two empty pictures count as the same; field.picture is dereferenced only after
            // has_value matched and shown holds a value.
            const bool same = shown.has_value() == field.picture.has_value() &&
                              (!shown || (shown->width == field.picture->width && shown->height == field.picture->height &&
                                          shown->pixels == field.picture->pixels));
            if (!same) box->setPicture(field.picture);
        }
    }
    // Visibility is set last, after the title and every widget value are in place.
    if (window.visible() != values.visible) {
        if (values.visible) window.show();
        else window.hide();
    }
    return true;
}

}  // namespace sparkwell
