#include "host/session_snapshot.h"

namespace sparkwell {
namespace {

// The Picture a surface shows when cleared is shared by its copies and not counted here; it is
// the background or a sprite, the same in every snapshot.
std::size_t pictureBytes(const Surface& surface) { return sizeof(Surface) + surface.pixels().size() * sizeof(Pixel); }

// The surface as it is now: the earlier copy when nothing changed, else a new copy.
std::shared_ptr<const Surface> keep(const Surface& now, const std::shared_ptr<const Surface>* before) {
    if (before != nullptr && *before && **before == now) return *before;
    return std::make_shared<const Surface>(now);
}

}  // namespace

std::size_t surfaceBytes(const Surface& surface) { return pictureBytes(surface); }

std::vector<const Surface*> SessionSnapshot::pictures() const {
    std::vector<const Surface*> all{picScreen.get(), picBackground.get(), hostPicture.get()};
    for (std::size_t k = 0; k < 4; ++k) {
        all.push_back(picPart[k].get());
        all.push_back(picMask[k].get());
    }
    return all;
}

std::size_t SessionSnapshot::bytes() const {
    std::size_t total = otherBytes_;
    for (const Surface* picture : pictures()) total += pictureBytes(*picture);
    return total;
}

SessionSnapshot takeSnapshot(SceneSession& session, const SessionSnapshot* previous) {
    SessionSnapshot s;
    std::size_t bytes = sizeof(SessionSnapshot);
    s.platform = session.platform.snapshot();
    bytes += s.platform.bytes();
    s.graphics = session.platform.graphics().tables();
    bytes += (s.graphics.surfaces.size() + s.graphics.windows.size()) * 40;
    s.context = session.context.snapshot();
    bytes += sizeof(EngineState) + s.context.log.size() + s.context.status.size();
    s.windows = session.windows.snapshot();
    bytes += s.windows.bytes();
    ParticleControl& control = session.control;
    s.internals = control.internals();
    s.hostWindow = control.HostWindow;
    s.hostRect = control.HostRect;
    s.particlesVisible = control.ParticlesVisible;
    s.picScreen = keep(control.picScreen, previous ? &previous->picScreen : nullptr);
    s.picBackground = keep(control.picBackground, previous ? &previous->picBackground : nullptr);
    for (std::size_t k = 0; k < 4; ++k) {
        s.picPart[k] = keep(control.picPart[k], previous ? &previous->picPart[k] : nullptr);
        s.picMask[k] = keep(control.picMask[k], previous ? &previous->picMask[k] : nullptr);
    }
    s.hostPicture = keep(session.host.surface(), previous ? &previous->hostPicture : nullptr);
    s.hostRedraws = session.host.redrawCount();
    s.hostLastRedraw = session.host.lastRedrawRect();
    s.events = session.events;
    bytes += s.events.size() * sizeof(RecordedEvent);
    s.otherBytes_ = bytes;
    return s;
}

bool restoreSnapshot(SceneSession& session, const SessionSnapshot& s) {
    // The one thing that can refuse goes first, so that a refusal changes nothing.
    if (!session.platform.restore(s.platform)) return false;
    // Windows first: the handlers their widgets raise may write the models, restored next.
    session.windows.restore(s.windows);
    session.context.restore(s.context);
    ParticleControl& control = session.control;
    control.restoreInternals(s.internals);
    control.HostWindow = s.hostWindow;
    control.HostRect = s.hostRect;
    control.ParticlesVisible = s.particlesVisible;
    control.picScreen = *s.picScreen;
    control.picBackground = *s.picBackground;
    for (std::size_t k = 0; k < 4; ++k) {
        control.picPart[k] = *s.picPart[k];
        control.picMask[k] = *s.picMask[k];
    }
    session.host.surface() = *s.hostPicture;
    session.host.restoreRedraws(s.hostRedraws, s.hostLastRedraw);
    session.events = s.events;
    session.platform.graphics().restoreTables(s.graphics);
    // What the widgets' handlers touched goes back too, and the clock and timers after them.
    session.windows.restore(s.windows);
    session.context.restore(s.context);
    session.platform.restore(s.platform);
    return true;
}

}  // namespace sparkwell
