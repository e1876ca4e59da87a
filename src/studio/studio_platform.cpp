#include "studio/studio_platform.h"

#include "platform/qt/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWindow>

namespace sparkwell {

// While a box waits, input to every window but the boxes, the studio's own window and what
// that window opens (its menus and dialogs) is dropped: the component's windows wait for the
// box as they would for a modal one, while Quit and the close button of the studio still work.
// The toolkit's own modality would block the studio's window as well.
class StudioPlatform::InputGate : public QObject {
public:
    explicit InputGate(StudioPlatform& platform) : platform_(platform) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            break;
        case QEvent::Close:
            // The window manager's close button; the component closing its own windows passes.
            if (!event->spontaneous()) return false;
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        return !allowed(widget->window());
    }

private:
    bool allowed(QWidget* window) const {
        for (const QPointer<QMessageBox>& box : platform_.openBoxes_)
            if (box == window) return true;
        QWidget* studio = platform_.studioWindow_;
        if (studio == nullptr) return platform_.studioBlocked_ == 0;
        if (platform_.studioBlocked_ > 0) return false;
        // The studio's menus and dialogs belong to its window; a list's popup in the Designer
        // belongs to the Designer.
        for (QWidget* up = window; up != nullptr; up = up->parentWidget())
            if (up == studio) return true;
        return false;
    }

    StudioPlatform& platform_;
};

StudioPlatform::StudioPlatform(std::unique_ptr<PictureLoader> loader) : QtPlatform(std::move(loader)) {}

StudioPlatform::~StudioPlatform() = default;

std::unique_ptr<Timer> StudioPlatform::createTimer(int intervalMs, bool enabled, std::function<void()> onTick) {
    const int timer = nextTimer_++;
    return QtPlatform::createTimer(intervalMs, enabled, [this, timer, tick = std::move(onTick)] {
        Busy busy(*this);
        const int outer = tickingTimer_;
        const long long before = reports_;
        tickingTimer_ = timer;
        tick();
        tickingTimer_ = outer;
        tickEnded(timer, before);
    });
}

void StudioPlatform::runSceneTime(const std::function<bool()>& run) {
    // One id for every scene's virtual timers: the studio runs one scene at a time.
    constexpr int kSceneTimers = -1;
    Busy busy(*this);
    const int outer = tickingTimer_;
    const long long before = reports_;
    tickingTimer_ = kSceneTimers;
    const bool ranNewTime = run();
    tickingTimer_ = outer;
    if (ranNewTime) tickEnded(kSceneTimers, before);
}

void StudioPlatform::tickEnded(int timer, long long reportsBefore) {
    // A tick of the repeating timer that reports nothing ends the run: the setting was mended.
    if (timer != repeatingTimer_ || reports_ != reportsBefore) return;
    resetRepeats();
}

void StudioPlatform::resetRepeats() {
    const bool wasRepeating = repeats_.repeating();
    const std::string title = repeats_.title();
    repeats_.reset();
    repeatingTimer_ = 0;
    if (wasRepeating && repeatsCounted_) repeatsCounted_(title, 0);
}

void StudioPlatform::doEvents() {
    Busy busy(*this);
    QtPlatform::doEvents();
}

void StudioPlatform::messageBox(int style, const std::string& title, const std::string& text) {
    Busy busy(*this);
    ++reports_;
    tellMessageListener(style, title, text);
    if (quiet_) return;
    switch (repeats_.see(title, text, tickingTimer_ != 0)) {
    case RepeatedReports::Verdict::Show:
        repeatingTimer_ = tickingTimer_;
        break;
    case RepeatedReports::Verdict::Ask:
        if (repeating_) {
            const auto listener = repeating_;
            listener(title, text);
        }
        return;
    case RepeatedReports::Verdict::Count:
        if (repeatsCounted_) {
            const auto listener = repeatsCounted_;
            listener(title, repeats_.counted());
        }
        return;
    }
    ++reportsShown_;
    if (answersMessageBoxesAtOnce()) return;
    // No parent: a timer may unload any of our windows while the box waits for OK.
    QMessageBox box(messageBoxIconOf(style), toQt(title), forDisplay(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    runBox(box);
}

QMessageBox::StandardButton StudioPlatform::ask(const Question& question) {
    Busy busy(*this);
    if (answerer_) {
        const auto answerer = answerer_;
        return answerer(question);
    }
    if (answersMessageBoxesAtOnce() || quiet_) return question.answerAtOnce;
    QMessageBox box(question.icon, question.title, question.text, question.buttons);
    if (question.defaultButton != QMessageBox::NoButton) box.setDefaultButton(question.defaultButton);
    for (const auto& [button, label] : question.labels)
        if (QAbstractButton* shown = box.button(button)) shown->setText(label);
    const int answer = runBox(box, question.blocksStudio);
    return answer < 0 ? QMessageBox::Cancel : static_cast<QMessageBox::StandardButton>(answer);
}

int StudioPlatform::runBox(QMessageBox& box, bool blocksStudio) {
    if (!gate_) gate_ = std::make_unique<InputGate>(*this);
    if (blocksStudio) ++studioBlocked_;
    openBoxes_.emplace_back(&box);
    box.setWindowModality(Qt::NonModal);
    // Kept above the studio's window without belonging to it: the box is on the stack, and a
    // window that owned it would delete it with itself.
    if (studioWindow_ != nullptr && studioWindow_->windowHandle() != nullptr) {
        box.winId();
        box.windowHandle()->setTransientParent(studioWindow_->windowHandle());
    }
    QEventLoop loop;
    int answer = -1;
    QObject::connect(&box, &QMessageBox::finished, &loop, [&](int result) {
        answer = result;
        loop.quit();
    });
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
    if (blocksStudio) --studioBlocked_;
    std::erase_if(openBoxes_, [&](const QPointer<QMessageBox>& open) { return open.isNull() || open == &box; });
    if (openBoxes_.empty()) gate_.reset();
    // A box that the studio dismissed counts as not answered.
    if (quiet_) return -1;
    if (QAbstractButton* clicked = box.clickedButton()) return box.standardButton(clicked);
    return answer;
}

void StudioPlatform::dismissReports() {
    quiet_ = true;
    const std::vector<QPointer<QMessageBox>> open = openBoxes_;
    for (const QPointer<QMessageBox>& box : open)
        if (box) box->done(-1);
}

std::optional<std::string> StudioPlatform::openFileDialog(const OpenFileRequest& request) {
    Busy busy(*this);
    return QtPlatform::openFileDialog(request);
}

void StudioPlatform::leave() {
    if (--depth_ == 0 && settled_) settled_();
}

}  // namespace sparkwell
