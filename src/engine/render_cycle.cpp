/*
 * Runs one render cycle, or a whole pre-rendering, over the particle table and reports through
 * EngineEvents. A render cycle clears the screen and steps each particle: jitter, move, gravity,
 * age, then the death test, and either a rebirth or a draw. It then refreshes the screen and
 * counts the cycle. When the last particle is drawn while particles are visible, the frame and the
 * status go to the owner. Pre-rendering runs PreRenderCyclesAmount cycles with particles hidden,
 * then resets the count and starts the render timer. When a handler returns OwnerGone, the call
 * ends at once and never touches run again.
 */
#include "engine/render_cycle.h"

#include "engine/composition.h"
#include "engine/engine_run.h"
#include "engine/life.h"
#include "engine/movement.h"
#include "platform/platform.h"

#include <charconv>
#include <string>

namespace sparkwell {
namespace {

const char* trueFalse(bool b) { return b ? "True" : "False"; }

void appendNumber(std::string& text, long long number) {
    char digits[24];
    // 24 characters hold any long long with its sign.
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// "Engine running: Particles visible = True: Cycle = 3 of 100: Current SL hDC = 7"
const std::string& runningStatus(EngineRun& run) {
    const EngineState& s = run.state;
    // Reuses the run's buffer, so the returned reference holds only until the next call.
    std::string& text = run.statusText;
    text.assign("Engine running: Particles visible = ");
    text += trueFalse(run.particlesVisible);
    text += ": Cycle = ";
    appendNumber(text, s.RenderedCycles);
    text += " of ";
    text += s.RenderCycleAmount.toText();
    text += ": Current SL hDC = ";
    appendNumber(text, s.HostDC);
    return text;
}

void endSeries(EngineRun& run) {
    run.events.logLine(": End of " + run.state.RenderCycleAmount.toText() + " render cycles");
    run.events.seriesEnded();
}

// Returns OwnerGone only when the owner's cyclesRendered handler reports it, and the caller must
// then stop.
AfterEvent renderParticleStep(EngineRun& run, int i) {
    EngineState& s = run.state;
    Random& random = run.random;
    Particle& p = s.particle(i);
    // A particle that was already dead at entry keeps offset 0 for its rebirth.
    double swirlOffset = 0;
    if (!p.Dead) {
        swirlOffset = drawSwirlOffset(s, random, run.swirlWidth);
        moveParticle(s, random, p, swirlOffset);
        applyGravity(s, p);
        ageParticle(p);
    }
    // The test also runs for particles already dead at entry, so those are reborn here without
    // being moved.
    testDeathAndPictureStage(s, p);
    if (p.Dead) {
        double notCarried = 0;
        rebirth(s, random, p, Placement::Rebirth, swirlOffset, notCarried);
        return AfterEvent::RunGoesOn;  // a reborn particle waits for the next cycle to be drawn
    }
    // Life counts down once per drawn cycle and is compared with DeathOffSet at the next test.
    p.Life = sub16(p.Life, 1);
    run.platform.doEvents();
    drawParticle(run, i);

    // Compared with the live ParticleUpperIndex, not the loop bound read at the start of the
    // cycle.
    if (i == s.ParticleUpperIndex && run.particlesVisible) {
        run.events.frameComposed();
        if (run.events.cyclesRendered(s.RenderedCycles) == AfterEvent::OwnerGone) return AfterEvent::OwnerGone;
        // The status is written only after the handler lets the run go on.
        run.events.statusLine(runningStatus(run));
    }
    return AfterEvent::RunGoesOn;
}

void preRenderParticleStep(EngineRun& run, int i, double& carried) {
    EngineState& s = run.state;
    Random& random = run.random;
    Particle& p = s.particle(i);
    // No swirl, gravity or aging while pre-rendering: the carried term stands in for the swirl.
    if (!p.Dead) moveParticlePreRender(s, random, p, carried);
    testDeathAndPictureStage(s, p);
    if (p.Dead) {
        // carried serves both as the swirl term and as the receiver of the snow rule's W, so a
        // snow rebirth changes it for the particles after it.
        rebirth(s, random, p, Placement::PreRenderRebirth, carried, carried);
        return;
    }
    p.Life = sub16(p.Life, 1);
    run.platform.doEvents();
    drawParticle(run, i);
}

void preRenderCycle(EngineRun& run, int cycle, double& carried) {
    EngineState& s = run.state;
    run.events.statusLine("Engine Prerendering: Cycle = " + std::to_string(cycle) + " of " +
                          std::to_string(s.PreRenderCyclesAmount) + ": Particles visible = " +
                          trueFalse(run.particlesVisible) + ": Current SL hDC = " + std::to_string(s.HostDC));
    run.screen.clear();
    const int upper = s.ParticleUpperIndex;
    for (int i = 0; i <= upper; ++i) preRenderParticleStep(run, i, carried);
    run.screen.setDrawingPosition(0, 0);
    run.screen.refresh();
}

}  // namespace

AfterEvent runRenderCycle(EngineRun& run) {
    EngineState& s = run.state;
    // Example: amount 100 runs cycles 0 to 100 and ends at 101; amount 0 never counts up, so it
    // never ends, and a negative amount ends at once.
    if (s.RenderedCycles > s.RenderCycleAmount.toDouble()) {
        endSeries(run);
        return AfterEvent::RunGoesOn;
    }
    // The interval follows MovementDelay on every cycle, so a changed delay takes effect at the
    // next tick.
    run.renderTimer.setInterval(s.MovementDelay);
    run.screen.clear();
    const int upper = s.ParticleUpperIndex;  // read once; a yield may change it under the loop
    for (int i = 0; i <= upper; ++i)
        if (renderParticleStep(run, i) == AfterEvent::OwnerGone) return AfterEvent::OwnerGone;
    run.screen.setDrawingPosition(0, 0);
    run.screen.refresh();
    // Counting waits until every particle is stepped, so a cycle cut short by OwnerGone is never
    // counted.
    if (s.RenderCycleAmount.toDouble() > 0) s.RenderedCycles = add16(s.RenderedCycles, 1);
    run.platform.doEvents();
    return AfterEvent::RunGoesOn;
}

AfterEvent runPreRendering(EngineRun& run) {
    EngineState& s = run.state;
    // Particles are hidden for the whole pre-rendering, so the status lines report False, and the
    // pre-render timer is stopped before the first cycle.
    run.particlesVisible = false;
    run.preRenderTimer.setEnabled(false);
    run.events.logLine(": Prerendering of " + std::to_string(s.PreRenderCyclesAmount) + " cycles started");
    double carried = 0;  // the run's carried term; only a snow rebirth changes it
    // Read once; cycles run from 1 to the amount, and none run when the amount is 0 or less.
    const int cycles = s.PreRenderCyclesAmount;
    for (int cycle = 1; cycle <= cycles; ++cycle) preRenderCycle(run, cycle, carried);
    run.events.logLine(": Prerendering of " + std::to_string(s.PreRenderCyclesAmount) + " cycles finished");
    if (run.events.finishedPreRendering(1) == AfterEvent::OwnerGone) return AfterEvent::OwnerGone;
    // The count restarts at 0 and the timer starts at interval 1; the first render cycle then sets
    // it to MovementDelay.
    s.RenderedCycles = 0;
    run.events.logLine(": Particles showing");
    run.renderTimer.setInterval(1);
    run.renderTimer.setEnabled(true);
    run.particlesVisible = true;
    return AfterEvent::RunGoesOn;
}

}  // namespace sparkwell
