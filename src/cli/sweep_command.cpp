#include "cli/sweep_command.h"

#include "base/failure.h"
#include "base/names.h"
#include "control/particle_control.h"
#include "export/bitmap_font.h"
#include "export/contact_sheet.h"
#include "export/output_file.h"
#include "export/png_encoder.h"
#include "cli/run_options.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_ast.h"
#include "script/script_parser.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>

namespace sparkwell {
namespace fs = std::filesystem;

const char* const kSweepHelp =
    "usage: sparkwell sweep [SCENE] --vary PROPERTY=V1,V2,... [--vary ...] [--seeds A-B] --at MS [options]\n"
    "\n"
    "Renders every combination of the varied property values and the seeds at virtual time MS,\n"
    "each on its own engine, into one contact sheet with each cell labelled by its values. A\n"
    "cell runs SCENE (default: the built-in demo scene), then sets its property values, then lets\n"
    "time pass until MS. Beside the sheet, SHEET-cells/cell-001.scene, ... hold each cell's script\n"
    "with the command line that runs it again to the same frame.\n"
    "\n"
    "options:\n"
    "  --vary P=V,V,...   a property of the component and its values; may be given more than once\n"
    "  --seeds LIST       the seeds: A-B, or A,B,C (default 1)\n"
    "  --at MS            the virtual moment of the run that every cell shows (required)\n"
    "  --out FILE.png     the contact sheet (default sheet.png)\n"
    "  --threads N        cells rendered at once (default: one per core); the sheet is the same\n"
    "  --background FILE  --size WxH  --assets DIR   as for sparkwell run\n"
    "  --help             show this text\n"
    "\n"
    "example:\n"
    "  sparkwell sweep assets/demo/snow.scene --vary WindPower=-2,0,2 --vary SwirlPower=0,2 --seeds 1-4 --at 2000\n";

namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

std::vector<std::uint64_t> parseSeeds(const std::string& text) {
    const auto bad = [&text] {
        return UsageError{"--seeds needs A-B or A,B,... of whole numbers from 0 to 2^62, not '" + excerpt(text) + "'"};
    };
    const auto tooMany = [&text] {
        return UsageError{"--seeds " + excerpt(text) + ": more seeds than the " + std::to_string(kMaxSweepCells) +
                          " cells a sweep renders"};
    };
    // Every part is read and counted before any seed is listed, so that many ranges, each within
    // the limit, cannot together list more seeds than a sweep may render.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::uint64_t count = 0;
    for (const std::string& part : splitAt(text, ',')) {
        long long low = 0, high = 0;
        const std::size_t dash = part.find('-');
        if (dash == std::string::npos) {
            if (!parseWhole(part, 0, 1LL << 62, low)) throw bad();
            high = low;
        } else if (!parseWhole(part.substr(0, dash), 0, 1LL << 62, low) ||
                   !parseWhole(part.substr(dash + 1), 0, 1LL << 62, high) || high < low) {
            throw bad();
        }
        const auto length = static_cast<std::uint64_t>(high - low) + 1;
        if (length > kMaxSweepCells) throw tooMany();
        // No overflow: each length is at most the limit, and there are fewer parts than bytes.
        count += length;
        ranges.emplace_back(static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high));
    }
    if (count > kMaxSweepCells) throw tooMany();
    std::vector<std::uint64_t> seeds;
    seeds.reserve(static_cast<std::size_t>(count));
    for (const auto& [low, high] : ranges)
        for (std::uint64_t s = low; s <= high; ++s) seeds.push_back(s);
    return seeds;
}

SweepProperty parseVary(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        throw UsageError{"--vary needs PROPERTY=V1,V2,..., not '" + excerpt(text) + "'"};
    SweepProperty p{text.substr(0, equals), splitAt(text.substr(equals + 1), ',')};
    if (!ParticleControl::IsProperty(p.name))
        throw UsageError{"--vary " + excerpt(text) + ": the component has no property '" + excerpt(p.name) + "'"};
    for (const std::string& v : p.values) {
        // A value becomes a quoted text of the script; it stays on its one line.
        const bool plain = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != 0x7F;
        });
        if (!plain) throw UsageError{"--vary " + excerpt(text) + ": a value is empty or holds a quote or a control character"};
    }
    return p;
}

