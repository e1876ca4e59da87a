/*
 * Builds the scene every render benchmark measures: solid images, a round 16 x 16 flake sprite and
 * its negative mask, and the InitializeEngine arguments for 640 x 480 snow. BenchScene starts the
 * engine with those arguments, puts the flake in slot 0 and starts the particles, in that order.
 */
#include "bench_scene.h"

namespace sparkwell::bench {

Image solidImage(int width, int height, Pixel colour) {
    // The pixel count is computed in size_t, so width * height is not multiplied as int.
    return Image{width, height, std::vector<Pixel>(static_cast<std::size_t>(width) * height, colour)};
}

// Doubled coordinates measure from pixel centres: for side 16, dx and dy run over odd values
// -15..15. Corner (0,0) gives 225 + 225 = 450 > 256, outside; (0,7) gives 225 + 1 = 226, inside.
static bool insideFlake(int x, int y) {
    const int dx = 2 * x - (kSpriteSide - 1);
    const int dy = 2 * y - (kSpriteSide - 1);
    return dx * dx + dy * dy <= kSpriteSide * kSpriteSide;
}

Image flakeSprite() {
    Image image = solidImage(kSpriteSide, kSpriteSide, 0);
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; ++x)
            if (insideFlake(x, y)) image.pixels[static_cast<std::size_t>(y) * kSpriteSide + x] = 0x00FFFFFF;
    return image;
}

// Zero where the sprite is lit and white elsewhere, so that ANDing the mask clears the flake's
// area before the sprite is ORed in.
Image flakeMask() {
    Image image = solidImage(kSpriteSide, kSpriteSide, 0x00FFFFFF);
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; ++x)
            if (insideFlake(x, y)) image.pixels[static_cast<std::size_t>(y) * kSpriteSide + x] = 0;
    return image;
}

EngineParameters benchSceneParameters(const HostSurface& host, int particles) {
    EngineParameters p;
    p.HDCC = Value::int32(host.hDC());
    p.hWnd0 = Value::int32(host.hWnd());
    p.Width0 = Value::int16(kSceneWidth);
    p.Height0 = Value::int16(kSceneHeight);
    p.X0 = p.Y0 = Value::int16(0);
    p.EmitX0 = Value::int16(320);
    p.EmitY0 = Value::int16(0);
    p.PAmount0 = Value::int16(static_cast<std::int16_t>(particles));
    p.Pspeed0 = Value::int16(1);
    p.GOffset0 = p.DOffset0 = p.Twinkle0 = Value::int16(0);
    p.XSpread0 = p.YSpread0 = Value::int16(1);
    p.Opt10 = Value::int16(5);  // snow: spread over the whole rectangle, moving and reborn
    p.Wind0 = Value::int16(0);
    p.Swirl0 = Value::int16(2);
    p.Part10 = p.Part20 = p.Part30 = Value::int16(0);
    p.LifeRnd0 = Value::int16(200);
    p.LifeAss0 = Value::int16(100);
    p.RefreshRate0 = Value::int16(10);
    p.PFile10 = p.PFile20 = p.PFile30 = p.PFile40 = Value("0");
    p.MaskFile10 = p.MaskFile20 = p.MaskFile30 = p.MaskFile40 = Value("0");
    p.PreRenderCycle0 = Value::int16(1);
    p.RenderCycle0 = p.AfterRenderCycle0 = Value::int16(0);
    p.RenderMethode0 = Value::int16(0);  // OR
    p.LinGrav0 = Value::int16(1);
    p.RndEmitXLow0 = p.RndEmitXUp0 = p.RndEmitYLow0 = p.RndEmitYUp0 = Value::int16(0);
    return p;
}

BenchScene::BenchScene(int particles)
    : context(platform, 1), host(platform, solidImage(kSceneWidth, kSceneHeight, 0x00203050)), control(context) {
    control.InitializeEngine(benchSceneParameters(host, particles));
    loadFlakeSlots(control);
    control.StartParticles();
}

void loadFlakeSlots(ParticleControl& control) {
    // The slots as a picture load leaves them.
    control.picPart[0].loadPicture(flakeSprite());
    control.picMask[0].loadPicture(flakeMask());
    control.state().PictureCount = 1;
    control.state().MaskLoaded = true;
}

}  // namespace sparkwell::bench
