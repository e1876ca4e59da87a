#pragma once
#include "platform/log_text.h"
#include "platform/widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell {

class HeadlessWindow;

// Widgets that only remember: what a user would see and whom to tell of a change. A test
// drives them exactly as a user would (type a text, pick an item, press a button) and reads
// back every caption, text, enabled state and selection.
template <class Interface>
class HeadlessWidget : public Interface {
public:
    HeadlessWidget(HeadlessWindow& window, std::string name, Place place) : window_(window), name_(std::move(name)), place_(place) {}
    const std::string& name() const override { return name_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }
    void setFocus() override;
    bool hasFocus() const override;
    const Place& place() const { return place_; }

protected:
    HeadlessWindow& window_;

private:
    std::string name_;
    Place place_;
    bool enabled_ = true;
};

class HeadlessTextBox : public HeadlessWidget<TextBox> {
public:
    HeadlessTextBox(HeadlessWindow& window, std::string name, bool multiLine, Place place)
        : HeadlessWidget(window, std::move(name), place), multiLine_(multiLine) {}
    void setText(const std::string& text) override;
    const std::string& text() const override { return log_.text(); }
    void onChange(std::function<void()> handler) override { onChange_ = std::move(handler); }
    void insertAtStart(const std::string& text) override;
    void appendAtEnd(const std::string& text) override;
    bool multiLine() const { return multiLine_; }
    // A user's typing: the whole text replaced, as a paste over a selection does.
    void type(const std::string& text) { setText(text); }

private:
    void raiseChange();
    bool multiLine_ = false;
    LogText log_;  // a long log grows without being rebuilt per line
    std::function<void()> onChange_;
};

class HeadlessLabel : public HeadlessWidget<Label> {
public:
    HeadlessLabel(HeadlessWindow& window, std::string name, std::string caption, Place place, bool bold)
        : HeadlessWidget(window, std::move(name), place), caption_(std::move(caption)), bold_(bold) {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    const std::string& caption() const override { return caption_; }
    bool bold() const { return bold_; }

private:
    std::string caption_;
    bool bold_ = false;
};

class HeadlessDropDownList : public HeadlessWidget<DropDownList> {
public:
    using HeadlessWidget::HeadlessWidget;
    void addItem(const std::string& item) override { items_.push_back(item); }
    const std::vector<std::string>& items() const override { return items_; }
    void setSelectedIndex(int index) override;
    int selectedIndex() const override { return selected_; }
    void onSelect(std::function<void()> handler) override { onSelect_ = std::move(handler); }
    // A user's pick of the item with this caption; false when there is none.
    bool pick(const std::string& item);

private:
    std::vector<std::string> items_;
    int selected_ = -1;
    std::function<void()> onSelect_;
};

class HeadlessFrame : public HeadlessWidget<Frame> {
public:
    HeadlessFrame(HeadlessWindow& window, std::string name, std::string caption, Place place)
        : HeadlessWidget(window, std::move(name), place), caption_(std::move(caption)) {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    const std::string& caption() const override { return caption_; }

private:
    std::string caption_;
};

class HeadlessButton : public HeadlessWidget<Button> {
public:
    HeadlessButton(HeadlessWindow& window, std::string name, std::string caption, Place place)
        : HeadlessWidget(window, std::move(name), place), caption_(std::move(caption)) {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    const std::string& caption() const override { return caption_; }
    void onClick(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void click() override;

private:
    std::string caption_;
    std::function<void()> onClick_;
};

class HeadlessPictureBox : public HeadlessWidget<PictureBox> {
public:
    using HeadlessWidget::HeadlessWidget;
    void setPicture(std::optional<Image> picture) override { picture_ = std::move(picture); }
    const std::optional<Image>& picture() const override { return picture_; }
    void onClick(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void click() override;

private:
    std::optional<Image> picture_;
    std::function<void()> onClick_;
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
    void activate() override { visible_ = true; }
    void setClientSize(int width, int height) override { clientWidth_ = width; clientHeight_ = height; }
    void onCloseRequest(std::function<void()> handler) override { onClose_ = std::move(handler); }

    TextBox& addTextBox(const std::string& name, bool multiLine, Frame* parent, Place place) override;
    Label& addLabel(const std::string& name, const std::string& caption, Frame* parent, Place place,
                    bool bold) override;
    DropDownList& addDropDownList(const std::string& name, Frame* parent, Place place) override;
    Frame& addFrame(const std::string& name, const std::string& caption, Frame* parent, Place place) override;
    Button& addButton(const std::string& name, const std::string& caption, Frame* parent, Place place) override;
    PictureBox& addPictureBox(const std::string& name, Frame* parent, Place place) override;
    Widget* find(const std::string& name) const override;
    std::vector<Widget*> widgets() const override;

    const std::string& name() const { return name_; }
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    // The user's click on the close box.
    void close();
    // Typed access for tests: the widget added under name, or nullptr.
    template <class T>
    T* get(const std::string& name) const { return dynamic_cast<T*>(find(name)); }
    // The widgets in the order they were added, with the frame each sits in (or nullptr).
    struct Entry {
        Widget* widget;
        Frame* parent;
    };
    const std::vector<Entry>& entries() const { return entries_; }

    Widget* focused = nullptr;

private:
    template <class T, class... Args>
    T& add(Frame* parent, Args&&... args);

    std::string name_;
    std::string title_;
    bool visible_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::function<void()> onClose_;
    std::vector<std::unique_ptr<Widget>> widgets_;  // stable addresses for the callers
    std::vector<Entry> entries_;
};

template <class Interface>
void HeadlessWidget<Interface>::setFocus() { window_.focused = this; }
template <class Interface>
bool HeadlessWidget<Interface>::hasFocus() const { return window_.focused == this; }

}  // namespace sparkwell
