// Random sequences of what a host and an author do to one component on the headless host: the
// component's methods and properties with hostile values, virtual time passing, and presses,
// picks and typing in the Designer, the File Selector and the warning window. Every routine
// ends its own failures with a message box, so an exception that reaches this harness is a
// fault (abort), as is any sanitizer report.
//
// The input is a list of operations, each an opcode byte and its operand bytes; a missing byte
// reads as 0. Values come from tables of hostile values per kind of argument. Sizes, particle
// amounts and pre-render cycles are drawn from bounded tables, and time passes only while the
// estimated drawing work stays within a budget, so one input runs in milliseconds.
//
// SPARKWELL_FUZZ_TRACE=1 prints each operation as it runs (for reading a reproducer).
#include "base/value.h"
#include "control/engine_parameters.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/frm_warning.h"
#include "host/scene_session.h"
#include "windows/pictures/frm_file_selector.h"
#include "platform/headless/headless_widgets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef SPARKWELL_DEMO_ASSETS
#error "SPARKWELL_DEMO_ASSETS must name the folder of the demo pictures"
#endif

namespace {

using namespace sparkwell;

// Reads the environment once, on the first call, and keeps the answer in a function-local static.
// Tracing is on for any value whose first character is neither NUL nor '0', so "1" and "yes" turn
// it on, while an unset variable, "" and "05" leave it off.
bool tracing() {
    static const bool on = [] {
        const char* flag = std::getenv("SPARKWELL_FUZZ_TRACE");
        return flag != nullptr && *flag != '\0' && *flag != '0';
    }();
    return on;
}

// --- the input ----------------------------------------------------------------------------

class Input {
public:
    // Holds a pointer only, so the fuzzer's buffer must outlive the Input and every action decoded
    // from it. at_ only moves forward, and each read past size_ yields 0 without moving it.
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A length byte comes first, then that many raw bytes taken as they are; they may include NUL
    // or any other byte value.
    std::string text(std::size_t maxLength) {
        // The length is the prefix byte modulo maxLength + 1, capped by the bytes that remain. For
        // example, with maxLength 24, a prefix of 200 gives 200 % 25 = 0, an empty string; a
        // prefix of 30 gives 5, cut to 3 if only 3 bytes are left.
        const std::size_t length = std::min<std::size_t>(byte() % (maxLength + 1), size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// --- hostile pictures on disk, made once ---------------------------------------------------

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    // Writes the lowest byte first, as BMP headers store their numbers. For example, 54 with 4
    // bytes appends 0x36, 0, 0, 0.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP whose header claims width x height; `rows` rows of pixel data actually follow.
std::string bmpBytes(std::int32_t width, std::int32_t height, std::int64_t rows) {
    // Each BMP row is padded to a multiple of 4 bytes. For width 5 that is 15 bytes, and (15 + 3)
    // / 4 * 4 = 16. A negative width counts as 0 here, though the header still stores it as given.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(std::max(width, 0)) * 3 + 3) / 4 * 4;
    std::string out = "BM";
    // The file size field, the 54 header bytes plus the claimed pixel bytes. It uses |height|
    // because a negative height marks rows stored top-down, and it states the full claimed size
    // even when fewer rows follow.
    putLittleEndian(out, 54 + rowBytes * static_cast<std::uint32_t>(std::abs(height)), 4);
    putLittleEndian(out, 0, 4);
    // The offset of the pixel data: the 14-byte file header plus the 40-byte info header written
    // next.
    putLittleEndian(out, 54, 4);
    putLittleEndian(out, 40, 4);
    // Width and height are stored as the bit patterns of the signed values, so -4 becomes
    // 0xFFFFFFFC and the header keeps its sign.
    putLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(height), 4);
    // One colour plane and 24 bits per pixel. The compression field that follows is 0 (none), so
    // the reader takes the rows as plain bytes.
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 24, 2);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, rowBytes * static_cast<std::uint32_t>(std::abs(height)), 4);
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    // Writes only `rows` rows, whatever the header claims, so files such as cut.bmp and
    // claims-huge.bmp end early. The byte pattern depends only on row and column, so every run
    // writes the same files.
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::uint32_t b = 0; b < rowBytes; ++b) out.push_back(static_cast<char>((r * 37 + b * 11) & 0xFF));
    return out;
}

// A temporary folder of malformed or unusual BMPs, written once per process and removed when the
// static owning it is destroyed at exit. Its paths join the picture table.
struct OddPictures {
    std::filesystem::path folder;
    std::vector<std::string> paths;

    OddPictures() {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of a
        // std::string, not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "sparkwell-fuzz-XXXXXX").string();
        // If the folder can't be made, folder stays empty and paths stays empty. The picture table
        // then simply lacks these files, and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        const std::vector<std::pair<const char*, std::string>> files = {
            {"empty.bmp", ""},
            {"one.bmp", bmpBytes(1, 1, 1)},
            {"wide.bmp", bmpBytes(300, 2, 2)},
            // Larger than the whole scene. (The demo background would do, but decoding 640 x 480
            // pixels under coverage instrumentation takes tens of milliseconds at every reload.)
            {"bigger-than-scene.bmp", bmpBytes(100, 80, 80)},
            {"topdown.bmp", bmpBytes(5, -4, 4)},
            {"cut.bmp", bmpBytes(40, 40, 3)},
            {"claims-huge.bmp", bmpBytes(30000, 30000, 1)},
            {"zero-wide.bmp", bmpBytes(0, 5, 0)},
            {"words.bmp", "no picture in here\r\n"},
        };
        for (const auto& [name, bytes] : files) {
            const std::filesystem::path path = folder / name;
            // A temporary ofstream writes the bytes and closes at the end of this statement, so
            // each file is complete before the next one starts.
            std::ofstream(path, std::ios::binary) << bytes;
            paths.push_back(path.string());
        }
    }
    // Uses the error_code overload so that a failed removal at exit can't throw out of a
    // destructor.
    ~OddPictures() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

