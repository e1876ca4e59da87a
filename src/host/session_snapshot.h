#pragma once
#include "host/scene_session.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace sparkwell {

// Everything a scene session's run depends on at one moment: the platform's clock, timers and
// queue, the handle tables, the engine state and generator, the event log and status line, the
// component's surfaces and fields, the tool windows, the host's picture and the events the host
// received. Restored into the same session, the run goes on exactly as it did from there.
//
// Pictures that did not change since the snapshot before are shared with it, not copied: the
// sprites and the saved background seldom change while a scene plays.
struct SessionSnapshot {
    HeadlessPlatform::Snapshot platform;
    Graphics::Tables graphics;
    EngineContext::Snapshot context;
    ToolWindowSet::Snapshot windows;
    ParticleControl::Internals internals;
    std::int32_t hostWindow = 0;
    Rect hostRect;
    bool particlesVisible = false;
    std::shared_ptr<const Surface> picScreen;
    std::shared_ptr<const Surface> picBackground;
    std::array<std::shared_ptr<const Surface>, 4> picPart;
    std::array<std::shared_ptr<const Surface>, 4> picMask;
    std::shared_ptr<const Surface> hostPicture;
    int hostRedraws = 0;
    Rect hostLastRedraw;
    std::vector<RecordedEvent> events;

    // The memory it holds besides its pictures, which snapshots may share.
    std::size_t bytesBesidesPictures() const { return otherBytes_; }
    // Every picture it holds, shared or not.
    std::vector<const Surface*> pictures() const;
    // Its whole size, as if it shared nothing.
    std::size_t bytes() const;

private:
    std::size_t otherBytes_ = 0;
    friend SessionSnapshot takeSnapshot(SceneSession&, const SessionSnapshot*);
};

// The memory one picture of a snapshot holds.
std::size_t surfaceBytes(const Surface& surface);

// previous, when given, is the snapshot to share unchanged pictures with.
SessionSnapshot takeSnapshot(SceneSession& session, const SessionSnapshot* previous = nullptr);

// False, changing nothing, when the session's timers are not those of the snapshot.
bool restoreSnapshot(SceneSession& session, const SessionSnapshot& snapshot);

}  // namespace sparkwell
