/*
 * Builds the World fixture and free test helpers. A World wires a headless platform, engine
 * context, tool windows, gradient-filled host and particle control, and records every event the
 * control raises. The helpers compare host pixels with that gradient, manage temp folders, capture
 * Failures and command-line output, and run a check without root. runStraightTo runs only the part
 * of a script due by a given time, then moves the clock to it.
 */
#include "support/world.h"

#include "script/script_runner.h"

#include "base/failure.h"
#include "cli/command_line.h"
#include "platform/imageio/image_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace sparkwell::test {

// The first two components follow the pixel's own coordinates, so a stray host pixel shows where
// it was copied from.
Pixel backgroundPixel(int x, int y) { return rgb(x, y, 0x80); }

Image makeBackground(int width, int height) {
    // The count is multiplied in std::size_t, not int; pixels are stored row by row at y * width +
    // x.
    Image image{width, height, std::vector<Pixel>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels[static_cast<std::size_t>(y) * width + x] = backgroundPixel(x, y);
    return image;
}

// Members are built in declaration order and each takes an earlier one, so moving a field ahead of
// what it takes would pass an unbuilt object.
World::World(int hostWidth, int hostHeight, std::uint64_t seed)
    : platform(std::make_unique<FilePictureLoader>()),
      context(platform, seed),
      windows(context),
      host(platform, makeBackground(hostWidth, hostHeight)),
      control(context) {
    platform.setDateTimeText("D");
    // Values are appended as raised, so tests can check count and order.
    control.CyclesRendered = [this](std::int16_t rrc) { cyclesRendered.push_back(rrc); };
    control.FinishedPreRendering = [this](std::int16_t fpr) { finishedPreRendering.push_back(fpr); };
}

EngineParameters World::parameters() const {
    EngineParameters p;
    p.HDCC = Value::int32(host.hDC());
    p.hWnd0 = Value::int32(host.hWnd());
    p.Width0 = Value::int16(100);
    p.Height0 = Value::int16(80);
    p.X0 = Value::int16(10);
    p.Y0 = Value::int16(20);
    p.EmitX0 = Value::int16(50);
    p.EmitY0 = Value::int16(40);
    p.PAmount0 = Value::int16(10);
    p.Pspeed0 = Value::int16(0);
    p.GOffset0 = Value::int16(0);
    p.DOffset0 = Value::int16(0);
    p.Twinkle0 = Value::int16(0);
    p.XSpread0 = Value::int16(0);
    p.YSpread0 = Value::int16(0);
    p.Opt10 = Value::int16(13);
    p.Wind0 = Value::int16(0);
    p.Swirl0 = Value::int16(0);
    p.Part10 = Value::int16(0);
    p.Part20 = Value::int16(0);
    p.Part30 = Value::int16(0);
    p.LifeRnd0 = Value::int16(0);
    p.LifeAss0 = Value::int16(50);
    p.RefreshRate0 = Value::int16(20);
    for (Value* file : {&p.PFile10, &p.PFile20, &p.PFile30, &p.PFile40, &p.MaskFile10, &p.MaskFile20, &p.MaskFile30,
                        &p.MaskFile40})
        *file = Value("0");
    p.PreRenderCycle0 = Value::int16(0);
    p.RenderCycle0 = Value::int16(0);
    p.AfterRenderCycle0 = Value::int16(0);
    p.RenderMethode0 = Value::int16(0);
    p.LinGrav0 = Value::int16(0);
    p.RndEmitXLow0 = Value::int16(0);
    p.RndEmitXUp0 = Value::int16(0);
    p.RndEmitYLow0 = Value::int16(0);
    p.RndEmitYUp0 = Value::int16(0);
    return p;
}

std::vector<std::string> World::messageTexts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : platform.messages()) texts.push_back(m.text);
    return texts;
}

// Rect is half-open, so {10, 20, 12, 21} compares two pixels.
int pixelsOffBackground(World& w, const Rect& rect) {
    int off = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (w.host.surface().at(x, y) != backgroundPixel(x, y)) ++off;
    return off;
}

bool hostUntouched(World& w) {
    const Surface& host = w.host.surface();
    return pixelsOffBackground(w, Rect{0, 0, host.width(), host.height()}) == 0;
}

// Surface pixel (x, y) must equal the background at (left + x, top + y); an empty surface passes.
bool showsBackgroundFrom(const Surface& surface, int left, int top) {
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.at(x, y) != backgroundPixel(left + x, top + y)) return false;
    return true;
}

TempFolder::TempFolder() {
    // The counter, shared by every TempFolder in the process, and the process id keep paths
    // distinct within and across processes.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("sparkwell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string writeSolidBmp(const TempFolder& folder, const std::string& name, int width, int height, Pixel colour) {
    Image image{width, height, std::vector<Pixel>(static_cast<std::size_t>(width) * height, colour)};
    std::string path = folder.file(name);
    writeBmpFile(image, path);
    return path;
}

std::string unexpectedErrorText(const std::string& code, const std::string& description) {
    return "Sparkwell1.0 encountered an unexpected error in routine " + code + ":\r\n" + description;
}

// Only Failure is caught; other exceptions leave the helper.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.what();
    }
    ADD_FAILURE() << "no Failure was thrown";
    return {};
}

CommandResult sparkwell(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    CommandResult r;
    r.code = commandLineMain(arguments, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool holdsForOrdinaryUser(const std::function<bool()>& check) {
    // Not root: the check runs in this process.
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child < 0) return false;
    // The group is set before the user, since without root it could no longer be changed. _exit
    // skips exit handlers and stdio buffers copied from the parent. Code 2 means root was not
    // dropped, 1 that check failed.
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    // A signal or any code but 0 gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Keeps statements until the first Wait that would end after t. With Waits of 100 and 200 and t =
// 250, everything before the second Wait is kept and the run stands at 100 ms.
void runStraightTo(SceneSession& session, const Script& script, const std::string& assetsFolder, std::int64_t t) {
    ScriptRunner runner(session.control, session.host, session.platform, assetsFolder);
    Script prefix;
    std::int64_t at = 0;
    for (const Statement& s : script.statements) {
        if (s.kind == Statement::Kind::Wait) {
            Value ms;
            EXPECT_FALSE(runner.evaluate(s.value, ms).has_value());
            if (at + ms.toInt32() > t) break;
            at += ms.toInt32();
        }
        prefix.statements.push_back(s);
    }
    EXPECT_FALSE(runner.run(prefix).has_value());
    // The rest of the time, t minus the clock after the prefix, is advanced at once.
    session.platform.advance(t - session.platform.now());
}

}  // namespace sparkwell::test