// A function-local static: the files are made on the first call and shared by every later input.
// LLVMFuzzerInitialize makes that first call before any input runs.
const OddPictures& oddPictures() {
    static const OddPictures pictures;
    return pictures;
}

// --- values by kind -----------------------------------------------------------------------

enum class Kind : std::uint8_t { Any, Width, Height, Place, Amount, Cycles, Delay, Option, Context, Window, Picture };

// Joins with '/', so an empty name gives the folder path followed by a slash.
std::string demo(const char* name) { return std::string(SPARKWELL_DEMO_ASSETS) + "/" + name; }

// Values that every kind may meet: no value, the edges of the number types, numeric text in
// every form the host's language reads, and text that only looks like a number.
const std::vector<Value>& hostileValues() {
    // Built once and shared by every Values instance. Each table appends these after its own
    // values.
    static const std::vector<Value> values = [] {
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<Value> v = {
            Value::null(),
            Value::empty(),
            Value(""),
            Value::dbl(std::numeric_limits<double>::quiet_NaN()),
            Value::dbl(inf),
            Value::dbl(-inf),
            Value::dbl(1e308),
            Value::dbl(-1e308),
            Value::dbl(1e-310),
            Value::single(-2.5f),
            Value::single(3.4e38f),
            Value("&HFFFF"),
            Value("&O777"),
            Value("&H7FFFFFFF"),
            Value("&HFFFFFFFF"),
            Value("&H"),
            Value("&O8"),
            Value(std::string(3000, 'W')),
            Value("1" + std::string(400, '0')),
            Value("0." + std::string(330, '0') + "1"),
            Value(std::string(2000, '9')),
            Value::int32(std::numeric_limits<std::int32_t>::max()),
            Value::int32(std::numeric_limits<std::int32_t>::min()),
            Value::int16(32767),
            Value::int16(-32768),
            Value("32768"),
            Value("-32769"),
            Value("2147483648"),
            Value::boolean(true),
            Value::boolean(false),
            Value("True"),
            Value("abc"),
            Value(" 7 "),
            Value("1,5"),
            Value("2.5"),
            Value("-0"),
            Value("1e5"),
            Value("1e"),
            Value("+"),
            Value("."),
            Value("NaN"),
            Value("Infinity"),
            Value(std::string("3\0" "4", 3)),
            Value("\t-3\r\n"),
        };
        return v;
    }();
    return values;
}

// Every value is text to an author typing it; Null has no text, so the author types its name.
std::string typedText(const Value& v) { return v.isNull() ? "Null" : v.toText(); }

