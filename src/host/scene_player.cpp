/*
 * Plays a scene's script on virtual time and moves it to any moment. runTo steps the headless
 * platform forward. At each moment it runs the due statements, takes a snapshot on each multiple
 * of the interval and counts down the current Wait. seek and replaceScript go back by restoring
 * the latest snapshot at or before the target, or by starting a new session, and then run forward.
 * reached_ and statementsRunAtReached_ outlive sessions, so a stretch that runs again is marked as
 * replay and its message boxes stay quiet. Each presented frame adds its live particle count and
 * real work time to cycles_ the first time its moment is run.
 */
#include "host/scene_player.h"

#include <algorithm>
#include <chrono>

namespace sparkwell {
namespace {

// Real elapsed microseconds, used only for the cost of frames; virtual time comes from the
// platform.
std::int64_t steadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A Wait's length as the runner takes it, or nothing when it cannot be told beforehand.
std::optional<std::int32_t> waitLength(ScriptRunner& runner, const Statement& s) {
    if (s.kind != Statement::Kind::Wait) return std::nullopt;
    Value ms;
    // A failed evaluation or a non-numeric value gives nothing. Evaluation uses the runner's
    // current session, so expressions such as the host handles read as they are now.
    if (runner.evaluate(s.value, ms) || !ms.isNumeric()) return std::nullopt;
    try {
        return ms.toInt32();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

ScenePlayer::ScenePlayer(Scene scene, std::size_t budgetBytes, Prepare prepare)
    : scene_(std::move(scene)), prepare_(std::move(prepare)), store_(budgetBytes) {
    startSession();
    // Runs the statements due at 0 and takes the first snapshot, since 0 is a multiple of any
    // interval.
    runTo(0);
}

void ScenePlayer::startSession() {
    // The snapshots belong to the session being discarded, so all of them go.
    store_.clear();
    // The runner holds references into the session, so it is destroyed before the session is.
    runner_.reset();
    session_.reset();
    session_ = std::make_unique<SceneSession>(scene_.background, scene_.seed);
    if (prepare_) prepare_(*session_);
    // The player's hook is installed after prepare_ has run; it notes the frame's cost before the
    // host's onRedraw sees it.
    session_->host.onRedraw([this](const Rect& rect) {
        recordFrame();
        if (onRedraw) onRedraw(rect);
    });
    runner_ = std::make_unique<ScriptRunner>(session_->control, session_->host, session_->platform, scene_.assetsFolder);
    // reached_, cycles_ and statementTimes_ are not reset: they describe the timeline, so a run
    // from 0 again counts as replay up to reached_.
    statement_ = 0;
    waitLeftMs_ = 0;
    scriptError_.reset();
    lastWorkMark_ = steadyMicros();
}

void ScenePlayer::seek(std::int64_t t) {
    t = std::clamp<std::int64_t>(t, 0, kMaxVirtualTimeMs);
    // Example: at now 200, seeking 3000 with a snapshot at 2500 restores 2500 and runs 500 ms
    // instead of 2800. Seeking 100 restores the snapshot at or before 100, or starts over at 0
    // when there is none.
    const TimelineSnapshot* from = store_.latestAtOrBefore(t);
    // Back, or ahead over a stretch run before: from the snapshot nearest before t.
    if (t < now() || (from != nullptr && from->timeMs > now())) {
        if (from != nullptr) restore(*from);
        else startSession();
    }
    // In every case the run forward ends exactly at t.
    runTo(t);
}

void ScenePlayer::restore(const TimelineSnapshot& snapshot) {
    // A session whose timers are no longer those of the snapshot starts again from the start.
    if (!restoreSnapshot(*session_, snapshot.session)) {
        startSession();
        return;
    }
    statement_ = snapshot.statement;
    waitLeftMs_ = snapshot.waitLeftMs;
    runner_->setWaitedMs(snapshot.waitedMs);
    scriptError_ = snapshot.scriptError;
    // Restarts the cost clock so that the next frame's time leaves out the restore.
    lastWorkMark_ = steadyMicros();
}

void ScenePlayer::runTo(std::int64_t t) {
    for (;;) {
        const TimelineSnapshot* last = store_.latestAtOrBefore(now());
        // The snapshot is taken before the due statements run, so restoring it and running to the
        // same moment runs them again. The check against the latest snapshot keeps one snapshot
        // per moment when a moment is visited twice.
        if (now() % intervalMs_ == 0 && (last == nullptr || last->timeMs != now())) takeSnapshot();
        runStatementsDueNow();
        // The break comes after the due statements, so the session at t has run them.
        if (now() >= t) break;
        std::int64_t step = t - now();
        if (!scriptDone() && waitLeftMs_ > 0) step = std::min<std::int64_t>(step, waitLeftMs_);
        // Example: with interval 500, now 730, t 2000 and 100 ms left of a Wait, step = min(1270,
        // 100, 1000 - 730) = 100.
        step = std::min(step, (now() / intervalMs_ + 1) * intervalMs_ - now());
        // Stopping at reached_ lets replaying_ switch exactly where the new stretch begins.
        if (now() < reached_) step = std::min(step, reached_ - now());
        replaying_ = now() + step <= reached_;
        session_->platform.setDesktopBoxesQuiet(replaying_);
        letTimePass(step);
        if (!scriptDone() && waitLeftMs_ > 0) waitLeftMs_ -= static_cast<std::int32_t>(step);
        if (now() > reached_) {
            reached_ = now();
            statementsRunAtReached_ = false;
        }
    }
    replaying_ = false;
    session_->platform.setDesktopBoxesQuiet(false);
}

void ScenePlayer::runStatementsDueNow() {
    const auto& statements = scene_.script.statements;
    // While a Wait still has time left, no statement is due.
    if (scriptDone() || waitLeftMs_ > 0) return;
    // At reached_, the statements are a replay only if they have already run there once.
    replaying_ = now() < reached_ || (now() == reached_ && statementsRunAtReached_);
    session_->platform.setDesktopBoxesQuiet(replaying_);
    // Statements run back to back at the same moment until one leaves a wait above zero; a Wait of
    // 0 goes straight on.
    while (!scriptDone() && waitLeftMs_ == 0) {
        // The index moves on before the statement runs, so a failing statement is not run again;
        // scriptError_ then makes scriptDone() true.
        const std::size_t i = statement_++;
        // Only a statement's first run records its time; a replay finds the time already there.
        if (statementTimes_.size() == i) statementTimes_.push_back(now());
        std::int32_t waitMs = 0;
        if (auto error = runner_->runStatement(statements[i], waitMs)) {
            scriptError_ = std::move(error);
            break;
        }
        waitLeftMs_ = waitMs;
    }
    if (now() == reached_) statementsRunAtReached_ = true;
}

void ScenePlayer::letTimePass(std::int64_t ms) {
    // The mark is set before time passes, so a frame presented during this step is charged the
    // work from here.
    lastWorkMark_ = steadyMicros();
    session_->platform.advance(ms);
}

void ScenePlayer::takeSnapshot() {
    TimelineSnapshot snapshot;
    snapshot.timeMs = now();
    snapshot.statement = statement_;
    snapshot.waitLeftMs = waitLeftMs_;
    snapshot.waitedMs = runner_->waitedMs();
    snapshot.scriptError = scriptError_;
    const TimelineSnapshot* before = store_.latestAtOrBefore(now());
    // Given the latest earlier snapshot, pictures that did not change are shared with it.
    snapshot.session = sparkwell::takeSnapshot(*session_, before ? &before->session : nullptr);
    store_.add(std::move(snapshot), focus());
}

std::vector<std::int64_t> ScenePlayer::focus() const {
    std::vector<std::int64_t> moments{now()};
    if (editFocus_) moments.push_back(*editFocus_);
    return moments;
}

void ScenePlayer::recordFrame() {
    const std::int64_t at = now();
    const std::int64_t mark = steadyMicros();
    // The mark moves even when the frame is not recorded, so each cycle's time starts at the frame
    // before it.
    const std::int64_t micros = mark - lastWorkMark_;
    lastWorkMark_ = mark;
    // A frame at or before the last recorded moment adds nothing, whether it is a replay or a
    // second frame in the same millisecond; this keeps cycles_ in time order.
    if (!cycles_.empty() && at <= cycles_.back().timeMs) return;
    if (cycles_.size() >= kMaxCostLaneCycles) return;
    const EngineState& state = session_->context.state();
    // An upper index of -1 counts no particles; the clamp keeps the loop inside the particle
    // array.
    const int upper = std::clamp<int>(state.ParticleUpperIndex, -1, kHighestParticleIndex);
    std::int32_t live = 0;
    for (int i = 0; i <= upper; ++i) live += state.Particles[static_cast<std::size_t>(i)].Dead ? 0 : 1;
    cycles_.push_back({at, live, static_cast<std::int32_t>(std::clamp<std::int64_t>(micros, 0, INT32_MAX))});
}

std::optional<std::int64_t> ScenePlayer::frameBefore(std::int64_t t) const {
    // Example: with frames at 10, 20 and 30 and t 20, this gives 10 and frameAfter gives 30. Both
    // rely on cycles_ being sorted by time.
    auto it = std::lower_bound(cycles_.begin(), cycles_.end(), t,
                               [](const CycleCost& c, std::int64_t time) { return c.timeMs < time; });
    if (it == cycles_.begin()) return std::nullopt;
    return std::prev(it)->timeMs;
}

std::optional<std::int64_t> ScenePlayer::frameAfter(std::int64_t t) const {
    auto it = std::upper_bound(cycles_.begin(), cycles_.end(), t,
                               [](std::int64_t time, const CycleCost& c) { return time < c.timeMs; });
    if (it == cycles_.end()) return std::nullopt;
    return it->timeMs;
}

std::optional<std::int64_t> ScenePlayer::statementTime(std::size_t i) const {
    if (i < statementTimes_.size()) return statementTimes_[i];
    return std::nullopt;
}

void ScenePlayer::replaceScript(Script script) {
    const auto& before = scene_.script.statements;
    const auto& after = script.statements;
    std::size_t d = 0;
    while (d < before.size() && d < after.size() && canonicalText(before[d]) == canonicalText(after[d])) ++d;
    if (d == before.size() && d == after.size()) return;

    // The moment the change first matters, and how the snapshots' places move with it.
    const std::optional<std::int32_t> oldLength = d < before.size() ? waitLength(*runner_, before[d]) : std::nullopt;
    const std::optional<std::int32_t> newLength = d < after.size() ? waitLength(*runner_, after[d]) : std::nullopt;
    const std::int32_t newWait = newLength.value_or(0);
    std::int64_t changeMs = kMaxVirtualTimeMs;
    std::function<bool(TimelineSnapshot&)> keep;
    if (d < before.size()) {
        // Statement d changed: what stands before it stays; inside a Wait that only got longer
        // or shorter, the place moves with it.
        const bool waitsOnly = oldLength.has_value() && newLength.has_value();
        const std::int32_t oldWait = oldLength.value_or(0);
        // Example: if statement d began at 1000 as Wait 500 and is now Wait 800, nothing differs
        // before 1500. If d never ran, changeMs stays at the maximum and nothing already run is
        // dropped.
        if (auto began = statementTime(d)) changeMs = *began + (waitsOnly ? std::min(oldWait, newWait) : 0);
        keep = [=](TimelineSnapshot& s) {
            // A snapshot's statement is the next one to run, so a value of at most d means d had
            // not yet begun.
            if (s.statement <= d) return true;
            if (s.statement != d + 1 || s.scriptError || !waitsOnly) return false;
            // Example: an old Wait 500 with 200 left has 300 elapsed. As Wait 800 the snapshot
            // keeps 500 left; as Wait 250 it is dropped.
            const std::int32_t elapsed = oldWait - s.waitLeftMs;
            if (elapsed > newWait) return false;
            s.waitLeftMs = newWait - elapsed;
            s.waitedMs += newWait - oldWait;
            return true;
        };
        // Times from d on are dropped, but d's own start stays when only its wait changed.
        statementTimes_.resize(std::min(statementTimes_.size(), d + (waitsOnly ? 1 : 0)));
    } else {
        // Lines added after the end: the old script ended at endMs, and a snapshot after that
        // is inside the first added Wait, or past what the added lines change.
        std::optional<std::int64_t> endMs;
        // With no statements before, the old script ended at 0.
        if (d == 0) {
            endMs = 0;
        } else if (auto began = statementTime(d - 1)) {
            // The old script ended when its last statement began, plus that statement's wait if it
            // was a Wait.
            endMs = *began + waitLength(*runner_, before[d - 1]).value_or(0);
        }
        if (endMs) changeMs = *endMs + newWait;
        keep = [=](TimelineSnapshot& s) {
            // Snapshots before the end, ones stopped by an error and ones still waiting stay as
            // they are.
            if (s.statement < d || s.scriptError || s.waitLeftMs > 0) return true;
            if (!endMs || s.timeMs == *endMs) return true;
            const std::int64_t elapsed = s.timeMs - *endMs;
            // Example: with the old end at 2000, a first added Wait 1000 and a snapshot at 2300,
            // the snapshot moves into that wait with 700 left. A snapshot at 3200, or one after
            // any other first added statement, is dropped.
            if (!newLength || elapsed > newWait) return false;
            s.statement = d + 1;
            s.waitLeftMs = static_cast<std::int32_t>(newWait - elapsed);
            s.waitedMs += newWait;
            return true;
        };
    }
    store_.revise(keep);
    // Frames past the change are forgotten, and reached_ moves back so the changed stretch runs as
    // new rather than as replay.
    std::erase_if(cycles_, [changeMs](const CycleCost& c) { return c.timeMs > changeMs; });
    if (changeMs < reached_) {
        reached_ = changeMs;
        statementsRunAtReached_ = false;
    }
    scene_.script = std::move(script);

    // The scene goes back to the moment it stood at, from the latest kept snapshot or from a new
    // session.
    const std::int64_t target = now();
    const TimelineSnapshot* from = store_.latestAtOrBefore(target);
    if (from != nullptr) restore(*from);
    else startSession();
    runTo(target);
}

}  // namespace sparkwell
