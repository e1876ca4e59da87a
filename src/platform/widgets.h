#pragma once
#include <functional>
#include <string>

namespace sparkwell {

// The abstract widgets the windows are written against. A programmatic change raises the same
// handler a user's change raises.
class Widget {
public:
    virtual ~Widget() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
};

class TextBox : public Widget {
public:
    virtual void setText(const std::string& text) = 0;
    virtual const std::string& text() const = 0;
    virtual void onChange(std::function<void()> handler) = 0;
};

// A top-level window: created and loaded on first use, shown only when asked, unloaded by
// its exit button or teardown.
class Window {
public:
    virtual ~Window() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual const std::string& title() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    // Widgets belong to their window and live as long as it does.
    virtual TextBox& addTextBox(const std::string& name, bool multiLine) = 0;
};

}  // namespace sparkwell