// One table of candidate values per Kind, indexed by the enum's value. It is built per session
// because the Context and Window tables hold that session's own handles.
class Values {
public:
    explicit Values(SceneSession& session) {
        // Turns plain numbers into 16-bit integer Values, the type most of the hand-picked entries
        // use.
        auto numbers = [](std::initializer_list<int> list) {
            std::vector<Value> out;
            for (int n : list) out.push_back(Value::int16(static_cast<std::int16_t>(n)));
            return out;
        };
        const std::vector<Value>& hostile = hostileValues();
        // Puts a kind's own values first, so the lowest byte values pick kind-specific values and
        // higher ones reach the shared hostile values.
        auto withHostile = [&](std::vector<Value> own) {
            own.insert(own.end(), hostile.begin(), hostile.end());
            return own;
        };

        // The catch-all table: small counts, negatives, a fraction and numeric text, ahead of the
        // hostile values.
        tables_[index(Kind::Any)] = withHostile({Value::int16(0), Value::int16(1), Value::int16(2), Value::int16(3),
                                                 Value::int16(5), Value::int16(10), Value::int16(40),
                                                 Value::int16(150), Value::int16(200), Value::int16(-1),
                                                 Value::int16(-5), Value::dbl(0.5), Value("4"), Value("13"),
                                                 Value("14"), Value("0.001")});
        // Sizes: the background's and a little either side, and the edges. A rectangle beyond
        // the surface limit is refused before anything is allocated; below it, a side of
        // hundreds beside one of 32767 would make every input that meets it slow, so the
        // hostile values keep only sizes that are small or beyond the edge.
        auto withHostileSizes = [&](std::vector<Value> own) {
            for (const Value& v : hostile) {
                // Drops only numeric hostile values whose magnitude lies strictly between 100 and
                // 32767. int16 32767 and -32768 stay (not below 32767), 1e308 stays (beyond the
                // edge), and 1e-310 and -2.5 stay (small).
                const bool midSized = v.isNumeric() && std::fabs(v.toDouble()) > 100 && std::fabs(v.toDouble()) < 32767;
                if (!midSized) own.push_back(v);
            }
            return own;
        };
        // The widths straddle 64 and the heights below straddle 48, the size of the background
        // each input uses.
        tables_[index(Kind::Width)] = withHostileSizes(numbers({0, 1, 16, 63, 64, 65, 100, -1, -64, 32767}));
        tables_[index(Kind::Height)] = withHostileSizes(numbers({0, 1, 16, 47, 48, 49, 100, -1, -48, 32767}));
        tables_[index(Kind::Place)] =
            withHostile(numbers({0, 1, -1, 10, 32, 47, 63, 64, -16, -100, 1000, 32767, -32768}));
        tables_[index(Kind::Delay)] = withHostile(numbers({0, 1, 2, 10, 40, -1, 32767}));
        // Every option number from 0 to 14, then the edges.
        tables_[index(Kind::Option)] =
            withHostile(numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, 255, 32767}));
        // Particle amounts up to the cap and past it; the time budget keeps large ones short.
        tables_[index(Kind::Amount)] =
            withHostile(numbers({0, 1, 2, 5, 17, 64, -1, 9999, 10000, 10001, 32767}));
        // A pre-rendering run is one tick of any length, so its cycle counts stay small.
        tables_[index(Kind::Cycles)] = {Value::int16(0),   Value::int16(1),     Value::int16(2),
                                        Value::int16(5),   Value::int16(-1),    Value::int16(-32768),
                                        Value("3"),        Value("&HFFFF"),     Value("&O17"),
                                        Value("32768"),    Value::null(),       Value::empty(),
                                        Value(""),         Value::dbl(1e308),   Value::dbl(-1e308),
                                        Value::dbl(std::numeric_limits<double>::quiet_NaN()),
                                        Value::boolean(true), Value::boolean(false), Value("abc"),
                                        Value("1,5"),      Value("2.5"),        Value(std::string(3000, 'W'))};

        // The real device contexts of the host and of the control's two surfaces, and the host's
        // window handle, then numbers that only look like handles.
        std::vector<Value> contexts = {Value::int32(session.host.hDC()),
                                       Value::int32(session.control.picScreenDC()),
                                       Value::int32(session.control.picBackgroundDC()),
                                       Value::int32(session.host.hWnd()),
                                       Value::int32(0x1002),
                                       Value::int32(-1)};
        // Twelve handle-like numbers at a step of 4, from 0x1000 up to 0x102C.
        for (int k = 0; k < 12; ++k) contexts.push_back(Value::int32(0x1000 + 4 * k));
        // The host's real device context as decimal text rather than as a number.
        contexts.push_back(Value(std::to_string(session.host.hDC())));
        tables_[index(Kind::Context)] = withHostile(std::move(contexts));
        tables_[index(Kind::Window)] =
            withHostile({Value::int32(session.host.hWnd()), Value::int32(0x2004), Value::int32(0x1000),
                         Value(std::to_string(session.host.hWnd()))});

        // Demo pictures, a scene file, the demo folder itself with a trailing slash, a missing
        // file, and then bare or odd paths.
        std::vector<Value> pictures;
        for (const char* name : {"snowflake.bmp", "snowflake_mask.bmp", "spark.bmp", "spark_mask.bmp", "star.bmp",
                                 "star_mask.bmp", "snow.scene", "", "nothing-here.bmp"})
            pictures.emplace_back(demo(name));
        pictures.emplace_back(SPARKWELL_DEMO_ASSETS);
        pictures.emplace_back("0");
        pictures.emplace_back("snowflake.bmp");
        pictures.emplace_back("/dev/null");
        pictures.emplace_back(std::string("/") + std::string(5000, 'p') + ".bmp");
        // The NUL goes in as a one-character std::string, so it stays inside the value and the
        // text after it is kept.
        pictures.emplace_back(demo("snowflake.bmp") + std::string(1, '\0') + "tail");
        // Empty if the temporary folder couldn't be made.
        for (const std::string& path : oddPictures().paths) pictures.emplace_back(path);
        tables_[index(Kind::Picture)] = withHostile(std::move(pictures));
    }

    // One value of kind: a table entry, or past the table's end a value made from the input.
    Value pick(Kind kind, Input& in) const {
        const std::vector<Value>& table = tables_[index(kind)];
        const std::size_t choice = in.byte() % (table.size() + 1);
        if (choice < table.size()) return table[choice];
        switch (kind) {
        case Kind::Any:
        // Raw input text of up to 24 bytes, for a free-form number or path.
        case Kind::Picture: return Value(in.text(24));
        // A fresh cycle count from 0 to 7, kept small for the same reason as the table.
        case Kind::Cycles: return Value::int16(static_cast<std::int16_t>(in.byte() % 8));
        // The byte is read as signed, so 200 becomes -56 and the range is -128 to 127.
        default: return Value::int16(static_cast<std::int8_t>(in.byte()));
        }
    }

private:
    static std::size_t index(Kind kind) { return static_cast<std::size_t>(kind); }
    // One table for each of the 11 Kind enumerators, Any through Picture.
    std::array<std::vector<Value>, 11> tables_;
};

// The kinds of InitializeEngine's 41 arguments, in order.
constexpr std::array<Kind, kInitializeParameterCount> kParameterKinds = {
    Kind::Context, Kind::Window,  Kind::Width,   Kind::Height,  Kind::Place,   Kind::Place,   Kind::Place,
    Kind::Place,   Kind::Amount,  Kind::Any,     Kind::Any,     Kind::Any,     Kind::Any,     Kind::Any,
    Kind::Any,     Kind::Option,  Kind::Any,     Kind::Any,     Kind::Any,     Kind::Any,     Kind::Any,
    Kind::Any,     Kind::Any,     Kind::Delay,   Kind::Picture, Kind::Picture, Kind::Picture, Kind::Picture,
    Kind::Picture, Kind::Picture, Kind::Picture, Kind::Picture, Kind::Cycles,  Kind::Any,     Kind::Any,
    Kind::Any,     Kind::Any,     Kind::Place,   Kind::Place,   Kind::Place,   Kind::Place,
};

// A name passed as written to SetProperty, with the kind of value the harness draws for it.
struct PropertyKind {
    const char* name;
    Kind kind;
};

