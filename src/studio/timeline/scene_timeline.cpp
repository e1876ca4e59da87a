/*
 * Builds the playback strip under the scene view: transport buttons, a time label, a speed box,
 * loop controls, the TimelineBar and the CostLane. It reaches the scene only through the Host
 * callbacks, which give the player, say whether the scene may run now, and seek to a moment. A 15
 * ms timer drives advance(), which asks the PlaybackClock where to go and seeks there; the
 * stepping and seeking controls pause first and then seek. Loop In, Out and on are kept here and
 * applyLoop() hands the resulting range to the clock; refresh() rebuilds the bar's model and the
 * lane from the player.
 */
#include "studio/timeline/scene_timeline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sparkwell {

namespace {

// Often enough for smooth playback; each step runs the scene to the moment real time says.
constexpr int kPlaybackStepMs = 15;
// A longer gap (a box waited, the machine was busy) is not made up at once.
constexpr std::int64_t kLongestStepMs = 250;
// How far a step forward runs on looking for the next frame of a scene that was not run yet.
constexpr std::int64_t kStepSearchMs = 1000;

// No focus, so a click leaves the keyboard on the scene view, whose keys the filter below handles.
QToolButton* button(QStyle::StandardPixmap icon, const QString& tip, const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

SceneTimeline::SceneTimeline(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
    setObjectName(QStringLiteral("sceneTimeline"));
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    QToolButton* start = button(QStyle::SP_MediaSkipBackward, QStringLiteral("To the start (Home)"), "timelineStart", this);
    QToolButton* back = button(QStyle::SP_MediaSeekBackward, QStringLiteral("One cycle back (Left)"), "timelineBack", this);
    playButton_ = button(QStyle::SP_MediaPlay, QStringLiteral("Play or pause (Space)"), "timelinePlay", this);
    QToolButton* forward = button(QStyle::SP_MediaSeekForward, QStringLiteral("One cycle forward (Right)"), "timelineForward", this);
    QToolButton* end = button(QStyle::SP_MediaSkipForward, QStringLiteral("To the end of what was run (End)"), "timelineEnd", this);
    connect(start, &QToolButton::clicked, this, [this] { toStart(); });
    connect(back, &QToolButton::clicked, this, [this] { stepBack(); });
    connect(playButton_, &QToolButton::clicked, this, [this] { togglePlay(); });
    connect(forward, &QToolButton::clicked, this, [this] { stepForward(); });
    connect(end, &QToolButton::clicked, this, [this] { toEnd(); });
    for (QToolButton* b : {start, back, playButton_, forward, end}) controls->addWidget(b);

    timeLabel_ = new QLabel(this);
    timeLabel_->setObjectName(QStringLiteral("timelineTime"));
    timeLabel_->setMinimumWidth(90);
    controls->addWidget(timeLabel_);

    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("timelineSpeed"));
    speed_->setFocusPolicy(Qt::NoFocus);
    speed_->setToolTip(QStringLiteral("Playback speed"));
    for (int quarters : PlaybackClock::kSpeedQuarters)
        speed_->addItem(quarters < 4 ? QString("1/%1x").arg(4 / quarters) : QString("%1x").arg(quarters / 4), quarters);
    speed_->setCurrentIndex(speed_->findData(clock_.speedQuarters()));
    // activated comes only from the user's choice; the chosen item's quarters go through the same
    // check as any other caller's.
    connect(speed_, &QComboBox::activated, this, [this](int index) { setSpeedQuarters(speed_->itemData(index).toInt()); });
    controls->addWidget(speed_);

    auto* in = new QToolButton(this);
    in->setText(QStringLiteral("In"));
    in->setToolTip(QStringLiteral("The loop starts here (I)"));
    in->setObjectName(QStringLiteral("timelineLoopIn"));
    in->setFocusPolicy(Qt::NoFocus);
    auto* out = new QToolButton(this);
    out->setText(QStringLiteral("Out"));
    out->setToolTip(QStringLiteral("The loop ends here (O)"));
    out->setObjectName(QStringLiteral("timelineLoopOut"));
    out->setFocusPolicy(Qt::NoFocus);
    loopBox_ = new QCheckBox(QStringLiteral("Loop"), this);
    loopBox_->setObjectName(QStringLiteral("timelineLoop"));
    loopBox_->setToolTip(QStringLiteral("Playback repeats the loop range (L)"));
    loopBox_->setFocusPolicy(Qt::NoFocus);
    loopLabel_ = new QLabel(this);
    connect(in, &QToolButton::clicked, this, [this] { setLoopIn(); });
    connect(out, &QToolButton::clicked, this, [this] { setLoopOut(); });
    connect(loopBox_, &QCheckBox::clicked, this, [this](bool on) { setLoopEnabled(on); });
    controls->addWidget(in);
    controls->addWidget(out);
    controls->addWidget(loopBox_);
    controls->addWidget(loopLabel_);
    controls->addStretch(1);

    bar_ = new TimelineBar(this);
    bar_->onSeek = [this](std::int64_t ms) { seekTo(ms); };
    lane_ = new CostLane(this);
    lane_->onSeek = [this](std::int64_t ms) { seekTo(ms); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addLayout(controls);
    layout->addWidget(bar_);
    layout->addWidget(lane_);

    timer_ = new QTimer(this);
    timer_->setInterval(kPlaybackStepMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // restart() returns the time since the last tick and starts counting again; a stall longer
        // than 250 ms moves the scene only 250 ms of real time.
        const std::int64_t real = sinceStep_.restart();
        advance(std::min(real, kLongestStepMs));
    });
    // Pushes the initial loop state to the clock and the label, and shows the play icon, before
    // the timer first runs.
    applyLoop();
    showPlaying();
}

void SceneTimeline::watchKeysOf(QWidget* view) {
    // The view must take focus by click or tab for its key presses to reach the filter.
    view->setFocusPolicy(Qt::StrongFocus);
    view->installEventFilter(this);
}

QString SceneTimeline::shortcutsText() {
    return QStringLiteral(
        "With the scene view focused:\n\n"
        "Space\tPlay or pause\n"
        "Right\tOne cycle forward\n"
        "Left\tOne cycle back\n"
        "Home\tTo the start\n"
        "End\tTo the end of what was run\n"
        "I\tThe loop starts here\n"
        "O\tThe loop ends here\n"
        "L\tLoop on or off\n\n"
        "On the timeline: press or drag to go to a moment; press a mark to go to an edit; "
        "press a spike of the cost lane to go to that cycle.");
}

bool SceneTimeline::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // With Ctrl, Alt or Meta held the key passes on, so menu shortcuts such as Ctrl+0 still reach
    // their actions.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key->key()) {
    case Qt::Key_Space: togglePlay(); return true;
    case Qt::Key_Right: stepForward(); return true;
    case Qt::Key_Left: stepBack(); return true;
    case Qt::Key_Home: toStart(); return true;
    case Qt::Key_End: toEnd(); return true;
    case Qt::Key_I: setLoopIn(); return true;
    case Qt::Key_O: setLoopOut(); return true;
    case Qt::Key_L: setLoopEnabled(!loopOn_); return true;
    default: return false;
    }
}

