/*
 * Builds the demo scene's background path and the full parameter set for the engine on a given
 * host surface. The scene is 640 by 480 at the surface's origin. It uses the single particle
 * picture and mask found under the assets folder's demo subfolder.
 */
#include "host/demo_scene.h"

namespace sparkwell {

std::string DemoScene::backgroundPath(const std::string& assetsFolder) {
    return assetsFolder + "/demo/background.png";
}

EngineParameters DemoScene::parameters(const HostSurface& host, const std::string& assetsFolder) {
    // The folder ends with a slash, so each file name is appended directly.
    const std::string folder = assetsFolder + "/demo/";
    EngineParameters p;
    p.HDCC = Value::int32(host.hDC());
    p.hWnd0 = Value::int32(host.hWnd());
    p.Width0 = Value::int16(640);
    p.Height0 = Value::int16(480);
    p.X0 = Value::int16(0);
    p.Y0 = Value::int16(0);
    // The emitter sits at x 320, the horizontal middle of the 640-wide picture.
    p.EmitX0 = Value::int16(320);
    p.EmitY0 = Value::int16(-16);  // reborn flakes enter from above the picture
    p.PAmount0 = Value::int16(400);
    p.Pspeed0 = Value::int16(1);
    p.GOffset0 = Value::int16(0);
    p.DOffset0 = Value::int16(0);
    p.Twinkle0 = Value::int16(0);
    p.XSpread0 = Value::int16(1);
    p.YSpread0 = Value::int16(1);
    p.Opt10 = Value::int16(5);  // snow
    p.Wind0 = Value::int16(0);
    p.Swirl0 = Value::int16(2);
    p.Part10 = Value::int16(0);
    p.Part20 = Value::int16(0);
    p.Part30 = Value::int16(0);
    p.LifeRnd0 = Value::int16(200);
    p.LifeAss0 = Value::int16(150);
    // The engine's refresh rate is kMovementDelayMs, 40 ms, so it matches the delay the header
    // declares for the scene.
    p.RefreshRate0 = Value::int16(kMovementDelayMs);
    p.PFile10 = Value(folder + "snowflake.bmp");
    // Only the first picture and mask slots name files; slots 2 to 4 get the text "0".
    p.PFile20 = Value("0");
    p.PFile30 = Value("0");
    p.PFile40 = Value("0");
    p.MaskFile10 = Value(folder + "snowflake_mask.bmp");
    p.MaskFile20 = Value("0");
    p.MaskFile30 = Value("0");
    p.MaskFile40 = Value("0");
    p.PreRenderCycle0 = Value::int16(1);  // snow then starts spread over the whole height
    p.RenderCycle0 = Value::int16(0);
    p.AfterRenderCycle0 = Value::int16(0);
    p.RenderMethode0 = Value::int16(0);
    p.LinGrav0 = Value::int16(1);
    p.RndEmitXLow0 = Value::int16(0);
    p.RndEmitXUp0 = Value::int16(0);
    p.RndEmitYLow0 = Value::int16(0);
    p.RndEmitYUp0 = Value::int16(0);
    return p;
}

}  // namespace sparkwell
