#include "control/particle_control.h"

#include "control/guarded.h"
#include "engine/render_cycle.h"
#include "platform/platform.h"

namespace sparkwell {

ParticleControl::ParticleControl(EngineContext& context)
    : context_(context),
      tmrInit_(context.platform().createTimer(10, false, [this] { tmrInit_Timer(); })),
      tmrPreRender_(context.platform().createTimer(1, false, [this] { tmrPreRender_Timer(); })),
      // The relay polls for the windows' commands for the component's whole life.
      FormTimer_(context.platform().createTimer(10, true, [this] { FormTimer_Timer(); })),
      run_{context.state(), context.random(), context.platform(), picScreen,     picPart, picMask,
           *tmrInit_,       *tmrPreRender_,   ParticlesVisible,   spriteRasterOp_, *this} {
    Platform& platform = context_.platform();
    // Slot surfaces measure what an empty picture box measures until a picture is loaded.
    for (Surface& part : picPart) part = Surface(16, 16);
    picMask[0] = Surface(15, 15);
    for (std::size_t k = 1; k < picMask.size(); ++k) picMask[k] = Surface(14, 14);
    picScreenDC_ = platform.graphics().attach(picScreen);
    picBackgroundDC_ = platform.graphics().attach(picBackground);
    for (std::size_t k = 0; k < picPart.size(); ++k) {
        picPartDC_[k] = platform.graphics().attach(picPart[k]);
        picMaskDC_[k] = platform.graphics().attach(picMask[k]);
    }
}

ParticleControl::~ParticleControl() {
    *alive_ = false;
    // An embedder that only destroys the component leaves no window, timer or host context behind.
    if (!terminated_) UserControl_Terminate();
    FormTimer_.reset();
    tmrInit_.reset();
    tmrPreRender_.reset();
    // Teardown may have released these already; a released handle stays dead, so detaching
    // it again does nothing.
    Graphics& graphics = context_.platform().graphics();
    graphics.detach(picScreenDC_);
    graphics.detach(picBackgroundDC_);
    for (std::size_t k = 0; k < picPart.size(); ++k) {
        graphics.detach(picPartDC_[k]);
        graphics.detach(picMaskDC_[k]);
    }
}

// A cycle's event may see the host destroy this component; the cycle then returns at once and
// nothing of this object is touched after it.
void ParticleControl::tmrInit_Timer() {
    runGuarded(context_.platform(), "A2", [this] { runRenderCycle(run_); });
}

void ParticleControl::tmrPreRender_Timer() {
    runGuarded(context_.platform(), "A5", [this] { runPreRendering(run_); });
}

void ParticleControl::seriesEnded() {
    if (state().ActionAfterRenderCycle == 0) {
        StopParticles();
    } else {
        PauseParticles();
    }
}

AfterEvent ParticleControl::raiseEvent(const std::function<void(std::int16_t)>& handler, std::int16_t value) {
    if (!handler) return AfterEvent::RunGoesOn;
    // The handler runs from a copy, so its captures live until it returns even when it destroys
    // this component (and the handler it holds); afterwards only the shared flag is read.
    const std::function<void(std::int16_t)> held = handler;
    const std::shared_ptr<const bool> alive = alive_;
    held(value);
    return *alive ? AfterEvent::RunGoesOn : AfterEvent::OwnerGone;
}

void ParticleControl::wipeHostRectangle() {
    EngineState& s = state();
    picScreen.clear();
    Graphics& graphics = context_.platform().graphics();
    graphics.bitBlt(s.HostDC, s.XPos.toInt32(), s.YPos.toInt32(), s.Width.toInt32(), s.Height, picScreenDC_, 0, 0,
                    static_cast<std::uint32_t>(RasterOp::SrcCopy));
    graphics.redrawWindow(HostWindow, HostRect, kRedrawFlags);
}

void ParticleControl::sizeWorkingSurfaces() {
    EngineState& s = state();
    const int width = s.Width.toInt32();
    picBackground.resize(width, s.Height);
    picScreen.resize(width, s.Height);
}

void ParticleControl::updateHostRect() {
    EngineState& s = state();
    const double x = s.XPos.toDouble();
    const double y = s.YPos.toDouble();
    // Numeric sums, also when both terms arrived as text.
    HostRect = Rect{nearestInt32(x), nearestInt32(y), nearestInt32(x + s.Width.toDouble()), nearestInt32(y + s.Height)};
}

void ParticleControl::saveBackground() {
    EngineState& s = state();
    context_.platform().graphics().bitBlt(picBackgroundDC_, 0, 0, s.Width.toInt32(), s.Height, s.HostDC,
                                          s.XPos.toInt32(), s.YPos.toInt32(),
                                          static_cast<std::uint32_t>(RasterOp::SrcCopy));
}

void ParticleControl::presentFrame() {
    EngineState& s = state();
    Graphics& graphics = context_.platform().graphics();
    graphics.bitBlt(s.HostDC, s.XPos.toInt32(), s.YPos.toInt32(), s.Width.toInt32(), s.Height, picScreenDC_, 0, 0,
                    static_cast<std::uint32_t>(RasterOp::SrcCopy));
    graphics.redrawWindow(HostWindow, HostRect, kRedrawFlags);
}

}  // namespace sparkwell

namespace sparkwell {

ParticleControl::Internals ParticleControl::internals() const {
    return {picScreenDC_, picBackgroundDC_, picPartDC_,    picMaskDC_,
            spriteRasterOp_, run_.statusText, run_.swirlWidth, terminated_};
}

void ParticleControl::restoreInternals(const Internals& internals) {
    picScreenDC_ = internals.picScreenDC;
    picBackgroundDC_ = internals.picBackgroundDC;
    picPartDC_ = internals.picPartDC;
    picMaskDC_ = internals.picMaskDC;
    spriteRasterOp_ = internals.spriteRasterOp;
    run_.statusText = internals.statusText;
    run_.swirlWidth = internals.swirlWidth;
    terminated_ = internals.terminated;
}

}  // namespace sparkwell
