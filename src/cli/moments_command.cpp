#include "cli/moments_command.h"

#include "base/failure.h"
#include "export/bitmap_font.h"
#include "export/contact_sheet.h"
#include "export/output_file.h"
#include "export/png_encoder.h"
#include "host/scene_player.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace sparkwell {

std::string momentPath(const std::string& path, std::size_t index, std::size_t count) {
    if (count == 1) return path;
    const std::filesystem::path p(path);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(index + 1) + p.extension().string())).string();
}

namespace {

// A strip: one row while it fits on the largest sheet written, else as many rows as it takes.
int stripColumns(const RunOptions& o, std::size_t count, int pictureWidth) {
    if (o.sheetColumns) return *o.sheetColumns;
    const int fits = std::max(1, (kMaxContactSheetSide - 2 * ContactSheetLayout::kMargin) /
                                     (pictureWidth + ContactSheetLayout::kGap));
    return static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(fits)));
}

}  // namespace

int momentsCommand(const RunOptions& o, const PreparedRun& p, std::ostream& out, std::ostream& err) {
    const std::size_t count = o.atMs.size();
    std::vector<std::string> pngPaths;
    if (!o.outPaths.empty())
        for (std::size_t i = 0; i < count; ++i) pngPaths.push_back(momentPath(o.outPaths.front(), i, count));
    // The strip is laid out, and a strip too large refused, before the scene runs; each moment
    // then goes onto it as it is reached, so only the strip is held.
    ContactSheetLayout layout;
    Image strip;
    try {
        // A target that cannot be written is told before the scene runs.
        for (const std::string& path : pngPaths) checkCanWrite(path);
        if (o.sheetPath) checkCanWrite(*o.sheetPath);
        if (o.statePath && *o.statePath != "-") checkCanWrite(*o.statePath);
        if (o.sheetPath) {
            std::vector<std::vector<std::string>> labels;
            int widest = 0;
            for (const std::int64_t ms : o.atMs) {
                labels.push_back({std::to_string(ms) + " ms"});
                widest = std::max(widest, textWidth(labels.back().front()));
            }
            layout = layOutContactSheet(static_cast<int>(count), stripColumns(o, count, p.background.width),
                                        p.background.width, p.background.height, 1, widest);
            strip = startContactSheet(layout, labels);
        }
    } catch (const std::exception& e) {
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    }

    // Each box is told once: the stretches run again to reach an earlier moment stay silent.
    const ScenePlayer* player = nullptr;
    ScenePlayer scene(ScenePlayer::Scene{p.background, p.script, p.assets, o.seed}, kDefaultSnapshotBudgetBytes,
                      [&err, &player](SceneSession& session) {
                          session.platform.onMessage([&err, &player](const RecordedMessage& m) {
                              if (player != nullptr && player->replaying()) return;
                              err << "[" << m.style << "] " << m.title << ": " << messageText(m.text) << "\n";
                          });
                      });
    player = &scene;

    try {
        for (std::size_t i = 0; i < count; ++i) {
            scene.seek(o.atMs[i]);
            if (const auto& error = scene.scriptError()) {
                err << p.scriptName << ":" << error->line << ": " << error->message << "\n";
                return 1;
            }
            const Image frame = scene.session().host.surface().image();
            if (!pngPaths.empty()) writeWholeFile(pngPaths[i], encodePngFast(frame), o.outputLimitBytes);
            if (o.sheetPath) placeOnContactSheet(strip, layout, static_cast<int>(i), frame);
        }
        if (o.sheetPath) writeWholeFile(*o.sheetPath, encodePngFast(strip), o.outputLimitBytes);
        if (o.statePath) {
            const std::string json = scene.session().stateJson();
            if (*o.statePath == "-") out << json;
            else writeWholeFile(*o.statePath, json, o.outputLimitBytes);
        }
    } catch (const std::exception& e) {
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    }
    if (o.printLog && scene.session().windows.hasDesigner()) out << scene.session().context.eventLog() << "\n";
    return 0;
}

}  // namespace sparkwell
