#pragma once
#include "platform/platform.h"

#include <QMessageBox>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sparkwell {

// The icon a message box of the component's style (its icon bits) shows.
QMessageBox::Icon messageBoxIconOf(int style);

// The desktop backend on Qt 6 Widgets: timers on QTimer, the pump on the application's event
// loop, real message boxes, the system clipboard, the open-file dialog, the system locale's
// date-time text and decimal separator, and the abstract widgets as QWidgets. It needs a
// QApplication to exist before it is made. Surfaces, transfers and handles stay our own code;
// this backend only shows them.
class QtPlatform : public Platform {
public:
    explicit QtPlatform(std::unique_ptr<PictureLoader> loader = nullptr);
    ~QtPlatform() override;

    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled, std::function<void()> onTick) override;
    // Runs the pending events; a yield with nothing due costs next to nothing (see the .cpp).
    void doEvents() override;
    bool yieldMayRunSomething() const override;
    void messageBox(int style, const std::string& title, const std::string& text) override;
    void clearClipboard() override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() const override;
    std::string dateTimeText() const override;
    char decimalSeparator() const override;
    PictureLoader& pictureLoader() override;
    std::unique_ptr<Window> createWindow(const std::string& name) override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;

    // Message boxes are modal and wait for OK; tests and scripted runs may answer them at
    // once instead (the box is still recorded through the listener).
    void setMessageBoxesAnswerAtOnce(bool atOnce) { answerAtOnce_ = atOnce; }
    void onMessage(std::function<void(int style, const std::string& title, const std::string& text)> listener) {
        messageListener_ = std::move(listener);
    }
    // Fixes the date-time text that heads the event-log lines (tests compare whole logs);
    // nothing goes back to the clock.
    void setDateTimeText(std::optional<std::string> text) { fixedDateTime_ = std::move(text); }

protected:
    bool answersMessageBoxesAtOnce() const { return answerAtOnce_; }
    // Tells the listener of a report, through a copy, since it may set another listener.
    void tellMessageListener(int style, const std::string& title, const std::string& text) {
        if (messageListener_) {
            const auto listener = messageListener_;
            listener(style, title, text);
        }
    }

private:
    std::unique_ptr<PictureLoader> loader_;
    bool answerAtOnce_ = false;
    std::function<void(int, const std::string&, const std::string&)> messageListener_;
    std::uint32_t yieldsSinceCheck_ = 0;
    std::int64_t lastPumpNs_ = 0;
    char decimalSeparator_ = '.';
    std::optional<std::string> fixedDateTime_;
};

}  // namespace sparkwell