// The seeds times the values of every varied property, counted before any cell exists, each
// product checked before it is taken so that it cannot wrap.
std::size_t countCells(const SweepOptions& o) {
    const UsageError tooMany{"the sweep has more than the " + std::to_string(kMaxSweepCells) + " cells it may render"};
    std::size_t cells = o.seeds.size();
    if (cells > kMaxSweepCells) throw tooMany;
    if (cells == 0) throw UsageError{"the sweep has no seeds"};
    for (const SweepProperty& p : o.vary) {
        if (p.values.empty()) throw UsageError{"--vary " + p.name + " has no values"};
        if (p.values.size() > kMaxSweepCells / cells) throw tooMany;
        cells *= p.values.size();
    }
    return cells;
}

}  // namespace

SweepOptions parseSweepOptions(const std::vector<std::string>& args) {
    SweepOptions o;
    bool atGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{a + " needs " + what};
            return args[++i];
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--vary") {
            SweepProperty p = parseVary(value("PROPERTY=V1,V2,..."));
            for (const SweepProperty& q : o.vary)
                if (equalsIgnoringAsciiCase(q.name, p.name)) throw UsageError{"--vary " + p.name + " is given twice"};
            o.vary.push_back(std::move(p));
        } else if (a == "--seeds") {
            o.seeds = parseSeeds(value("A-B or A,B,..."));
        } else if (a == "--at") {
            if (!parseWhole(value("a number of milliseconds"), 0, kMaxVirtualTimeMs, n))
                throw UsageError{"--at needs a whole number of milliseconds from 0 to " +
                                 std::to_string(kMaxVirtualTimeMs) + ", not '" + args[i] + "'"};
            o.atMs = n;
            atGiven = true;
        } else if (a == "--out") {
            o.outPath = value("a PNG file");
            if (!namesPngFile(o.outPath))
                throw UsageError{"--out " + o.outPath + ": the contact sheet is a PNG picture, its name ends in .png"};
        } else if (a == "--threads") {
            if (!parseWhole(value("a number of threads"), 1, 1024, n))
                throw UsageError{"--threads needs a whole number from 1 to 1024, not '" + args[i] + "'"};
            o.threads = static_cast<int>(n);
        } else if (readSceneInputOption(a, value, o)) {
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError{"unknown sweep option '" + a + "' (try sparkwell sweep --help)"};
        } else if (o.script.empty()) {
            o.script = a;
        } else {
            throw UsageError{"unexpected argument '" + a + "'"};
        }
    }
    if (o.help) return o;
    if (!atGiven) throw UsageError{"sweep needs --at MS, the moment every cell shows"};
    checkSceneInputOptions(o);
    (void)countCells(o);
    return o;
}

std::string sweepCellsFolder(const std::string& sheetPath) {
    const fs::path sheet(sheetPath);
    return (sheet.parent_path() / (sheet.stem().string() + "-cells")).string();
}

namespace {

// One combination: an index into each varied property's values, and the seed. Its script is
// written out and parsed only while it renders, so a sweep of a large scene holds one copy of
// the scene's text and a parsed script for each cell being rendered, not one for every cell.
struct Cell {
    std::vector<std::size_t> choice;
    std::uint64_t seed = 1;
    std::string name;  // cell-001
    // Filled by the render, whose picture goes straight onto the sheet.
    std::int64_t scriptEndMs = 0;
    std::optional<RuntimeError> error;
    std::string failure;  // anything else that stopped it
    std::vector<std::string> messages;
};

std::string quoted(const std::string& path) {
    return path.find_first_of(" \t'\"") == std::string::npos ? path : "\"" + path + "\"";
}

// The cells in order: the first varied property slowest, the seeds fastest.
std::vector<Cell> enumerateCells(const SweepOptions& o) {
    std::vector<Cell> cells;
    cells.reserve(countCells(o));
    std::vector<std::size_t> choice(o.vary.size(), 0);
    for (;;) {
        for (std::uint64_t seed : o.seeds) {
            Cell c;
            c.choice = choice;
            c.seed = seed;
            cells.push_back(std::move(c));
        }
        std::size_t k = o.vary.size();
        while (k > 0 && ++choice[k - 1] == o.vary[k - 1].values.size()) choice[--k] = 0;
        if (k == 0) break;
    }
    char name[32];
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::snprintf(name, sizeof name, "cell-%03zu", i + 1);
        cells[i].name = name;
    }
    return cells;
}

