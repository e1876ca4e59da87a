// A saved scene remembers the picture it was made on: the studio opens it there again, and the
// command line runs it there with no options, to the frames the studio showed.
#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "studio/studio_window.h"
#include "support/world.h"
#include "studio_support.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user-scope native settings are pointed at a temporary folder, so whatever the studio
// remembers while it runs stays out of the user's own settings.
TEST(StudioSceneBackground, ASavedSceneReopensAndRunsOnItsOwnPicture) {
    TempFolder settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
    TempFolder project;
    fs::create_directories(project.file("art"));
    const Image wide = makeBackground(1024, 300);
    writePngFile(wide, project.file("art/wide.png"));
    std::ofstream(project.file("start.scene"), std::ios::binary) << offsetSnowScene();

    std::vector<std::string> messages;
    {
        // The first studio lives only inside this block, so it is destroyed before the saved file
        // is read and a second studio opens it.
        auto studio = makeStudio(project.file("start.scene"), project.file("art/wide.png"), messages);
        studio->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return studio->player() != nullptr; }, 20000));
        ASSERT_TRUE(studio->saveSceneAs(project.file("saved.scene")));
    }
    const std::string saved = readAll(project.file("saved.scene"));
    // rfind with a start of 0 gives 0 only when the saved text begins with this line, which names
    // the picture relative to the project along with its 1024 x 300 size.
    EXPECT_EQ(saved.rfind("' Background: art/wide.png, 1024 x 300\r\n", 0), 0u) << saved.substr(0, 120);

    // Opened with no picture named, as from the Recent list.
    auto reopened = makeStudio(project.file("saved.scene"), "", messages);
    reopened->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reopened->player() != nullptr; }, 20000));
    // No picture was passed in, so the surface can only take its 1024 x 300 size from what the
    // saved scene records.
    EXPECT_EQ(reopened->host().surface().width(), 1024);
    EXPECT_EQ(reopened->host().surface().height(), 300);
    reopened->seekTo(1500);
    const auto shown = reopened->host().surface().pixels();

    // The command line is given no background option. It has to find art/wide.png through the
    // scene itself, and the frame it renders at 1500 ms is compared pixel for pixel with what the
    // studio showed at 1500.
    const CommandResult r = sparkwell({"run", project.file("saved.scene"), "--at", "1500", "--out", project.file("at.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    const Image ran = readPictureFile(project.file("at.png"));
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), ran.pixels.begin(), ran.pixels.end()))
        << "the command line does not give the frame the studio showed";
    // The streamed messages.front() runs only when the expectation fails, and that happens only
    // when the list is not empty.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace sparkwell::test
