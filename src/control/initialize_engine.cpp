/*
 * Takes the InitializeEngine parameters into the shared engine state: host window and surface,
 * geometry, particle and motion settings, file names, render cycles and the rendering method. Then
 * it loads the picture files and refreshes the Designer and file-info windows, all under routine
 * code A3.
 */
#include "control/guarded.h"
#include "control/particle_control.h"
#include "platform/platform.h"

#include <string>

namespace sparkwell {

void ParticleControl::InitializeEngine(const EngineParameters& p) {
    inUseAgain();
    // Each step stores as it goes: a failing conversion ends the call with what came before it kept.
    runGuarded(context_.platform(), "A3", [&] {
        EngineState& s = state();
        HostWindow = p.hWnd0.toInt32();
        // The handles are compared numerically, so the same surface passed again only wipes the
        // old rectangle and keeps HostDC.
        if (compareNumeric(p.HDCC, Value::int32(s.HostDC)) == 0) {
            wipeHostRectangle();  // same surface again: leave no particles behind at the old place
        } else {
            s.HostDC = p.HDCC.toInt32();
        }
        s.Width = p.Width0;
        s.Height = p.Height0.toInt16();
        s.XPos = p.X0;
        s.YPos = p.Y0;

        // The geometry fields must be set before the surfaces are sized and the background saved
        // from them.
        sizeWorkingSurfaces();
        saveBackground();
        updateHostRect();
        picScreen.setPicture(picBackground.image());

        // The stored value is an upper index, one below the count: a PAmount0 of 100 gives 99.
        s.ParticleUpperIndex = (p.PAmount0 - Value::int16(1)).toInt16();
        s.ParticleSpeed = p.Pspeed0.toSingle();
        s.EmitterXPos = p.EmitX0.toInt16();
        s.EmitterYPos = p.EmitY0.toInt16();
        s.GravityOffest = p.GOffset0;
        s.DeathOffSet = p.DOffset0;
        s.TwinkelIntensity = p.Twinkle0.toInt16();
        s.MovementDelay = p.RefreshRate0.toInt16();
        // The timer always ticks at interval 1; RefreshRate0 goes only to MovementDelay.
        tmrInit_->setInterval(1);
        s.SpreadX = p.XSpread0;
        s.SpreadY = p.YSpread0.toSingle();
        s.MovementOption = p.Opt10.toInt16();
        s.WindPower = p.Wind0;
        s.SwirlPower = p.Swirl0.toSingle();
        s.RebirthDelay1 = p.Part10.toInt16();
        s.RebirthDelay2 = p.Part20.toInt16();
        s.RebirthDelay3 = p.Part30.toInt16();
        s.LifeRandomness = p.LifeRnd0.toSingle();
        s.LifeAssurance = p.LifeAss0.toSingle();
        s.ParticleFile[0] = p.PFile10.toText();
        s.ParticleFile[1] = p.PFile20.toText();
        s.ParticleFile[2] = p.PFile30.toText();
        s.ParticleFile[3] = p.PFile40.toText();
        s.MaskingFile[0] = p.MaskFile10.toText();
        s.MaskingFile[1] = p.MaskFile20.toText();
        s.MaskingFile[2] = p.MaskFile30.toText();
        s.MaskingFile[3] = p.MaskFile40.toText();
        s.PreRenderCyclesAmount = p.PreRenderCycle0.toInt16();
        // A PreRenderCycle0 of 0 or less disables pre-rendering; 3 enables it.
        s.PreRenderEnabled = s.PreRenderCyclesAmount >= 1 ? 1 : 0;
        s.RenderCycleAmount = p.RenderCycle0;
        s.ActionAfterRenderCycle = p.AfterRenderCycle0.toInt16();
        // Only a value above zero turns linear gravity on; 0 or a negative value turns it off.
        s.LinearGravity = compareNumeric(p.LinGrav0, Value::int16(0)) > 0;
        s.RandomEmitXLow = p.RndEmitXLow0;
        s.RandomEmitXUp = p.RndEmitXUp0.toInt16();
        s.RandomEmitYLow = p.RndEmitYLow0;
        s.RandomEmitYUp = p.RndEmitYUp0.toInt16();
        // RenderMethode0 picks a text by index: 2 gives kRenderingMethodeTexts[2]. A value
        // matching no index leaves RenderingMethode unchanged.
        for (std::size_t n = 0; n < kRenderingMethodeTexts.size(); ++n) {
            if (compareNumeric(p.RenderMethode0, Value::int16(static_cast<std::int16_t>(n))) == 0) {
                s.RenderingMethode = kRenderingMethodeTexts[n];
                break;
            }
        }

        // The pictures are loaded only after all eight file names are stored.
        LoadPictureFiles();
        context_.refreshDesigner();
        context_.refreshFileInfo();
    });
}

}  // namespace sparkwell
