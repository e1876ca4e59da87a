/*
 * Tests the preset gallery against the shipped presets folder. It checks that the gallery lists
 * the presets sorted by path, each with a name and a description, and that a headless run that
 * cannot start returns an error text and no picture. It checks that every drawn thumbnail differs
 * from the bare background, and that the studio's newFromPreset action opens the chosen preset as
 * an unsaved scene. Tests wait on thumbnailsDrawn until drawing finishes. The studio test answers
 * the modal gallery from a zero-delay timer queued before the action is triggered.
 */
#include "studio/preset_gallery.h"

#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "studio/studio_window.h"
#include "support/world.h"
#include "studio_support.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Binary mode writes the text byte for byte, so the "\r\n" ending of the broken scene reaches the
// file unchanged on every platform.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every gallery test reads the shipped presets from this folder under the SPARKWELL_ASSETS root.
const std::string kPresets = std::string(SPARKWELL_ASSETS) + "/presets";

TEST(PresetGallery, FindsThePresetsWithTheirNamesAndDescriptions) {
    const std::vector<Preset> presets = findPresets(kPresets);
    std::vector<std::string> names;
    for (const Preset& p : presets) {
        names.push_back(p.name.toStdString());
        EXPECT_FALSE(p.description.isEmpty()) << p.path << " has no comment to describe it";
    }
    // Only presence is checked, so the folder may hold more presets than these twelve names.
    for (const char* wanted : {"Snow", "Rain", "Sparks fountain", "Fire", "Smoke", "Fireflies", "Confetti", "Magic dust",
                               "Bubbles", "Falling leaves", "Twinkling stars", "Ring of light"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
    // The order must be by file path, not by display name.
    EXPECT_TRUE(std::is_sorted(presets.begin(), presets.end(), [](const Preset& a, const Preset& b) { return a.path < b.path; }));
}

TEST(PresetGallery, ARunThatCannotStartSaysWhyAndDrawsNothing) {
    const Image background = makeBackground(64, 48);
    // A path that cannot exist must give an error text naming the missing file case and a null
    // picture.
    const PresetRun missing = runPresetHeadless("/nonexistent/x.scene", background);
    EXPECT_TRUE(missing.picture.isNull());
    EXPECT_NE(missing.error.find("no such script file"), std::string::npos) << missing.error;

    TempFolder folder;
    // The script's one line calls a method name the run is expected to refuse; the error must
    // point at file and line as "broken.scene:1:".
    writeFile(folder.file("broken.scene"), "Component(\"Sparkwell\").Object.NoSuchMethod\r\n");
    const PresetRun broken = runPresetHeadless(folder.file("broken.scene"), background);
    EXPECT_TRUE(broken.picture.isNull());
    EXPECT_NE(broken.error.find("broken.scene:1:"), std::string::npos) << broken.error;
}

TEST(PresetGallery, EachThumbnailShowsItsPresetRunningOnThePicture) {
    const Image background = readPictureFile(kDemo + "/background.png");
    PresetGallery gallery(kPresets, background);
    gallery.show();
    const int count = static_cast<int>(gallery.presets().size());
    // Drawing all thumbnails may take a while, so the test waits up to 60 seconds before comparing
    // any of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.thumbnailsDrawn() == count; }, 60000));

    // The background alone, as a thumbnail: every preset must differ from it.
    const QSize size = gallery.list().iconSize();
    // The reference is scaled the way the thumbnails are; OR-ing 0xFF000000 makes every pixel
    // opaque, as Format_RGB32 stores it, so an alpha difference cannot make the images unequal.
    QImage plain(background.width, background.height, QImage::Format_RGB32);
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x) plain.setPixel(x, y, background.at(x, y) | 0xFF000000u);
    const QImage plainThumb = plain.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (int row = 0; row < count; ++row) {
        // Converting to RGB32 puts the icon in the reference's format, so QImage equality compares
        // pixels and not formats.
        const QImage thumb = gallery.list().item(row)->icon().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
        SCOPED_TRACE(gallery.presets()[static_cast<std::size_t>(row)].path);
        // Sizes must match first, or a size mismatch alone would pass the inequality below.
        ASSERT_EQ(thumb.size(), plainThumb.size());
        EXPECT_NE(thumb, plainThumb) << "the thumbnail shows no particles";
    }

    // Picking row 2 and accepting must report exactly that row's preset path.
    gallery.list().setCurrentRow(2);
    gallery.accept();
    ASSERT_TRUE(gallery.chosenPath().has_value());
    EXPECT_EQ(*gallery.chosenPath(), gallery.presets()[2].path);
}

TEST(PresetGallery, ChoosingAPresetInTheStudioOpensItAsTheScene) {
    TempFolder folder;
    writePngFile(makeBackground(640, 480), folder.file("background.png"));
    std::vector<std::string> messages;
    auto studio = makeStudio("", folder.file("background.png"), messages);
    studio->show();
    // At least two presented frames means the studio is running before the gallery is opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->framesPresented() >= 2; }, 20000));

    std::string chosen;
    // Queued before the trigger, this runs once the event loop next spins, which the test expects
    // to be inside the gallery's modal loop. If no gallery is the active modal widget, it returns
    // and leaves chosen empty, which the check after the trigger reports.
    QTimer::singleShot(0, studio.get(), [&] {
        auto* gallery = dynamic_cast<PresetGallery*>(QApplication::activeModalWidget());
        if (gallery == nullptr) return;
        // Waiting for one thumbnail only, not all, keeps the studio test short; if none is drawn
        // within 20 seconds nothing is accepted.
        if (!QTest::qWaitFor([&] { return gallery->thumbnailsDrawn() > 0; }, 20000)) return;
        const auto& presets = gallery->presets();
        // If several presets were named Fire, the last one would be the row chosen.
        for (std::size_t i = 0; i < presets.size(); ++i) {
            if (presets[i].name == "Fire") {
                chosen = presets[i].path;
                gallery->list().setCurrentRow(static_cast<int>(i));
            }
        }
        gallery->accept();
    });
    QAction* entry = studio->findChild<QAction*>("newFromPreset");
    ASSERT_NE(entry, nullptr);
    entry->trigger();

    ASSERT_FALSE(chosen.empty()) << "the gallery did not show, or has no fire";
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->scriptPath() == chosen; }, 20000));
    // Loading the Fire preset is expected to leave movement option 1 in the engine state.
    EXPECT_EQ(studio->control().state().MovementOption, 1);
    // An empty saved path means the preset opened as a new scene, not as the file to save to.
    EXPECT_TRUE(studio->savedPath().empty()) << "Save would overwrite the shipped preset";
    // gtest evaluates the streamed message only on failure, so front() is read only when messages
    // is not empty.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace sparkwell::test
