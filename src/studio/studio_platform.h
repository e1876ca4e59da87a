#pragma once
#include "platform/qt/qt_platform.h"
#include "studio/repeated_reports.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sparkwell {

// The desktop backend as the studio uses it: it also knows whether an engine routine is on the
// stack. A render tick yields to the event loop twice per particle, and a message box or file
// dialog runs a loop of its own, so a menu action can arrive in the middle of a routine; the
// studio must not destroy the component under it then, and waits until everything has returned.
//
// It also decides how the component's reports are shown. A report waits for OK as a modal box
// does, and the component's windows take no input meanwhile; the studio's own window stays
// usable, so that quitting and closing always work. A report that the timers repeat at every
// tick is shown once; the studio is asked once what to do (onRepeating), and the repeats after
// that are only counted (onRepeatsCounted).
class StudioPlatform : public QtPlatform {
public:
    explicit StudioPlatform(std::unique_ptr<PictureLoader> loader = nullptr);
    ~StudioPlatform() override;

    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled, std::function<void()> onTick) override;
    void doEvents() override;
    void messageBox(int style, const std::string& title, const std::string& text) override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;

    // As on the Qt backend (setMessageBoxesAnswerAtOnce, onMessage): every report reaches the
    // listener, shown or not; answered at once, nothing is shown.

    // The studio's main window, which a report leaves usable.
    void setStudioWindow(QWidget* window) { studioWindow_ = window; }

    // A question of the studio's own, shown like a report. labels renames standard buttons.
    struct Question {
        QMessageBox::Icon icon = QMessageBox::Question;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // What a box answered at once (tests, scripted runs) gives.
        QMessageBox::StandardButton answerAtOnce = QMessageBox::NoButton;
        std::map<QMessageBox::StandardButton, QString> labels;
        // The studio's own window waits for the answer too (reports leave it usable).
        bool blocksStudio = false;
    };
    QMessageBox::StandardButton ask(const Question& question);
    // Answers every question without showing it (tests).
    void answerQuestionsWith(std::function<QMessageBox::StandardButton(const Question&)> answerer) {
        answerer_ = std::move(answerer);
    }

    // Called at the first repeat of a report from the timers, with its title and text.
    void onRepeating(std::function<void(const std::string& title, const std::string& text)> listener) {
        repeating_ = std::move(listener);
    }
    // Called as the repeats after the first are counted, and with 0 when the run of repeats ends.
    void onRepeatsCounted(std::function<void(const std::string& title, int count)> listener) {
        repeatsCounted_ = std::move(listener);
    }
    void resetRepeats();
    // The reports shown as boxes (or that would have been, answered at once).
    int reportsShown() const { return reportsShown_; }
    bool reportOpen() const { return !openBoxes_.empty(); }

    // The studio is closing: the open boxes are closed, and later reports are recorded but
    // not shown.
    void dismissReports();

    // Runs a stretch of a scene's virtual time, whose timers tick within it: its reports count
    // as reports of one timer's ticks, for the repeats. run tells whether it ran time not run
    // before; such a stretch that reports nothing ends a run of repeats, as a mended tick does.
    void runSceneTime(const std::function<bool()>& run);

    // True while a timer tick, a yield, a modal box or a call the studio marked is running.
    bool busy() const { return depth_ > 0; }
    // Called each time the last of them returns.
    void onSettled(std::function<void()> listener) { settled_ = std::move(listener); }

    // Marks a call of the studio's own into the component (a menu command, a script run).
    class Busy {
    public:
        explicit Busy(StudioPlatform& platform) : platform_(platform) { ++platform_.depth_; }
        ~Busy() { platform_.leave(); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        StudioPlatform& platform_;
    };

private:
    class InputGate;

    void leave();
    // Shows box and waits until it is answered or dismissed.
    int runBox(QMessageBox& box, bool blocksStudio = false);
    void tickEnded(int timer, long long reportsBefore);

    int depth_ = 0;
    std::function<void()> settled_;

    std::function<QMessageBox::StandardButton(const Question&)> answerer_;
    std::function<void(const std::string&, const std::string&)> repeating_;
    std::function<void(const std::string&, int)> repeatsCounted_;

    QPointer<QWidget> studioWindow_;
    std::unique_ptr<InputGate> gate_;
    std::vector<QPointer<QMessageBox>> openBoxes_;
    int studioBlocked_ = 0;  // open boxes that keep the studio's window waiting too
    bool quiet_ = false;

    RepeatedReports repeats_;
    int nextTimer_ = 1;
    int tickingTimer_ = 0;      // the timer whose tick is running, 0 outside ticks
    int repeatingTimer_ = 0;    // the timer whose ticks report the current run of repeats
    long long reports_ = 0;
    int reportsShown_ = 0;
};

}  // namespace sparkwell
