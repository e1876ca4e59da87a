#include "engine/render_cycle.h"

#include "control/particle_control.h"
#include "designer/frm_debug.h"
#include "engine/composition.h"
#include "engine/life.h"
#include "engine/movement.h"
#include "platform/platform.h"

#include <string>

namespace sparkwell {
namespace {

const char* trueFalse(bool b) { return b ? "True" : "False"; }

void endSeries(ParticleControl& control) {
    EngineState& s = control.state();
    logOnTop(control.context(), ": End of " + s.RenderCycleAmount.toText() + " render cycles");
    if (s.ActionAfterRenderCycle == 0) {
        control.StopParticles();
    } else {
        control.PauseParticles();
    }
}

void renderParticleStep(ParticleControl& control, int i) {
    EngineState& s = control.state();
    Random& random = control.context().random();
    Particle& p = s.particle(i);
    double swirl = 0;
    if (!p.Dead) {
        swirl = drawSwirlOffset(s, random);
        moveParticle(s, random, p, swirl);
        applyGravity(s, p);
        ageParticle(p);
    }
    testDeathAndPictureStage(s, p);
    if (p.Dead) {
        double notCarried = 0;
        rebirth(s, random, p, Placement::Rebirth, swirl, notCarried);
        return;  // a reborn particle waits for the next cycle to be drawn
    }
    p.Life = sub16(p.Life, 1);
    control.context().platform().doEvents();
    drawParticle(control, i);

    if (i == s.ParticleUpperIndex && control.ParticlesVisible) {
        control.presentFrame();
        if (control.CyclesRendered) control.CyclesRendered(s.RenderedCycles);
        setStatusLine(control.context(), std::string("Engine running: Particles visible = ") +
                                              trueFalse(control.ParticlesVisible) + ": Cycle = " +
                                              std::to_string(s.RenderedCycles) + " of " +
                                              s.RenderCycleAmount.toText() + ": Current SL hDC = " +
                                              std::to_string(s.HostDC));
    }
}

void preRenderParticleStep(ParticleControl& control, int i, double& carried) {
    EngineState& s = control.state();
    Random& random = control.context().random();
    Particle& p = s.particle(i);
    // No swirl, gravity or aging while pre-rendering: the carried term stands in for the swirl.
    if (!p.Dead) moveParticlePreRender(s, random, p, carried);
    testDeathAndPictureStage(s, p);
    if (p.Dead) {
        rebirth(s, random, p, Placement::PreRenderRebirth, carried, carried);
        return;
    }
    p.Life = sub16(p.Life, 1);
    control.context().platform().doEvents();
    drawParticle(control, i);
}

void preRenderCycle(ParticleControl& control, int cycle, double& carried) {
    EngineState& s = control.state();
    setStatusLine(control.context(), "Engine Prerendering: Cycle = " + std::to_string(cycle) + " of " +
                                         std::to_string(s.PreRenderCyclesAmount) + ": Particles visible = " +
                                         trueFalse(control.ParticlesVisible) + ": Current SL hDC = " +
                                         std::to_string(s.HostDC));
    control.picScreen.clear();
    const int upper = s.ParticleUpperIndex;
    for (int i = 0; i <= upper; ++i) preRenderParticleStep(control, i, carried);
    control.picScreen.setDrawingPosition(0, 0);
    control.picScreen.refresh();
}

}  // namespace

void runRenderCycle(ParticleControl& control) {
    EngineState& s = control.state();
    if (s.RenderedCycles > s.RenderCycleAmount.toDouble()) {
        endSeries(control);
        return;
    }
    control.tmrInit().setInterval(s.MovementDelay);
    control.picScreen.clear();
    const int upper = s.ParticleUpperIndex;  // read once; a yield may change it under the loop
    for (int i = 0; i <= upper; ++i) renderParticleStep(control, i);
    control.picScreen.setDrawingPosition(0, 0);
    control.picScreen.refresh();
    if (s.RenderCycleAmount.toDouble() > 0) s.RenderedCycles = add16(s.RenderedCycles, 1);
    control.context().platform().doEvents();
}

void runPreRendering(ParticleControl& control) {
    EngineState& s = control.state();
    EngineContext& context = control.context();
    control.ParticlesVisible = false;
    control.tmrPreRender().setEnabled(false);
    logOnTop(context, ": Prerendering of " + std::to_string(s.PreRenderCyclesAmount) + " cycles started");
    double carried = 0;  // the run's carried term; only a snow rebirth changes it
    const int cycles = s.PreRenderCyclesAmount;
    for (int cycle = 1; cycle <= cycles; ++cycle) preRenderCycle(control, cycle, carried);
    logOnTop(context, ": Prerendering of " + std::to_string(s.PreRenderCyclesAmount) + " cycles finished");
    if (control.FinishedPreRendering) control.FinishedPreRendering(1);
    s.RenderedCycles = 0;
    logOnTop(context, ": Particles showing");
    control.tmrInit().setInterval(1);
    control.tmrInit().setEnabled(true);
    control.ParticlesVisible = true;
}

}  // namespace sparkwell
