#pragma once
#include "control/engine_context.h"
#include "control/engine_parameters.h"
#include "engine/composition.h"
#include "engine/engine_run.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "platform/timer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sparkwell {

// The most pixels the eight slot pictures of one component may hold together: a few tiny
// files that each announce a huge picture cannot take the machine's memory.
inline constexpr std::int64_t kMaxComponentPicturePixels = 2 * kMaxPicturePixels;

// The particle component a host places in its scene. Every component on a thread shares the
// EngineContext it is given; the surfaces, timers and host binding are its own. It runs the
// engine's cycles and acts on what they tell (EngineEvents).
class ParticleControl : private EngineEvents {
public:
    explicit ParticleControl(EngineContext& context);
    // Tears the component down as UserControl_Terminate does, unless the host already did.
    ~ParticleControl() override;
    ParticleControl(const ParticleControl&) = delete;
    ParticleControl& operator=(const ParticleControl&) = delete;

    // --- methods, in interface order ---
    void InitializeEngine(const EngineParameters& p);
    void StartParticles();
    void tmrInit_Timer();        // one render cycle
    void tmrPreRender_Timer();   // the whole pre-rendering run
    void UpdateFrame(const Value& OEPS);
    void UpdateFrameInternal(const Value& W2, const Value& H2, const Value& X2, const Value& Y2);
    void ClearParticles();
    void StopParticles();
    void PauseParticles();
    void ResumeParticles();
    void HideParticles();
    void ShowParticles();
    void ResizeAndReposition(const Value& W1, const Value& H1, const Value& X1, const Value& Y1);
    void OpenDesignModule();
    void LoadPictureFiles();
    void UserControl_Terminate();
    void FormTimer_Timer();  // the command relay's tick

    // --- the forty write-only properties, by name ("SpreadY", "HDCChange", ...) ---
    // Each takes its value as text. Names are matched ignoring case, as the host's scripts
    // write them. Returns false, doing nothing, for a name that is not one of them.
    bool SetProperty(const std::string& name, const Value& value);
    static bool IsProperty(const std::string& name);
    // The container's property-change notification, with the property's name.
    std::function<void(const std::string& name)> PropertyChanged;

    // --- events, delivered synchronously to the host's handlers ---
    std::function<void(std::int16_t RRC)> CyclesRendered;
    std::function<void(std::int16_t FPR)> FinishedPreRendering;

    // --- what the component object keeps ---
    std::int32_t HostWindow = 0;
    Rect HostRect;
    bool ParticlesVisible = false;

    Surface picScreen;
    Surface picBackground;
    std::array<Surface, 4> picPart;
    std::array<Surface, 4> picMask;
    DcHandle picScreenDC() const { return picScreenDC_; }
    DcHandle picBackgroundDC() const { return picBackgroundDC_; }

    Timer& tmrInit() { return *tmrInit_; }
    Timer& tmrPreRender() { return *tmrPreRender_; }
    Timer& FormTimer() { return *FormTimer_; }

    EngineContext& context() { return context_; }
    EngineState& state() { return context_.state(); }

    // Copies picScreen onto the host at the engine rectangle and repaints that rectangle.
    void presentFrame();

    // What the component keeps beyond its public surfaces and fields, at one moment of a run:
    // its handles, the raster operation it knows, the run's text buffer and swirl width, and
    // whether it was torn down. The timers are the platform's to restore.
    struct Internals {
        DcHandle picScreenDC = 0;
        DcHandle picBackgroundDC = 0;
        std::array<DcHandle, 4> picPartDC{};
        std::array<DcHandle, 4> picMaskDC{};
        SpriteRasterOp spriteRasterOp;
        std::string statusText;
        SwirlWidth swirlWidth;
        bool terminated = false;
    };
    Internals internals() const;
    void restoreInternals(const Internals& internals);

private:
    // --- EngineEvents: what the cycles tell ---
    void frameComposed() override { presentFrame(); }
    void seriesEnded() override;
    void logLine(const std::string& lineText) override { context_.logOnTop(lineText); }
    void statusLine(const std::string& text) override { context_.setStatusLine(text); }
    AfterEvent cyclesRendered(std::int16_t rrc) override { return raiseEvent(CyclesRendered, rrc); }
    AfterEvent finishedPreRendering(std::int16_t fpr) override { return raiseEvent(FinishedPreRendering, fpr); }
    // Delivers an event to the host's handler, which may destroy this component.
    AfterEvent raiseEvent(const std::function<void(std::int16_t)>& handler, std::int16_t value);
    // The host uses the component again after a teardown (initialises, starts or resumes it,
    // or hands it a host context): its destruction must end this new life too.
    void inUseAgain() { terminated_ = false; }

    // Clear picScreen, copy it onto the host at the engine rectangle, repaint that rectangle.
    void wipeHostRectangle();
    // Sizes picBackground and picScreen to Width x Height.
    void sizeWorkingSurfaces();
    // HostRect from XPos, YPos, Width and Height.
    void updateHostRect();
    // What a picture loaded into the slot surface target may decode.
    PictureLimits slotLimits(const Surface& target) const;
    // Saves the host picture under the engine rectangle on picBackground.
    void saveBackground();
    // HDCChange: repaints the host from picScreen when newContext is the current host context,
    // otherwise takes the background from it; then refreshes the Designer.
    void changeHostContext(const Value& newContext);

    EngineContext& context_;
    DcHandle picScreenDC_ = 0;
    DcHandle picBackgroundDC_ = 0;
    std::array<DcHandle, 4> picPartDC_{};
    std::array<DcHandle, 4> picMaskDC_{};
    std::unique_ptr<Timer> tmrInit_;
    std::unique_ptr<Timer> tmrPreRender_;
    std::unique_ptr<Timer> FormTimer_;
    SpriteRasterOp spriteRasterOp_;
    EngineRun run_;
    // True from a teardown until the host uses the component again.
    bool terminated_ = false;
    // False from the start of destruction; shared with an event in progress, which outlives us.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sparkwell