// The forty properties, and a few names that only nearly are one.
constexpr std::array<PropertyKind, 45> kPropertyKinds = {{
    {"ParticleAmount", Kind::Amount},     {"Width", Kind::Width},
    {"Height", Kind::Height},             {"XPos", Kind::Place},
    {"YPos", Kind::Place},                {"EmitterXPos", Kind::Place},
    {"EmitterYPos", Kind::Place},         {"SpreadX", Kind::Any},
    {"SpreadY", Kind::Any},               {"ParticleSpeed", Kind::Any},
    {"GravityOffest", Kind::Any},         {"DeathOffSet", Kind::Any},
    {"WindPower", Kind::Any},             {"SwirlPower", Kind::Any},
    {"PreRenderCyclesAmount", Kind::Cycles}, {"LifeRandomness", Kind::Any},
    {"LifeAssurance", Kind::Any},         {"RebirthDelay1", Kind::Any},
    {"RebirthDelay2", Kind::Any},         {"RebirthDelay3", Kind::Any},
    {"RandomEmitXLow", Kind::Place},      {"RandomEmitXUp", Kind::Place},
    {"RandomEmitYLow", Kind::Place},      {"RandomEmitYUp", Kind::Place},
    {"RenderCycleAmount", Kind::Any},     {"MovementDelay", Kind::Delay},
    {"LinearGravity", Kind::Any},         {"MovementOption", Kind::Option},
    {"ActionAfterRenderCycle", Kind::Any}, {"RenderingMethode", Kind::Any},
    {"ParticleFile1", Kind::Picture},     {"ParticleFile2", Kind::Picture},
    {"ParticleFile3", Kind::Picture},     {"ParticleFile4", Kind::Picture},
    {"MaskingFile1", Kind::Picture},      {"MaskingFile2", Kind::Picture},
    {"MaskingFile3", Kind::Picture},      {"MaskingFile4", Kind::Picture},
    {"HDCChange", Kind::Context},         {"TwinkelIntensity", Kind::Any},
    {"particleamount", Kind::Amount},     {"HDCCHANGE", Kind::Context},
    {"GravityOffset", Kind::Any},         {"", Kind::Any},
    {"Width ", Kind::Width},
}};

// The Designer's text fields an author types into, with the kind of value each takes.
struct DesignerField {
    // A pointer to a member, so a table entry names a field without a Designer instance. It is
    // resolved against whichever Designer is shown when the action runs.
    TextBox* frmDebug::*field;
    Kind kind;
    const char* name;
};

constexpr std::array<DesignerField, 27> kDesignerFields = {{
    {&frmDebug::txtW, Kind::Width, "txtW"},
    {&frmDebug::txtH, Kind::Height, "txtH"},
    {&frmDebug::txtX, Kind::Place, "txtX"},
    {&frmDebug::txtY, Kind::Place, "txtY"},
    {&frmDebug::txtEmitX, Kind::Place, "txtEmitX"},
    {&frmDebug::txtEmitY, Kind::Place, "txtEmitY"},
    {&frmDebug::txtRndEmitXLow, Kind::Place, "txtRndEmitXLow"},
    {&frmDebug::txtRndEmitXUp, Kind::Place, "txtRndEmitXUp"},
    {&frmDebug::txtRndEmitYLow, Kind::Place, "txtRndEmitYLow"},
    {&frmDebug::txtRndEmitYUp, Kind::Place, "txtRndEmitYUp"},
    {&frmDebug::txtPAmount, Kind::Amount, "txtPAmount"},
    {&frmDebug::txtPSpeed, Kind::Any, "txtPSpeed"},
    {&frmDebug::txtGOffset, Kind::Any, "txtGOffset"},
    {&frmDebug::txtXSpread, Kind::Any, "txtXSpread"},
    {&frmDebug::txtYSpread, Kind::Any, "txtYSpread"},
    {&frmDebug::txtWind, Kind::Any, "txtWind"},
    {&frmDebug::txtSwirl, Kind::Any, "txtSwirl"},
    {&frmDebug::txtLifeAss, Kind::Any, "txtLifeAss"},
    {&frmDebug::txtLifeRnd, Kind::Any, "txtLifeRnd"},
    {&frmDebug::txtDOffsetBuf, Kind::Any, "txtDOffsetBuf"},
    {&frmDebug::txtTwinkle, Kind::Any, "txtTwinkle"},
    {&frmDebug::txtPart1, Kind::Any, "txtPart1"},
    {&frmDebug::txtPart2, Kind::Any, "txtPart2"},
    {&frmDebug::txtPart3, Kind::Any, "txtPart3"},
    {&frmDebug::txtRefreshRate, Kind::Delay, "txtRefreshRate"},
    {&frmDebug::txtRenderCycle, Kind::Any, "txtRenderCycle"},
    {&frmDebug::txtPreRenderCycle, Kind::Cycles, "txtPreRenderCycle"},
}};

// Indexed by a byte modulo 4 when the operation is read.
constexpr std::array<DropDownList* frmDebug::*, 4> kDesignerLists = {
    &frmDebug::cmbLinGrav, &frmDebug::cmbOpt1, &frmDebug::cmbAfterRenderCycle, &frmDebug::cmbRenderMethode};

// An index equal to this size (10) stands for the window's close box rather than a button.
constexpr std::array<Button* frmDebug::*, 10> kDesignerButtons = {
    &frmDebug::cmdApply,       &frmDebug::cmdMakeSLRoutine, &frmDebug::cmdStartEngine,  &frmDebug::cmdStopEngine,
    &frmDebug::cmdPauseEngine, &frmDebug::cmdResumeEngine,  &frmDebug::cmdClearScreen,  &frmDebug::cmdClearDebug,
    &frmDebug::cmdSelectFile,  &frmDebug::cmdExit};

// --- the harness --------------------------------------------------------------------------

// Estimated drawing work an input may cause, in pixels touched (a particle counts for a few
// dozen besides its transfers), and the virtual time it may let pass.
constexpr double kWorkBudget = 12e6;
// The virtual time one input may let pass. Once elapsed_ reaches it, letTimePass does nothing for
// the rest of the input.
constexpr std::int64_t kTimeBudgetMs = 4000;
// Deferred actions wrap others; this bounds how deep.
constexpr int kMaxDeferral = 3;

using Action = std::function<void()>;

