/*
 * Turns a host's positional argument list into named InitializeEngine parameters, failing unless
 * exactly 41 values arrive.
 */
#include "control/engine_parameters.h"

#include "base/failure.h"

#include <string>

namespace sparkwell {

EngineParameters EngineParameters::fromArguments(std::span<const Value> a) {
    // For example, 40 values throw "InitializeEngine takes 41 arguments, not 40".
    if (a.size() != kInitializeParameterCount) {
        throw Failure("InitializeEngine takes " + std::to_string(kInitializeParameterCount) + " arguments, not " +
                      std::to_string(a.size()));
    }
    std::size_t i = 0;
    EngineParameters p;
    // The order of these 41 pointers fixes which argument lands in which field: a[0] goes to HDCC,
    // a[40] to RndEmitYUp0. The size check above keeps i within a.
    for (Value* field : {&p.HDCC, &p.hWnd0, &p.Width0, &p.Height0, &p.X0, &p.Y0, &p.EmitX0, &p.EmitY0, &p.PAmount0,
                         &p.Pspeed0, &p.GOffset0, &p.DOffset0, &p.Twinkle0, &p.XSpread0, &p.YSpread0, &p.Opt10,
                         &p.Wind0, &p.Swirl0, &p.Part10, &p.Part20, &p.Part30, &p.LifeRnd0, &p.LifeAss0,
                         &p.RefreshRate0, &p.PFile10, &p.PFile20, &p.PFile30, &p.PFile40, &p.MaskFile10,
                         &p.MaskFile20, &p.MaskFile30, &p.MaskFile40, &p.PreRenderCycle0, &p.RenderCycle0,
                         &p.AfterRenderCycle0, &p.RenderMethode0, &p.LinGrav0, &p.RndEmitXLow0, &p.RndEmitXUp0,
                         &p.RndEmitYLow0, &p.RndEmitYUp0}) {
        *field = a[i++];
    }
    return p;
}

}  // namespace sparkwell