// A cell's script: the scene's own, then a comment naming the cell and its assignments.
std::string cellSource(const std::string& sceneText, const SweepOptions& o, const Cell& c) {
    std::string text = sceneText;
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "\n' Sweep cell " + c.name + ":";
    for (std::size_t k = 0; k < o.vary.size(); ++k) text += " " + o.vary[k].name + "=" + o.vary[k].values[c.choice[k]];
    text += " seed=" + std::to_string(c.seed) + ", shown at " + std::to_string(o.atMs) + " ms.\n";
    for (std::size_t k = 0; k < o.vary.size(); ++k)
        text += "Component(\"Sparkwell\").Object." + o.vary[k].name + " = \"" + o.vary[k].values[c.choice[k]] + "\"\n";
    return text;
}

// A cell's script parsed; a syntax error is bad input, told as the cell's file, line and column.
Script parseCellScript(const std::string& source, const Cell& c) {
    ParseResult parsed = parseScript(source);
    if (!parsed.ok())
        throw UsageError{c.name + ".scene:" + std::to_string(parsed.error->line) + ":" +
                         std::to_string(parsed.error->column) + ": " + parsed.error->message};
    return std::move(parsed.script);
}

// The command line that runs a cell's script again and writes the frame the sheet shows as
// FOLDER/frame-00001.png.
std::string againCommand(const SweepOptions& o, const Cell& c, const std::string& cellPath, const std::string& assets,
                         const std::string& framesFolder) {
    std::string line = "sparkwell run " + quoted(cellPath) + " --seed " + std::to_string(c.seed) + " --assets " +
                       quoted(fs::absolute(assets).lexically_normal().string());
    if (o.size) line += " --size " + std::to_string(o.size->first) + "x" + std::to_string(o.size->second);
    if (o.background) line += " --background " + quoted(fs::absolute(*o.background).lexically_normal().string());
    line += " --duration " + std::to_string(o.atMs - c.scriptEndMs) + " --from " + std::to_string(o.atMs) +
            " --frames " + quoted(framesFolder) + " --overwrite";
    return line;
}

// Statements of the scripts run one cell at a time: they load the pictures, and a metafile is
// played in a forked child, which must not start while another thread holds a library's lock.
// The time that passes (the bulk of the work) runs in parallel.
std::mutex gStatementsRunning;

// The sheet's PNG, encoded a row of cells at a time as soon as every cell of that row and of
// the rows above it is on the sheet, by the worker that completed it: the encoding, which alone
// took a third of a quick sweep, goes on while the other workers render, and after the last
// cell only the rows still waiting are left.
class SheetEncoder {
public:
    SheetEncoder(const Image& sheet, const ContactSheetLayout& layout, std::size_t cells)
        : sheet_(sheet), layout_(layout), writer_(sheet.width, sheet.height),
          waiting_(static_cast<std::size_t>(layout.rows), static_cast<std::size_t>(layout.columns)) {
        // The last row may hold fewer cells than the others.
        const std::size_t inLastRow = cells - (static_cast<std::size_t>(layout.rows) - 1) * static_cast<std::size_t>(layout.columns);
        if (!waiting_.empty()) waiting_.back() = inLastRow;
    }