// Must be owned by a shared_ptr before attach: otherwise weak_from_this is empty, every hook fails
// to lock, and deferred host-event actions never run.
class Harness : public std::enable_shared_from_this<Harness> {
public:
    explicit Harness(SceneSession& session) : s_(session), values_(session) {}

    // Hooks the host's handlers: a deferred action runs inside the next event the host gets.
    // A message box is modal and runs the event loop while it is up: host calls and timer
    // ticks may run inside it, an author's clicks in the windows may not.
    void attach() {
        // The hooks hold only a weak pointer. The session outlives the harness, so a handler fired
        // after the harness is gone locks nothing and does nothing.
        const std::weak_ptr<Harness> self = weak_from_this();
        // Keeps any handler already set and calls it first, so hooking adds the deferred action
        // after the session's own handling.
        auto cycles = s_.control.CyclesRendered;
        s_.control.CyclesRendered = [cycles, self](std::int16_t rrc) {
            if (cycles) cycles(rrc);
            if (auto h = self.lock()) h->hostEvent();
        };
        auto finished = s_.control.FinishedPreRendering;
        s_.control.FinishedPreRendering = [finished, self](std::int16_t fpr) {
            if (finished) finished(fpr);
            if (auto h = self.lock()) h->hostEvent();
        };
        // Replaced outright rather than chained, unlike the two handlers above.
        s_.control.PropertyChanged = [self](const std::string&) {
            if (auto h = self.lock()) h->hostEvent();
        };
        s_.host.onRedraw([self](const Rect&) {
            if (auto h = self.lock()) h->hostEvent();
        });
        // Passes true, so author actions stay queued while the box is up and only host calls and
        // timer ticks run inside it.
        s_.platform.onMessage([self](const RecordedMessage& m) {
            if (tracing()) {
                std::fprintf(stderr, "[host_calls]   box at %lld ms: %s: %s\n", static_cast<long long>(m.timeMs),
                             m.title.c_str(), m.text.substr(0, 160).c_str());
            }
            if (auto h = self.lock()) h->hostEvent(true);
        });
    }

    // Every operation consumes at least its opcode byte, so the loop ends. When decode returns no
    // action, its bytes are still consumed and nothing runs.
    void run(Input& in) {
        while (in.more()) {
            std::string name;
            bool author = false;
            Action action = decode(in, name, author, 0);
            if (action) perform(name, action);
        }
    }

private:
    // Runs one host call or author action; an exception reaching here escaped a routine.
    static void perform(const std::string& name, const Action& action) {
        // Printed before the action runs, so when an action crashes, the trace's last line names
        // it.
        if (tracing()) std::fprintf(stderr, "[host_calls] %s\n", name.c_str());
        // Any exception reaching here aborts. The message names the operation so that a reproducer
        // shows which routine let it through.
        try {
            action();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[host_calls] exception escaped from %s: %s\n", name.c_str(), e.what());
            std::abort();
        } catch (...) {
            std::fprintf(stderr, "[host_calls] unknown exception escaped from %s\n", name.c_str());
            std::abort();
        }
    }

    // Runs at most one deferred action per host event: the oldest one allowed now. For example,
    // with [author click, host call] queued during a message box, the host call runs and the click
    // waits.
    void hostEvent(bool inMessageBox = false) {
        const auto next = std::find_if(pendingEvents_.begin(), pendingEvents_.end(),
                                       [&](const Deferred& d) { return !(inMessageBox && d.author); });
        if (next == pendingEvents_.end()) return;
        // Moves the action out and erases it before running it. The action may set off more host
        // events that re-enter here, and they must not find it still queued and run it again.
        const Deferred deferred = std::move(*next);
        pendingEvents_.erase(next);
        perform((inMessageBox ? "(in a message box) " : "(in a host event) ") + deferred.name, deferred.action);
    }

    // --- the budget ---

    double cycleWork() const {
        // Estimates one render tick: 64, plus 4 per screen pixel, plus for each particle 48 and
        // twice the largest sprite, capped at the screen's area. For a 64 x 48 screen, 21
        // particles and a 16 x 16 sprite: 64 + 12288 + 21 * (48 + 512) = 24112.
        const ParticleControl& c = s_.control;
        const double area = static_cast<double>(c.picScreen.width()) * c.picScreen.height();
        double sprite = 0;
        // Takes the largest slot among particles and masks, since any particle may use any of
        // them.
        for (const Surface& slot : c.picPart) sprite = std::max(sprite, static_cast<double>(slot.width()) * slot.height());
        for (const Surface& slot : c.picMask) sprite = std::max(sprite, static_cast<double>(slot.width()) * slot.height());
        // Upper index + 1 is clamped to the range 0 to kParticleCapacity, so an index left
        // negative or too large can't make the estimate negative or unbounded.
        const double particles = std::clamp(static_cast<int>(s_.control.context().state().ParticleUpperIndex) + 1, 0,
                                            kParticleCapacity);
        return 64 + 4 * area + particles * (48 + 2 * std::min(sprite, area));
    }

    // Pre-rendering runs its cycles in one tick, so it costs the cycle count times one tick. A
    // negative count costs 0; for example, 5 cycles at 24112 cost 120560.
    double preRenderWork() const {
        return std::max<int>(s_.control.context().state().PreRenderCyclesAmount, 0) * cycleWork();
    }

    // All or nothing: a charge that doesn't fit leaves work_ unchanged and returns false. The
    // timer operations then skip their tick.
    bool spend(double work) {
        if (work_ + work > kWorkBudget) return false;
        work_ += work;
        return true;
    }

