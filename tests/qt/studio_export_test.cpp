#include "studio/export/export_job.h"
#include "studio/studio_window.h"

#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <QSettings>
#include <QTest>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

int gifFrames(const std::string& path) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) return -1;
    const int frames = DGifSlurp(file) == GIF_OK ? file->ImageCount : -1;
    DGifCloseFile(file, &error);
    return frames;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

std::string builtInScene() {
    std::ifstream in(std::string(SPARKWELL_ASSETS) + "/demo/snow.scene", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The scene text the studio hands over has its pictures as full paths.
    std::string scene = text.str();
    for (std::size_t at = scene.find("GetPath(2) + \""); at != std::string::npos; at = scene.find("GetPath(2) + \""))
        scene.replace(at, 14, "\"" + std::string(SPARKWELL_ASSETS) + "/demo/");
    return scene;
}

// File > Export renders the scene as its script pane shows it into the file, from its start,
// while the studio goes on; the file is a GIF of the run's frames.
TEST(StudioExport, WritesTheSceneAsAGifWhileTheStudioRuns) {
    TempFolder folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder.file("settings")));
    StudioOptions options;
    StudioWindow studio(options);
    studio.platform().setMessageBoxesAnswerAtOnce(true);
    std::vector<std::string> messages;
    studio.platform().onMessage([&](int, const std::string& title, const std::string& text) { messages.push_back(title + ": " + text); });
    studio.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio.framesPresented() >= 1; }, 20000));

    ExportSettings settings;
    settings.path = folder.file("snow.gif");
    settings.durationMs = 200;
    ASSERT_TRUE(studio.exportScene(settings)) << (messages.empty() ? "" : messages.back());
    // Pre-rendered at 1 ms, then ticks at 2, 42, ... 162 ms: five frames in 200 ms.
    EXPECT_EQ(gifFrames(settings.path), 5);

    // A folder that does not exist: told, and nothing written.
    settings.path = folder.file("missing/snow.gif");
    EXPECT_FALSE(studio.exportScene(settings));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Not exported: sparkwell: --out"), std::string::npos) << messages.back();
    EXPECT_FALSE(fs::exists(folder.file("missing")));
}

// Cancel stops the render at its next step and leaves nothing under the output's name.
TEST(StudioExport, ACancelledExportLeavesNoFile) {
    TempFolder folder;
    for (const char* name : {"long.webm", "long.gif", "long.png"}) {
        SCOPED_TRACE(name);
        ExportSettings settings;
        settings.path = folder.file(name);
        settings.durationMs = 600000;  // far longer than the test waits
        ExportJob job(builtInScene(), "", settings);
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.progress() > 0; }, 20000)) << "the render never started";
        job.cancel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.finished(); }, 20000));
        EXPECT_EQ(job.exitCode(), 1);
        EXPECT_NE(job.errorText().find("cancelled"), std::string::npos) << job.errorText();
    }
    EXPECT_TRUE(namesIn(folder.path()).empty()) << namesIn(folder.path()).front();
}

}  // namespace
}  // namespace sparkwell::test