void SceneTimeline::play() {
    if (clock_.playing()) return;
    clock_.setPlaying(true);
    // Starting with the scene past the loop's end jumps back to the loop's start first; nothing is
    // seeked while the scene may not run.
    if (ScenePlayer* p = host_.player(); p != nullptr && host_.mayRun()) {
        const std::int64_t from = clock_.startingPoint(p->now());
        if (from != p->now()) host_.seek(from);
    }
    // The elapsed-time count starts now, so the first tick measures only from pressing play.
    sinceStep_.start();
    timer_->start();
    showPlaying();
}

void SceneTimeline::pause() {
    clock_.setPlaying(false);
    timer_->stop();
    showPlaying();
}

void SceneTimeline::togglePlay() { playing() ? pause() : play(); }

void SceneTimeline::advance(std::int64_t realMs) {
    ScenePlayer* p = host_.player();
    // A tick while the scene may not run is dropped, and since the count was restarted that time
    // is not made up later.
    if (!clock_.playing() || p == nullptr || !host_.mayRun()) return;
    // startingPoint on every tick brings a moment past the loop's end, as after a seek there, back
    // to its start.
    host_.seek(clock_.next(clock_.startingPoint(p->now()), realMs));
}

void SceneTimeline::stepForward() {
    pause();
    ScenePlayer* p = host_.player();
    if (p == nullptr || !host_.mayRun()) return;
    const std::int64_t from = p->now();
    // A frame already run after now is found without running anything.
    if (const std::optional<std::int64_t> next = p->frameAfter(from)) {
        host_.seek(*next);
        return;
    }
    // Not run yet: on, a millisecond at a time, until the scene presents its next frame.
    for (std::int64_t t = from + 1; t <= from + kStepSearchMs; ++t) {
        host_.seek(t);
        p = host_.player();
        if (p == nullptr || p->frameAfter(from) || !host_.mayRun()) return;
    }
}

