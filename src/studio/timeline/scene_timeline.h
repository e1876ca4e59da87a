#pragma once
#include "studio/timeline/cost_lane.h"
#include "studio/timeline/playback_clock.h"
#include "studio/timeline/timeline_bar.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;
class QToolButton;

namespace sparkwell {

// The timeline under the scene: play and pause, a cycle forward and back, the start and the end
// of what was run, a loop range and the playback speed, above the bar and the cost lane. It
// drives the scene's player on virtual time through its host and never while the host says an
// engine routine or a report is on the stack. The scene view's keys reach it as well.
class SceneTimeline : public QWidget {
public:
    struct Host {
        // The live scene's player; null when there is none.
        std::function<ScenePlayer*()> player;
        // False while something of the engine is on the stack: nothing runs the scene then.
        std::function<bool()> mayRun;
        // Brings the scene to a moment and shows it there.
        std::function<void(std::int64_t ms)> seek;
    };

    explicit SceneTimeline(Host host, QWidget* parent = nullptr);

    // The keys of the timeline (shortcutsText) work whenever view has the focus.
    void watchKeysOf(QWidget* view);
    static QString shortcutsText();

    bool playing() const { return clock_.playing(); }
    void play();
    void pause();
    void togglePlay();
    // The next cycle presented after the scene's moment, running on to it when it was not run
    // yet; the one before it (the start when there is none). Both pause playback.
    void stepForward();
    void stepBack();
    void toStart();
    // To the furthest moment run so far.
    void toEnd();
    // A moment chosen on the bar, a mark or the cost lane: playback pauses there.
    void seekTo(std::int64_t ms);
    // One step of playback, realMs of real time after the last (what the timer calls).
    void advance(std::int64_t realMs);

    bool setSpeedQuarters(int quarters);
    const PlaybackClock& clock() const { return clock_; }
    // The loop's start and end at the scene's moment; the loop on or off (on without an end
    // set: to the end of what was run).
    void setLoopIn();
    void setLoopOut();
    void setLoopEnabled(bool on);
    void setLoop(std::optional<LoopRange> loop);

    void setMarks(std::vector<std::int64_t> marks);
    // Shows where the scene stands: after every seek, by the host or by the timeline.
    void refresh();

    TimelineBar& bar() { return *bar_; }
    CostLane& lane() { return *lane_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLoop();
    void showPlaying();

    Host host_;
    PlaybackClock clock_;
    QTimer* timer_ = nullptr;
    QElapsedTimer sinceStep_;
    std::vector<std::int64_t> marks_;
    std::int64_t loopIn_ = 0;
    std::optional<std::int64_t> loopOut_;
    bool loopOn_ = false;

    QToolButton* playButton_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QComboBox* speed_ = nullptr;
    QCheckBox* loopBox_ = nullptr;
    QLabel* loopLabel_ = nullptr;
    TimelineBar* bar_ = nullptr;
    CostLane* lane_ = nullptr;
};

}  // namespace sparkwell