    // Cell index is on the sheet (or will never be): encodes what that completes, unless another
    // worker is at it, which then goes on to it.
    void cellDone(std::size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto row = index / static_cast<std::size_t>(layout_.columns);
        if (row < waiting_.size() && waiting_[row] > 0) --waiting_[row];
        if (encoding_) return;
        encoding_ = true;
        while (!failure_ && nextRow_ < waiting_.size() && waiting_[nextRow_] == 0) {
            const int until = nextRow_ + 1 == waiting_.size() ? sheet_.height : bandTop(static_cast<int>(nextRow_) + 1);
            ++nextRow_;
            lock.unlock();
            // A worker's failure is the sweep's, told when the sheet is written.
            std::exception_ptr failure;
            try {
                encodeTo(until);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failure_ = failure;
        }
        encoding_ = false;
    }

    // After every cell: the rows still waiting, and the file. Throws what failed.
    std::string finish() {
        if (failure_) std::rethrow_exception(failure_);
        encodeTo(sheet_.height);
        return writer_.finish();
    }

private:
    // Where the band of the cells of row r begins: the cells' boxes, with the gap above them.
    int bandTop(int r) const { return ContactSheetLayout::kMargin + r * (layout_.boxHeight + ContactSheetLayout::kGap) - ContactSheetLayout::kGap; }

    void encodeTo(int untilRow) {
        const int from = writer_.rowsWritten();
        if (untilRow > from)
            writer_.addRows(sheet_.pixels.data() + static_cast<std::size_t>(from) * static_cast<std::size_t>(sheet_.width),
                            untilRow - from);
    }

    const Image& sheet_;
    const ContactSheetLayout& layout_;
    PngRowWriter writer_;
    std::mutex mutex_;
    std::vector<std::size_t> waiting_;  // cells of each row not yet on the sheet
    std::size_t nextRow_ = 0;           // the first row of cells not yet encoded
    bool encoding_ = false;
    std::exception_ptr failure_;
};

// The sheet the cells are placed on as they finish, so that no cell's picture waits for the
// others: a sweep holds the sheet and the cells being rendered, not every picture twice.
struct SheetUnderWay {
    Image& sheet;
    const ContactSheetLayout& layout;
    SheetEncoder& encoder;
};

void renderCell(Cell& c, std::size_t index, const Script& script, const Image& background, const std::string& assets,
                std::int64_t atMs, SheetUnderWay sheet) {
    SceneSession session(background, c.seed);
    session.platform.onMessage([&c](const RecordedMessage& m) {
        std::string text = m.text;
        for (char& ch : text)
            if (ch == '\r' || ch == '\n') ch = ' ';
        c.messages.push_back("[" + std::to_string(m.style) + "] " + m.title + ": " + text);
    });
    std::unique_lock<std::mutex> statements(gStatementsRunning);
    ScriptRunner runner(
        session.control, session.host, session.platform,
        [&](std::int32_t ms) {
            statements.unlock();
            // Taken again however the wait ends: a failure in it only stops the script.
            struct Relock {
                std::unique_lock<std::mutex>& lock;
                ~Relock() { lock.lock(); }
            } relock{statements};
            session.platform.advance(ms);
        },
        assets);
    c.error = runner.run(script);
    statements.unlock();
    c.scriptEndMs = session.platform.now();
    // A cell whose script stopped shows where it stopped.
    if (!c.error && c.scriptEndMs <= atMs) session.platform.advance(atMs - c.scriptEndMs);
    placeOnContactSheet(sheet.sheet, sheet.layout, static_cast<int>(index), session.host.surface().image());
}

// What every cell shares.
struct SweepScene {
    const SweepOptions& options;
    const std::string& text;  // the scene's script
    const Image& background;
    const std::string& assets;
    SheetUnderWay sheet;
};

// Renders the cells as the workers take them, each from its own script made and parsed then;
// the first cell's script, already parsed to check it, is handed in.
void renderAll(std::vector<Cell>& cells, const SweepScene& scene, Script firstScript, int threads) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < cells.size(); i = next++) {
            Cell& c = cells[i];
            try {
                // Every cell's script differs from the first only inside a comment and in the
                // quoted values, so it parses as the first did; a failure here is only told.
                const Script script =
                    i == 0 ? std::move(firstScript) : parseCellScript(cellSource(scene.text, scene.options, c), c);
                renderCell(c, i, script, scene.background, scene.assets, scene.options.atMs, scene.sheet);
            } catch (const UsageError& e) {
                c.failure = e.message;
            } catch (const std::exception& e) {
                c.failure = e.what();
            }
            scene.sheet.encoder.cellDone(i);
        }
    };
    std::vector<std::thread> pool;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads), cells.size());
    for (std::size_t t = 1; t < count; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace

int sweepCommand(const SweepOptions& o, std::ostream& out, std::ostream& err) {
    if (o.help) {
        out << kSweepHelp;
        return 0;
    }
    // Everything read and checked before a cell renders.
    LoadedScript scene;
    try {
        scene = loadSceneScript(o.script);
    } catch (const SceneFileError& e) {
        throw UsageError{e.what()};
    }
    std::string backgroundNote;
    const Image background = runBackground(o, scene, &backgroundNote);
    // A cell's script lies in another folder than the scene, so the run that repeats it names
    // the scene's remembered picture outright.
    SweepOptions again = o;
    if (!o.size && !o.background && scene.background) {
        if (scene.background->picturePath.empty()) again.size = std::pair{scene.background->width, scene.background->height};
        else again.background = sceneBackgroundPath(*scene.background, scene.path);
    }
    if (!backgroundNote.empty()) err << "sparkwell: " << backgroundNote << "\n";
    const std::string assets = assetsOption(o.assets, scene.assetsFolder);
    checkWritableTarget(o.outPath, "--out");
    std::error_code ec;
    const std::string cellsFolder = sweepCellsFolder(o.outPath);
    if (fs::exists(cellsFolder, ec) && !fs::is_directory(cellsFolder, ec))
        throw UsageError{cellsFolder + ": is a file, and the cells' scripts go in a folder of that name"};

    std::vector<Cell> cells = enumerateCells(o);
    // The scene's text is all the cells need of it; each makes its own script from it.
    scene.script = Script{};
    Script firstScript = parseCellScript(cellSource(scene.text, o, cells.front()), cells.front());
    // Seeds across, the combinations of values down; with one seed, the last property's values across.
    const std::size_t columns =
        o.seeds.size() > 1 ? o.seeds.size() : (o.vary.empty() ? 1 : o.vary.back().values.size());
    std::vector<std::vector<std::string>> labels(cells.size());
    int widest = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::vector<std::string>& label = labels[i];
        for (std::size_t k = 0; k < o.vary.size(); ++k)
            label.push_back(o.vary[k].name + "=" + o.vary[k].values[cells[i].choice[k]]);
        label.push_back("seed=" + std::to_string(cells[i].seed));
        for (const std::string& line : label) widest = std::max(widest, textWidth(line));
    }
    ContactSheetLayout layout;
    try {
        // A sheet too large to write is refused before the work.
        layout = layOutContactSheet(static_cast<int>(cells.size()), static_cast<int>(columns), background.width,
                                    background.height, static_cast<int>(o.vary.size()) + 1, widest);
    } catch (const Failure& e) {
        throw UsageError{e.what()};
    }
    Image sheet = startContactSheet(layout, labels);
    labels.clear();

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    SheetEncoder encoder(sheet, layout, cells.size());
    renderAll(cells, SweepScene{o, scene.text, background, assets, SheetUnderWay{sheet, layout, encoder}}, std::move(firstScript),
              o.threads > 0 ? o.threads : static_cast<int>(cores));

    int exitCode = 0;
    for (const Cell& c : cells) {
        for (const std::string& m : c.messages) err << c.name << ".scene: " << m << "\n";
        if (!c.failure.empty()) {
            err << "sparkwell: " << c.name << ": " << c.failure << "\n";
            return 1;
        }
        if (c.error) {
            err << c.name << ".scene:" << c.error->line << ": " << c.error->message << "\n";
            exitCode = 1;
        } else if (c.scriptEndMs > o.atMs) {
            err << "sparkwell: --at " << o.atMs << ": the scene script itself runs until " << c.scriptEndMs
                << " ms, past the moment to show\n";
            return 2;
        }
    }

    try {
        fs::create_directories(cellsFolder, ec);
        if (!fs::is_directory(cellsFolder, ec)) throw Failure(cellsFolder + ": cannot create the folder");
        for (const Cell& c : cells) {
            const std::string cellPath = (fs::path(cellsFolder) / (c.name + ".scene")).string();
            std::string text = cellSource(scene.text, o, c);
            if (!c.error && c.scriptEndMs <= o.atMs) {
                text += "' The same frame again, as " + c.name + "/frame-00001.png:\n' " +
                        againCommand(again, c, cellPath, assets, (fs::path(cellsFolder) / c.name).string()) + "\n";
            }
            writeWholeFile(cellPath, text);
        }
        writeWholeFile(o.outPath, encoder.finish());
    } catch (const Failure& e) {
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    }
    out << o.outPath << ": " << cells.size() << " cells, their scene scripts in " << cellsFolder << "\n";
    return exitCode;
}

}  // namespace sparkwell