void SceneTimeline::stepBack() {
    pause();
    ScenePlayer* p = host_.player();
    if (p == nullptr || !host_.mayRun()) return;
    // With no earlier frame it goes to 0.
    host_.seek(p->frameBefore(p->now()).value_or(0));
}

void SceneTimeline::toStart() { seekTo(0); }

void SceneTimeline::toEnd() {
    // reached() is the furthest moment the scene has been run to.
    if (ScenePlayer* p = host_.player()) seekTo(p->reached());
}

void SceneTimeline::seekTo(std::int64_t ms) {
    pause();
    if (host_.player() != nullptr && host_.mayRun()) host_.seek(ms);
}

bool SceneTimeline::setSpeedQuarters(int quarters) {
    if (!clock_.setSpeedQuarters(quarters)) return false;
    speed_->setCurrentIndex(speed_->findData(quarters));
    return true;
}

void SceneTimeline::setLoopIn() {
    ScenePlayer* p = host_.player();
    if (p == nullptr) return;
    loopIn_ = p->now();
    // An Out at or before the new In is dropped, so the loop stays off until a new Out is set.
    if (loopOut_ && *loopOut_ <= loopIn_) loopOut_.reset();
    applyLoop();
}

void SceneTimeline::setLoopOut() {
    ScenePlayer* p = host_.player();
    // An Out must come after In; setting one also turns the loop on.
    if (p == nullptr || p->now() <= loopIn_) return;
    loopOut_ = p->now();
    loopOn_ = true;
    applyLoop();
}

void SceneTimeline::setLoopEnabled(bool on) {
    loopOn_ = on;
    if (on && !loopOut_) {
        ScenePlayer* p = host_.player();
        // Turning the loop on with no Out takes the furthest moment reached; if that is not past
        // In, the loop stays off and applyLoop unchecks the box.
        if (p != nullptr && p->reached() > loopIn_) loopOut_ = p->reached();
        else loopOn_ = false;
    }
    applyLoop();
}

void SceneTimeline::setLoop(std::optional<LoopRange> loop) {
    // A range of no length or before 0 turns the loop off but keeps the In and Out already set.
    if (loop && loop->lengthMs > 0 && loop->startMs >= 0) {
        loopIn_ = loop->startMs;
        loopOut_ = loop->endMs();
        loopOn_ = true;
    } else {
        loopOn_ = false;
    }
    applyLoop();
}

void SceneTimeline::applyLoop() {
    std::optional<LoopRange> loop;
    // The clock gets a range only when the loop is on and Out lies after In; the checkbox shows
    // whether it did.
    if (loopOn_ && loopOut_ && *loopOut_ > loopIn_) loop = LoopRange{loopIn_, *loopOut_ - loopIn_};
    clock_.setLoop(loop);
    loopBox_->setChecked(loop.has_value());
    loopLabel_->setText(loopOut_ ? QString("from %1 ms, %2 ms long").arg(loopIn_).arg(*loopOut_ - loopIn_)
                                 : QString("from %1 ms").arg(loopIn_));
    refresh();
}

void SceneTimeline::setMarks(std::vector<std::int64_t> marks) {
    marks_ = std::move(marks);
    refresh();
}

void SceneTimeline::refresh() {
    TimelineModel model;
    model.marks = marks_;
    model.loop = clock_.loop();
    ScenePlayer* p = host_.player();
    if (p != nullptr) {
        model.nowMs = p->now();
        model.reachedMs = p->reached();
        // What a seek reaches by running on less than the time between two snapshots.
        for (auto [from, to] : p->snapshots().cachedRanges(p->snapshotIntervalMs()))
            if (from <= model.reachedMs) model.cachedRanges.emplace_back(from, std::min(to, model.reachedMs));
    }
    // The lane keeps a pointer to the player's own cycles until the next refresh; with no player
    // it is given none.
    lane_->setCycles(p != nullptr ? &p->cycles() : nullptr, model.lengthMs());
    bar_->setModel(std::move(model));
    // The label reads the time from the model just handed to the bar.
    timeLabel_->setText(QString("%1 ms").arg(bar_->model().nowMs));
}

void SceneTimeline::showPlaying() {
    playButton_->setIcon(style()->standardIcon(clock_.playing() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

}  // namespace sparkwell
