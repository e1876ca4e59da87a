/*
 * Host commands of ParticleControl that clear, stop, pause, resume, hide and show the particles,
 * and swap or move the surface they are drawn on. Each body runs inside runGuarded under its own
 * routine code, so a failure shows the "Unexpected error..." box and returns normally, keeping
 * whatever steps already ran. Clear, stop, pause, resume, hide and show each set the shared status
 * line and put a line on top of the event log, both held by the EngineContext.
 */
#include "control/guarded.h"
#include "control/particle_control.h"
#include "platform/platform.h"

#include <string>

namespace sparkwell {

void ParticleControl::ClearParticles() {
    runGuarded(context_.platform(), "A5", [this] {
        context_.setStatusLine("Clear particles command received.");
        context_.logOnTop(": Particles cleared");
        wipeHostRectangle();
    });
}

void ParticleControl::StopParticles() {
    runGuarded(context_.platform(), "A6", [this] {
        ParticlesVisible = false;
        // Unlike PauseParticles, Stop also hides and wipes, so a later resume shows nothing until
        // ShowParticles sets ParticlesVisible again.
        tmrInit_->setEnabled(false);
        wipeHostRectangle();
        context_.setStatusLine("Stop engine command received.");
        context_.logOnTop(": Engine stopped");
    });
}

void ParticleControl::PauseParticles() {
    runGuarded(context_.platform(), "A7", [this] {
        EngineState& s = state();
        // Visibility is left as it was, so particles stay on screen, frozen, while paused.
        tmrInit_->setEnabled(false);
        // A finished series starts afresh on the next resume.
        if (s.RenderedCycles >= s.RenderCycleAmount.toDouble()) s.RenderedCycles = 0;
        context_.setStatusLine("Pause engine command received.");
        context_.logOnTop(": Engine paused");
    });
}

void ParticleControl::ResumeParticles() {
    // This call sits outside the guard, so anything it throws reaches the caller with no report.
    inUseAgain();
    runGuarded(context_.platform(), "A8", [this] {
        tmrInit_->setEnabled(true);
        context_.setStatusLine("Resume engine command received.");
        context_.logOnTop(": Engine resumed");
    });
}

void ParticleControl::HideParticles() {
    runGuarded(context_.platform(), "A9", [this] {
        ParticlesVisible = false;
        wipeHostRectangle();
        context_.setStatusLine("Hide particles command received.");
        context_.logOnTop(": Particles hidded");
    });
}

void ParticleControl::ShowParticles() {
    runGuarded(context_.platform(), "A10", [this] {
        ParticlesVisible = true;
        context_.setStatusLine("Show particles command received.");
        context_.logOnTop(": Particles showing");
    });
}

void ParticleControl::UpdateFrame(const Value& OEPS) {
    inUseAgain();
    runGuarded(context_.platform(), "A11", [&] {
        EngineState& s = state();
        // The text is built before HostDC changes, so it can show both the new handle and the one
        // being replaced.
        context_.setStatusLine("Update SL frame command receive: new SL hDC: " + OEPS.toText() +
                                    ": previous SL hDC: " + std::to_string(s.HostDC));
        context_.logAtBottom(": New SL-frame loaded");
        // The old device context is deleted before HostDC takes the new handle; the other order
        // would delete the new one.
        context_.platform().graphics().deleteDC(s.HostDC);
        s.HostDC = OEPS.toInt32();
        saveBackground();
        picBackground.refresh();
        // Width is still a dynamic value and is converted here, while Height is already a 16-bit
        // number.
        picScreen.resize(s.Width.toInt32(), s.Height);
        picScreen.setPicture(picBackground.image());
    });
}

void ParticleControl::UpdateFrameInternal(const Value& W2, const Value& H2, const Value& X2, const Value& Y2) {
    runGuarded(context_.platform(), "A12", [&] {
        EngineState& s = state();
        // Particles are stopped and hidden first; if a conversion below fails, they stay stopped
        // and hidden, with the fields before it already changed.
        ParticlesVisible = false;
        tmrInit_->setEnabled(false);
        wipeHostRectangle();
        s.Width = W2;
        s.Height = H2.toInt16();
        s.XPos = X2;
        s.YPos = Y2;
        // The new geometry must be stored before the surfaces are sized and the host rectangle and
        // background are taken from it.
        sizeWorkingSurfaces();
        updateHostRect();
        saveBackground();
        picScreen.setPicture(picBackground.image());
        // Whatever it was before, the engine now runs and shows its particles.
        ParticlesVisible = true;
        tmrInit_->setEnabled(true);
    });
}

void ParticleControl::ResizeAndReposition(const Value& W1, const Value& H1, const Value& X1, const Value& Y1) {
    runGuarded(context_.platform(), "A58", [&] {
        // Any non-numeric argument ends the call silently, with no report and nothing changed.
        if (!W1.isNumeric() || !H1.isNumeric() || !X1.isNumeric() || !Y1.isNumeric()) return;
        // UpdateFrameInternal has its own guard, A12, so its failures are reported under that code
        // and the redraw below still runs.
        UpdateFrameInternal(W1, H1, X1, Y1);
        context_.platform().graphics().redrawWindow(HostWindow, HostRect, kRedrawFlags);
        context_.refreshDesigner();
    });
}

}  // namespace sparkwell
