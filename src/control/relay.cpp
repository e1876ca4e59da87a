#include "control/guarded.h"
#include "control/particle_control.h"
#include "platform/platform.h"

namespace sparkwell {
namespace {

// The component has no window of its own here: its surfaces own their contexts, so releasing
// one only takes its handle out of the table.
constexpr WindowHandle kOwnWindow = 0;

}  // namespace

// The windows never call the engine themselves: they leave a code, and this tick calls the
// command as the host would, so each command reports its own failures.
void ParticleControl::FormTimer_Timer() {
    runGuarded(context_.platform(), "A14", [this] {
        EngineState& s = state();
        switch (s.CommandCode) {
        case 1: StopParticles(); break;
        case 2: StartParticles(); break;
        case 3: PauseParticles(); break;
        case 4: ResumeParticles(); break;
        case 5: ClearParticles(); break;
        case 6: {
            // The field texts go through unconverted; UpdateFrameInternal converts them.
            const std::array<std::string, 4> fields = context_.designerGeometryTexts();
            UpdateFrameInternal(Value(fields[0]), Value(fields[1]), Value(fields[2]), Value(fields[3]));
            break;
        }
        case 99: LoadPictureFiles(); break;
        default: break;  // not a command: dropped
        }
        // Not reached when the relay itself fails, so the next tick tries the same command again.
        s.CommandCode = 0;
    });
}

void ParticleControl::UserControl_Terminate() {
    terminated_ = true;
    runGuarded(context_.platform(), "A1", [this] {
        // The timers stop first, so no tick can draw with a surface that is already released.
        tmrInit_->setEnabled(false);
        tmrPreRender_->setEnabled(false);
        ParticlesVisible = false;
        Graphics& graphics = context_.platform().graphics();
        graphics.releaseDC(HostWindow, state().HostDC);
        graphics.releaseDC(kOwnWindow, picBackgroundDC_);
        graphics.releaseDC(kOwnWindow, picScreenDC_);
        for (std::size_t k = 0; k < picPart.size(); ++k) {
            graphics.releaseDC(kOwnWindow, picPartDC_[k]);
            graphics.releaseDC(kOwnWindow, picMaskDC_[k]);
        }
        context_.unloadWindows();
    });
}

}  // namespace sparkwell
