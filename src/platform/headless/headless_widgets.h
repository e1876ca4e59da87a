#pragma once
#include "platform/widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell {

// A text box that only remembers: its text, whether it is enabled, and whom to tell of a change.
class HeadlessTextBox : public TextBox {
public:
    HeadlessTextBox(std::string name, bool multiLine) : name_(std::move(name)), multiLine_(multiLine) {}

    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }
    // Every assignment raises the change handler, even of the same text, as a user's typing does.
    void setText(const std::string& text) override;
    const std::string& text() const override { return text_; }
    void onChange(std::function<void()> handler) override { onChange_ = std::move(handler); }

    const std::string& name() const { return name_; }
    bool multiLine() const { return multiLine_; }

private:
    std::string name_;
    bool multiLine_ = false;
    bool enabled_ = true;
    std::string text_;
    std::function<void()> onChange_;
};

// A window that is never drawn: a title, a visible flag and the widgets added to it.
class HeadlessWindow : public Window {
public:
    explicit HeadlessWindow(std::string name) : name_(std::move(name)), title_(name_) {}

    void setTitle(const std::string& title) override { title_ = title; }
    const std::string& title() const override { return title_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    bool visible() const override { return visible_; }
    TextBox& addTextBox(const std::string& name, bool multiLine) override;

    const std::string& name() const { return name_; }
    // The first text box added under name, or nullptr: how a test reaches a window's fields.
    HeadlessTextBox* textBox(const std::string& name) const;

private:
    std::string name_;
    std::string title_;
    bool visible_ = false;
    std::vector<std::unique_ptr<HeadlessTextBox>> textBoxes_;  // stable addresses for the callers
};

}  // namespace sparkwell