    // Lets time pass in steps no longer than the relay's period, so a command the relay runs
    // is seen before the next step is paid for.
    void letTimePass(std::int64_t ms) {
        // elapsed_ counts across the whole input, so many short advances share one total of
        // kTimeBudgetMs.
        while (ms > 0 && elapsed_ < kTimeBudgetMs) {
            const std::int64_t step = std::min<std::int64_t>(ms, 10);
            auto& c = s_.control;
            // Command codes 2, 4 and 6 are charged as possibly rendering even while the init timer
            // is off, and code 2 also as possibly pre-rendering.
            const std::int16_t command = c.context().state().CommandCode;
            const bool mayRender = c.tmrInit().enabled() || command == 2 || command == 4 || command == 6 ||
                                   !pendingEvents_.empty();
            const bool mayPreRender = c.tmrPreRender().enabled() || command == 2 || !pendingEvents_.empty();
            double work = 0;
            // For example, a 10 ms step on the 24112 tick above costs 241120.
            if (mayRender) work += static_cast<double>(step) * cycleWork();  // at most one tick a millisecond
            if (mayPreRender) work += preRenderWork();
            // The refused step doesn't advance the clock, so the platform stays at the last time
            // that was paid for.
            if (!spend(work)) {
                elapsed_ = kTimeBudgetMs;  // out of budget: no more time passes in this input
                return;
            }
            s_.platform.advance(step);
            elapsed_ += step;
            ms -= step;
        }
    }

    // --- decoding ---

    Value value(Kind kind, Input& in) const { return values_.pick(kind, in); }

    // Labels a value for the trace: Null and Empty by name, anything else quoted. Text is cut to
    // 40 characters plus its length, so 3000 'W's show as 40 'W's and "...(3000 chars)", and
    // control characters print as '?'.
    static std::string shown(const Value& v) {
        std::string text;
        switch (v.kind()) {
        case Value::Kind::Null: return "Null";
        case Value::Kind::Empty: return "Empty";
        default: text = v.toText();
        }
        if (text.size() > 40) text = text.substr(0, 40) + "...(" + std::to_string(text.size()) + " chars)";
        for (char& ch : text)
            if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
        return "\"" + text + "\"";
    }

    // The built-in snow scene on the small background with a few arguments replaced, or with
    // every argument drawn from its table.
    EngineParameters initializeArguments(Input& in, std::string& name, bool everyArgument) const {
        const SceneSession& s = s_;
        // The defaults: real context and window, a 64 x 48 area, 20 particles, the snowflake
        // picture at position 24 and its mask at 28, and 1 pre-render cycle at 32. Their order
        // matches kParameterKinds.
        std::array<Value, kInitializeParameterCount> a = {
            Value::int32(s.host.hDC()), Value::int32(s.host.hWnd()), Value::int16(64), Value::int16(48),
            Value::int16(0),            Value::int16(0),             Value::int16(32), Value::int16(-16),
            Value::int16(20),           Value::int16(1),             Value::int16(0),  Value::int16(0),
            Value::int16(0),            Value::int16(1),             Value::int16(1),  Value::int16(5),
            Value::int16(0),            Value::int16(2),             Value::int16(0),  Value::int16(0),
            Value::int16(0),            Value::int16(200),           Value::int16(150), Value::int16(40),
            Value(demo("snowflake.bmp")), Value::int16(0),           Value::int16(0),  Value::int16(0),
            Value(demo("snowflake_mask.bmp")), Value::int16(0),      Value::int16(0),  Value::int16(0),
            Value::int16(1),            Value::int16(0),             Value::int16(0),  Value::int16(0),
            Value::int16(1),            Value::int16(0),             Value::int16(0),  Value::int16(0),
            Value::int16(0),
        };
        name = "InitializeEngine";
        // From 0 to 7 replacements, each at a position drawn independently. The same position may
        // be drawn twice, and the last draw wins, though the name lists both.
        const int replaced = everyArgument ? kInitializeParameterCount : in.byte() % 8;
        for (int k = 0; k < replaced; ++k) {
            // For example, a byte of 50 replaces argument 50 % 41 = 9.
            const std::size_t n = everyArgument ? static_cast<std::size_t>(k) : in.byte() % kInitializeParameterCount;
            a[n] = value(kParameterKinds[n], in);
            name += " [" + std::to_string(n) + "]=" + shown(a[n]);
        }
        return EngineParameters::fromArguments(a);
    }

    // Returns nullptr when the window was never made or is hidden, so an author action aimed at it
    // does nothing and needs no check of its own.
    frmDebug* shownDesigner() const {
        ToolWindowSet& w = s_.windows;
        if (!w.hasDesigner() || !w.designer().window().visible()) return nullptr;
        return &w.designer();
    }
    frmFileSelector* shownFileSelector() const {
        ToolWindowSet& w = s_.windows;
        if (!w.hasFileSelector() || !w.fileSelector().window().visible()) return nullptr;
        return &w.fileSelector();
    }
    frmWarning* shownWarning() const {
        ToolWindowSet& w = s_.windows;
        if (!w.hasWarning() || !w.warning().window().visible()) return nullptr;
        return &w.warning();
    }

