#pragma once
#include "platform/image.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// The abstract widgets the windows are written against, toolkit-neutral. Rules every backend
// keeps:
//  - A programmatic change raises the same handler a user's change raises (text change,
//    selection, click), and only when something changed (a text set to the text it already
//    has, or a list set to the index it already has, raises nothing).
//  - A handler is called through a copy and the widget touches nothing of itself afterwards:
//    a handler may unload the very window the widget belongs to.
//  - Widgets belong to their window and live exactly as long as it does.

// Raises a widget's handler as every backend must: through a copy, because the handler may
// unload the window, and with it the widget and the original handler.
inline void raiseHandler(const std::function<void()>& handler) {
    if (!handler) return;
    const auto copy = handler;
    copy();
}

// Where a widget sits, in pixels at 96 dots per inch, relative to its parent (its frame, or
// the window's client area). Zero sizes leave the layout to the backend.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

class Widget {
public:
    virtual ~Widget() = default;
    virtual const std::string& name() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    // Moves the keyboard focus to this widget.
    virtual void setFocus() = 0;
    virtual bool hasFocus() const = 0;
};

class TextBox : public Widget {
public:
    virtual void setText(const std::string& text) = 0;
    virtual const std::string& text() const = 0;
    virtual void onChange(std::function<void()> handler) = 0;
    // Log boxes grow by whole lines at either end; a backend keeps these cheap for long texts
    // (the text read back is exactly what setText(before + text + after) would give).
    virtual void insertAtStart(const std::string& text) = 0;
    virtual void appendAtEnd(const std::string& text) = 0;
};

class Label : public Widget {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual const std::string& caption() const = 0;
};

// A list of fixed items; the selection is an index or -1.
class DropDownList : public Widget {
public:
    virtual void addItem(const std::string& item) = 0;
    virtual const std::vector<std::string>& items() const = 0;
    // -1 clears the selection; any other index outside the items fails with
    // Failure("Invalid property value") and changes nothing.
    virtual void setSelectedIndex(int index) = 0;
    virtual int selectedIndex() const = 0;
    virtual void onSelect(std::function<void()> handler) = 0;
};

class Frame : public Widget {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual const std::string& caption() const = 0;
};

class Button : public Widget {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual const std::string& caption() const = 0;
    virtual void onClick(std::function<void()> handler) = 0;
    // A press, as the user's: raises the click handler when the button is enabled.
    virtual void click() = 0;
};

// Shows a preview picture (or none) and can be clicked.
class PictureBox : public Widget {
public:
    virtual void setPicture(std::optional<Image> picture) = 0;
    virtual const std::optional<Image>& picture() const = 0;
    virtual void onClick(std::function<void()> handler) = 0;
    virtual void click() = 0;
};

// A top-level window: created (and loaded) hidden, shown only when asked, not modal.
class Window {
public:
    virtual ~Window() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual const std::string& title() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    // Brings the window to the front with the keyboard focus.
    virtual void activate() = 0;
    // The client area's size; zero leaves it to the backend.
    virtual void setClientSize(int width, int height) = 0;
    // Called when the user closes the window by its close box; the owner unloads it.
    virtual void onCloseRequest(std::function<void()> handler) = 0;

    // parent is a frame of this window, or nullptr for the client area.
    virtual TextBox& addTextBox(const std::string& name, bool multiLine, Frame* parent = nullptr, Place place = {}) = 0;
    virtual Label& addLabel(const std::string& name, const std::string& caption, Frame* parent = nullptr,
                            Place place = {}, bool bold = false) = 0;
    virtual DropDownList& addDropDownList(const std::string& name, Frame* parent = nullptr, Place place = {}) = 0;
    virtual Frame& addFrame(const std::string& name, const std::string& caption, Frame* parent = nullptr,
                            Place place = {}) = 0;
    virtual Button& addButton(const std::string& name, const std::string& caption, Frame* parent = nullptr,
                              Place place = {}) = 0;
    virtual PictureBox& addPictureBox(const std::string& name, Frame* parent = nullptr, Place place = {}) = 0;

    // The widget added under name, or nullptr: how a test or a generic caller finds a field.
    virtual Widget* find(const std::string& name) const = 0;
    // Every widget, in the order added: what a snapshot of the window walks.
    virtual std::vector<Widget*> widgets() const = 0;
};

// What the open-file dialog is asked for.
struct OpenFileRequest {
    struct Filter {
        std::string description;
        std::string patterns;  // "*.bmp;*.dib"
    };
    const Window* owner = nullptr;
    std::string title;
    std::vector<Filter> filters;
    int selectedFilter = 1;       // 1 is the first filter
    bool fileMustExist = false;
};

}  // namespace sparkwell
