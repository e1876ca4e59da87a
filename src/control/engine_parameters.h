#pragma once
#include "base/value.h"

#include <span>

namespace sparkwell {

inline constexpr int kInitializeParameterCount = 41;

// The 41 arguments of InitializeEngine, in their order, each a dynamically typed value.
struct EngineParameters {
    Value HDCC, hWnd0, Width0, Height0, X0, Y0, EmitX0, EmitY0, PAmount0, Pspeed0, GOffset0,
        DOffset0, Twinkle0, XSpread0, YSpread0, Opt10, Wind0, Swirl0, Part10, Part20, Part30,
        LifeRnd0, LifeAss0, RefreshRate0, PFile10, PFile20, PFile30, PFile40, MaskFile10,
        MaskFile20, MaskFile30, MaskFile40, PreRenderCycle0, RenderCycle0, AfterRenderCycle0,
        RenderMethode0, LinGrav0, RndEmitXLow0, RndEmitXUp0, RndEmitYLow0, RndEmitYUp0;

    // From a host's argument list; throws Failure unless it holds exactly 41 values.
    static EngineParameters fromArguments(std::span<const Value> arguments);
};

}  // namespace sparkwell