    // Reads one operation; author tells whether it is an author's action in a window. Author
    // actions find their window when they run, not when they are read: a deferred press must
    // meet the windows as they are then.
    Action decode(Input& in, std::string& name, bool& author, int depth) {
        // Opcodes 0 to 35; 35 falls to the default state-JSON call. A byte of 40 gives 40 % 36 =
        // 4, UpdateFrame.
        constexpr int kOperations = 36;
        SceneSession& s = s_;
        ParticleControl& c = s.control;
        const int op = in.byte() % kOperations;
        // Opcodes 24 to 33 act in the windows. When deferred to a host event they carry this flag,
        // so they don't run inside a message box.
        author = op >= 24 && op <= 33;
        switch (op) {
        case 0: {
            // Held through a shared_ptr, so every copy of the std::function shares one parameter
            // set.
            auto p = std::make_shared<EngineParameters>(initializeArguments(in, name, false));
            return [&c, p] { c.InitializeEngine(*p); };
        }
        case 1: name = "StartParticles"; return [&c] { c.StartParticles(); };
        case 2:
            name = "tmrInit_Timer";
            return [this, &c] {
                // The tick is charged at one cycle's estimated work. If that no longer fits the
                // budget, the call is skipped silently.
                if (spend(cycleWork())) c.tmrInit_Timer();
            };
        case 3:
            name = "tmrPreRender_Timer";
            return [this, &c] {
                if (spend(preRenderWork())) c.tmrPreRender_Timer();
            };
        case 4: {
            const Value v = value(Kind::Context, in);
            name = "UpdateFrame " + shown(v);
            return [&c, v] { c.UpdateFrame(v); };
        }
        case 5:
        case 6: {
            const Value w = value(Kind::Width, in), h = value(Kind::Height, in);
            const Value x = value(Kind::Place, in), y = value(Kind::Place, in);
            const bool internal = op == 5;
            name = std::string(internal ? "UpdateFrameInternal " : "ResizeAndReposition ") + shown(w) + " " + shown(h) +
                   " " + shown(x) + " " + shown(y);
            if (internal) return [&c, w, h, x, y] { c.UpdateFrameInternal(w, h, x, y); };
            return [&c, w, h, x, y] { c.ResizeAndReposition(w, h, x, y); };
        }
        case 7: name = "ClearParticles"; return [&c] { c.ClearParticles(); };
        case 8: name = "StopParticles"; return [&c] { c.StopParticles(); };
        case 9: name = "PauseParticles"; return [&c] { c.PauseParticles(); };
        case 10: name = "ResumeParticles"; return [&c] { c.ResumeParticles(); };
        case 11: name = "HideParticles"; return [&c] { c.HideParticles(); };
        case 12: name = "ShowParticles"; return [&c] { c.ShowParticles(); };
        case 13: name = "OpenDesignModule"; return [&c] { c.OpenDesignModule(); };
        case 14: name = "LoadPictureFiles"; return [&c] { c.LoadPictureFiles(); };
        case 15: name = "UserControl_Terminate"; return [&c] { c.UserControl_Terminate(); };
        case 16: name = "FormTimer_Timer"; return [&c] { c.FormTimer_Timer(); };
        case 17:
        case 18:
        case 19: {
            // Drawn from the property table, near-miss names included: byte % 45.
            const PropertyKind& property = kPropertyKinds[in.byte() % kPropertyKinds.size()];
            const Value v = value(property.kind, in);
            name = std::string("SetProperty ") + property.name + " = " + shown(v);
            return [&c, property, v] { (void)c.SetProperty(property.name, v); };
        }
        case 20:
        case 21: {
            // Opcode 20 gives 0 to 15 ms; opcode 21 gives 16 + 4 * byte, up to 1036 ms for a byte
            // of 255.
            const std::int64_t ms = op == 20 ? in.byte() % 16 : 16 + 4 * static_cast<std::int64_t>(in.byte());
            name = "advance " + std::to_string(ms) + " ms";
            // Time passes only between host calls, never inside one.
            if (depth > 0) return nullptr;
            // Read inside a deferral, the byte is still consumed, but no action comes back and the
            // enclosing deferral is dropped.
            return [this, ms] { letTimePass(ms); };
        }
        case 22:
        case 23: {
            // The next operation runs later: at the next yield, or inside the next event the
            // host receives (a frame's redraw, CyclesRendered, a property change, a message box).
            const bool atYield = op == 22;
            std::string inner;
            // At the depth limit the inner operation isn't read; its bytes are read again as the
            // next top-level operation. Otherwise author now holds the inner operation's flag,
            // which the host-event branch keeps.
            Action action = depth < kMaxDeferral ? decode(in, inner, author, depth + 1) : nullptr;
            if (!action) return nullptr;
            name = std::string(atYield ? "defer to the next yield: " : "defer to the next host event: ") + inner;
            if (atYield) {
                // The yield queue belongs to the platform and may run after this harness is gone,
                // so it holds a weak pointer and does nothing once that expires.
                const std::weak_ptr<Harness> self = weak_from_this();
                return [self, &s, inner, action] {
                    s.platform.queueForNextYield([self, inner, action] {
                        if (const auto alive = self.lock()) perform("(at a yield) " + inner, action);
                    });
                };
            }
            // Queued at the back, and hostEvent takes from the front, so deferred actions run in
            // the order they were deferred, except that author ones wait out a message box.
            return [this, inner, action, innerAuthor = author] {
                pendingEvents_.push_back(Deferred{inner, action, innerAuthor});
            };
        }
        case 24: {
            // The field comes from byte % 27. The value is drawn by that field's kind and then
            // typed as text; a disabled field is left untouched when the action runs.
            const DesignerField& field = kDesignerFields[in.byte() % kDesignerFields.size()];
            const std::string text = typedText(value(field.kind, in));
            name = std::string("Designer: type into ") + field.name + " " + shown(Value(text));
            return [this, field, text] {
                if (frmDebug* d = shownDesigner(); d != nullptr && (d->*field.field)->enabled())
                    (d->*field.field)->setText(text);
            };
        }
        case 25: {
            const std::size_t list = in.byte() % kDesignerLists.size();
            // The raw byte, 0 to 255, is reduced modulo the list's item count when the action
            // runs. For example, with 7 items, 200 selects 200 % 7 = 4.
            const int item = in.byte();
            name = "Designer: pick item " + std::to_string(item) + " of list " + std::to_string(list);
            return [this, list, item] {
                frmDebug* d = shownDesigner();
                if (d == nullptr) return;
                DropDownList& l = *(d->*kDesignerLists[list]);
                // An empty list is skipped, so the modulo never divides by zero.
                if (l.enabled() && !l.items().empty())
                    l.setSelectedIndex(item % static_cast<int>(l.items().size()));
            };
        }
        case 26:
        case 27: {
            // 0 to 10; for example, a byte of 21 gives 21 % 11 = 10, the close box.
            const std::size_t button = in.byte() % (kDesignerButtons.size() + 1);
            name = "Designer: press button " + std::to_string(button);
            return [this, button] {
                frmDebug* d = shownDesigner();
                if (d == nullptr) return;
                if (button == kDesignerButtons.size()) {
                    // Closes through the window itself, as the title bar's close box would, rather
                    // than through any of the form's buttons.
                    dynamic_cast<HeadlessWindow&>(d->window()).close();
                } else {
                    (d->*kDesignerButtons[button])->click();
                }
            };
        }
        case 28: {
            // What the open-file dialog answers next: a path, or a cancel.
            const std::uint8_t b = in.byte();
            std::optional<std::string> answer;
            if (b % 8 != 0) answer = typedText(value(Kind::Picture, in));
            name = "dialog answer " + (answer ? shown(Value(*answer)) : std::string("cancel"));
            return [&s, answer] { s.platform.answerOpenFile(answer); };
        }
        case 29: {
            // which / 4 picks the column (file button, mask button, particle picture, mask
            // picture) and which % 4 the row. For example, 9 clicks row 1's particle picture.
            const int which = in.byte() % 16;
            name = "File Selector: choose " + std::to_string(which);
            return [this, which] {
                frmFileSelector* f = shownFileSelector();
                if (f == nullptr) return;
                const std::size_t row = static_cast<std::size_t>(which % 4);
                switch (which / 4) {
                case 0: f->cmdPFile[row]->click(); break;
                case 1: f->cmdMaskFile[row]->click(); break;
                case 2: f->picPart[row]->click(); break;
                default: f->picMaskFile[row]->click(); break;
                }
            };
        }
        case 30: {
            // 0 to 3 remove a particle file row; 4 to 7 remove the mask row of the same number
            // modulo 4.
            const int which = in.byte() % 8;
            name = "File Selector: remove " + std::to_string(which);
            return [this, which] {
                frmFileSelector* f = shownFileSelector();
                if (f == nullptr) return;
                const std::size_t row = static_cast<std::size_t>(which % 4);
                (which < 4 ? f->cmdPFileDel[row] : f->cmdMaskFileDel[row])->click();
            };
        }
        case 31: {
            const int which = in.byte() % 8;
            // Any picture-table value typed as text, including the names of files that aren't
            // there.
            const std::string text = typedText(value(Kind::Picture, in));
            name = "File Selector: type into path " + std::to_string(which) + " " + shown(Value(text));
            return [this, which, text] {
                frmFileSelector* f = shownFileSelector();
                if (f == nullptr) return;
                const std::size_t row = static_cast<std::size_t>(which % 4);
                TextBox* field = which < 4 ? f->txtPFile[row] : f->txtMaskFile[row];
                if (field->enabled()) field->setText(text);
            };
        }
        case 32: {
            // 0 applies the files, 1 presses Exit, and 2 closes the window by its close box.
            const int which = in.byte() % 3;
            name = std::string("File Selector: ") + (which == 0 ? "Apply Files" : which == 1 ? "Exit" : "close box");
            return [this, which] {
                frmFileSelector* f = shownFileSelector();
                if (f == nullptr) return;
                if (which == 0) f->cmdApply->click();
                else if (which == 1) f->cmdCancel->click();
                else dynamic_cast<HeadlessWindow&>(f->window()).close();
            };
        }
        case 33: {
            const int which = in.byte() % 3;
            name = std::string("warning: ") + (which == 0 ? "copy routine" : which == 1 ? "Close" : "close box");
            return [this, which] {
                frmWarning* w = shownWarning();
                if (w == nullptr) return;
                if (which == 0) w->cmdCreateRoutine->click();
                else if (which == 1) w->cmdExit->click();
                else dynamic_cast<HeadlessWindow&>(w->window()).close();
            };
        }
        case 34: {
            // Like opcode 0, but every one of the 41 arguments comes from its kind's table.
            auto p = std::make_shared<EngineParameters>(initializeArguments(in, name, true));
            return [&c, p] { c.InitializeEngine(*p); };
        }
        default:
            name = "host: state JSON";
            // The result is discarded; the call is made only so that building the state runs
            // against whatever state the earlier calls left.
            return [&s] { (void)s.stateJson(); };
        }
    }

