#pragma once
#include "host/scene_session.h"
#include "host/snapshot_store.h"
#include "script/script_ast.h"
#include "script/script_runner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// One presented frame of a scene, as a cost lane shows it.
struct CycleCost {
    std::int64_t timeMs = 0;
    std::int32_t liveParticles = 0;
    std::int32_t micros = 0;  // the work since the frame before: the cycle's own time
};

// The most frames a player remembers the cost of: 16 MB of them.
inline constexpr std::size_t kMaxCostLaneCycles = std::size_t{1} << 20;

// Plays a scene on virtual time and goes to any moment of it: forward by running on, back (or
// far ahead, over a stretch already run) from the nearest snapshot before the moment. The
// session at t is exactly the one a straight run of the script to t leaves: the script's
// statements due at t have run, and so have the timer ticks due at t.
//
// The script is run a statement at a time, so that its place can be kept in a snapshot; a Wait
// lets its time pass in the player's steps. A script that fails stops where it failed and the
// scene runs on without it, as a host's scene does.
class ScenePlayer {
public:
    struct Scene {
        Image background;
        Script script;
        std::string assetsFolder;
        std::uint64_t seed = 1;
    };
    // Called on each session the player makes (the first, and any made anew) before anything
    // of the script runs: where a host hooks its view and handlers.
    using Prepare = std::function<void(SceneSession&)>;

    explicit ScenePlayer(Scene scene, std::size_t budgetBytes = kDefaultSnapshotBudgetBytes, Prepare prepare = {});

    // Each frame the scene presents, after the player noted it: where a host shows it. The
    // player owns the session's redraw hook; a Prepare must leave it alone.
    std::function<void(const Rect&)> onRedraw;

    SceneSession& session() { return *session_; }
    const Scene& scene() const { return scene_; }
    std::int64_t now() const { return session_->platform.now(); }
    // The furthest moment run to so far.
    std::int64_t reached() const { return reached_; }
    // Brings the scene to t, clamped to 0 .. a day.
    void seek(std::int64_t t);
    // True while a stretch already shown is run again: its message boxes are not shown again.
    bool replaying() const { return replaying_; }

    const std::optional<RuntimeError>& scriptError() const { return scriptError_; }
    bool scriptDone() const { return statement_ >= scene_.script.statements.size() || scriptError_.has_value(); }

    // The script changed (an edit made at a moment, or taken back). The snapshots before the
    // first statement that differs stay; the scene is then brought back to where it stood.
    void replaceScript(Script script);
    // The moment of the author's last edit, around which snapshots are kept dense.
    void setEditFocus(std::optional<std::int64_t> ms) { editFocus_ = ms; }

    SnapshotStore& snapshots() { return store_; }
    const SnapshotStore& snapshots() const { return store_; }
    // How often a snapshot is taken while the scene runs past what it has run before.
    void setSnapshotIntervalMs(std::int64_t ms) { intervalMs_ = ms > 0 ? ms : 1; }
    std::int64_t snapshotIntervalMs() const { return intervalMs_; }

    // The frames presented so far, in time order, each once (a stretch run again adds none).
    const std::vector<CycleCost>& cycles() const { return cycles_; }
    // The moments of the presented frames around t: the latest before it and the first after
    // it within the run so far, if any.
    std::optional<std::int64_t> frameBefore(std::int64_t t) const;
    std::optional<std::int64_t> frameAfter(std::int64_t t) const;

private:
    void startSession();
    void hookSession();
    void restore(const TimelineSnapshot& snapshot);
    void runTo(std::int64_t t);
    void runStatementsDueNow();
    void letTimePass(std::int64_t ms);
    void takeSnapshot();
    std::vector<std::int64_t> focus() const;
    void recordFrame();
    // When statement i of the script began, as far as the run has gone.
    std::optional<std::int64_t> statementTime(std::size_t i) const;

    Scene scene_;
    Prepare prepare_;
    std::unique_ptr<SceneSession> session_;
    std::unique_ptr<ScriptRunner> runner_;
    std::size_t statement_ = 0;
    std::int32_t waitLeftMs_ = 0;
    std::optional<RuntimeError> scriptError_;
    SnapshotStore store_;
    std::int64_t intervalMs_ = 500;
    std::int64_t reached_ = 0;
    bool statementsRunAtReached_ = false;
    bool replaying_ = false;
    std::optional<std::int64_t> editFocus_;
    std::vector<CycleCost> cycles_;
    std::vector<std::int64_t> statementTimes_;  // when each statement ran, in script order
    std::int64_t lastWorkMark_ = 0;  // steady-clock microseconds when the current cycle's work began
};

}  // namespace sparkwell