    // The session outlives the harness, so the reference and every lambda that captured the
    // session or control by reference stay valid.
    SceneSession& s_;
    Values values_;
    struct Deferred {
        std::string name;
        Action action;
        bool author = false;
    };
    // Deferred actions waiting for the next host event, oldest first.
    std::deque<Deferred> pendingEvents_;
    // Accumulates over the whole input; the harness is made anew for each input, so the budget is
    // never reset partway.
    double work_ = 0;
    std::int64_t elapsed_ = 0;
};

}  // namespace

// Makes the odd pictures before the first input, so that no input's time includes writing them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)oddPictures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A 64 x 48 gradient made once. The channel values stay under 256: 63 * 4 = 252 and 47 * 5 =
    // 235. Its size matches the default width and height of the initialize arguments.
    static const Image background = [] {
        Image image{64, 48, std::vector<Pixel>(64 * 48)};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) image.pixels[static_cast<std::size_t>(y * 64 + x)] = rgb(x * 4, y * 5, 0x30);
        return image;
    }();
    // A new session for each input, so no state carries over from one input to the next.
    SceneSession session(background, 1);
    {
        // Created by make_shared, as attach requires for weak_from_this to work.
        const auto harness = std::make_shared<Harness>(session);
        harness->attach();
        Input in(data, size);
        harness->run(in);
    }
    return 0;
}
