// Scene > Make sprite from picture: the picture's alpha read through the project's own
// loaders, the pair written beside the scene, and loading it into a slot as one step.
#include "base/failure.h"
#include "export/sprite_maker.h"
#include "platform/imageio/image_files.h"
#include "studio/scene_scroll.h"
#include "studio/sprite_maker_dialog.h"
#include "studio/studio_window.h"
#include "support/world.h"
#include "studio_support.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace sparkwell::test {
namespace {

// A 64 x 64 PNG: an opaque green disc of radius 20 on nothing at all.
std::string discPng(const TempFolder& folder) {
    // ARGB32 filled with transparent gives every pixel outside the disc an alpha of 0.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // With the centre at 31.5, pixel x and pixel 63 - x lie the same distance from it, so the disc
    // is symmetric on the 64 pixel grid.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::hypot(x - 31.5, y - 31.5) < 20) picture.setPixel(x, y, qRgba(30, 200, 60, 255));
    const std::string path = folder.file("disc.png");
    picture.save(QString::fromStdString(path), "PNG");
    return path;
}

// Tells whether pixel (x, y) of a side x side picture falls inside the disc scaled down from the
// 64 pixel source. For side 16 the centre is 8 and the radius 5, so pixel (8, 8), whose centre is
// about 0.7 away, is inside and (0, 0) is outside.
bool inDisc(int x, int y, int side) {
    const double c = side / 2.0, r = 20.0 * side / 64;
    return std::hypot(x + 0.5 - c, y + 0.5 - c) < r;
}

TEST(SpriteSource, APngKeepsItsAlphaAndMakesTheMaskOfItsShape) {
    TempFolder folder;
    const PictureWithAlpha read = readSpriteSource(discPng(folder));
    ASSERT_EQ(read.colours.width, 64);
    // Alpha is stored row by row, so index 32 * 64 + 32 is pixel (32, 32). Corner pixel 0 lies
    // outside the disc and is transparent, while the middle pixel is opaque.
    EXPECT_EQ(read.alpha[0], 0);
    EXPECT_EQ(read.alpha[32 * 64 + 32], 255);
    EXPECT_EQ(read.colours.at(32, 32), rgb(30, 200, 60));

    SpriteRecipe recipe;
    recipe.size = 16;
    const SpritePair made = makeSprite(read, recipe);
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Pixels on the rim may go either way; the inside and the outside may not.
            const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
            // Pixels whose centre lies within one pixel of the scaled radius 5 are skipped, so
            // only the plain inside and outside are judged.
            if (std::abs(d - 5) < 1) continue;
            // A black mask pixel means the sprite covers it. A covered pixel must lie inside the
            // disc, and an uncovered one outside.
            const bool covered = made.mask.at(x, y) == rgb(0, 0, 0);
            if (covered != inDisc(x, y, 16)) ++wrong;
            // Where the mask leaves a pixel uncovered, the sprite must be black there too.
            if (!covered && made.sprite.at(x, y) != rgb(0, 0, 0)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(made.sprite.at(8, 8), rgb(30, 200, 60));
}

TEST(SpriteSource, AnSvgIsDrawnWithItsTransparencyAndAJpegIsWhollyCovered) {
    TempFolder folder;
    const std::string svg = folder.file("dot.svg");
    std::ofstream(svg) << "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                          "<circle cx=\"5\" cy=\"5\" r=\"3\" fill=\"#ff0000\"/></svg>\n";
    const PictureWithAlpha drawn = readSpriteSource(svg);
    // The SVG says 10 x 10, yet it is drawn square at four times SpriteRecipe::kLargest rather
    // than at its own size.
    ASSERT_EQ(drawn.colours.width, 4 * SpriteRecipe::kLargest);
    const int side = drawn.colours.width;
    EXPECT_EQ(drawn.alpha[0], 0);
    // The middle pixel of the drawing lies inside the circle of radius 3 on a 10 wide canvas, so
    // it is opaque red. The corner lies outside, so it is transparent.
    EXPECT_EQ(drawn.alpha[static_cast<std::size_t>(side / 2) * side + side / 2], 255);
    EXPECT_EQ(drawn.colours.at(side / 2, side / 2), rgb(255, 0, 0));

    // An RGB32 picture saved as JPEG carries no alpha, so every alpha value read back must be 255.
    QImage photo(20, 10, QImage::Format_RGB32);
    photo.fill(QColor(90, 90, 200));
    const std::string jpeg = folder.file("photo.jpg");
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg), "JPEG"));
    const PictureWithAlpha opaque = readSpriteSource(jpeg);
    EXPECT_TRUE(std::all_of(opaque.alpha.begin(), opaque.alpha.end(), [](std::uint8_t a) { return a == 255; }));

    // Not a picture: a failure to show, no crash.
    const std::string junk = folder.file("junk.png");
    std::ofstream(junk) << "no picture here";
    // Text saved under a .png name makes readSpriteSource throw Failure instead of returning a
    // picture.
    EXPECT_THROW(readSpriteSource(junk), Failure);
}

// Before each test this fixture points both the native and the INI user settings at a temporary
// folder.
class StudioSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString settingsFolder = QString::fromStdString(settings.path().string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
    }

    // Members are destroyed in reverse order, so studio goes first while messages and both folders
    // still exist.
    TempFolder settings;
    TempFolder folder;
    std::vector<std::string> messages;
    std::unique_ptr<StudioWindow> studio;
};

TEST_F(StudioSpriteTest, ThePairIsWrittenBesideTheSceneAndLoadsIntoASlotAsOneStep) {
    writePngFile(makeBackground(640, 480), folder.file("background.png"));
    studio = makeStudio(kDemo + "/snow.scene", folder.file("background.png"), messages);
    studio->show();
    // Waits until the engine's init timer is enabled, meaning the scene has started.
    ASSERT_TRUE(QTest::qWaitFor([this] { return studio->control().tmrInit().enabled(); }, 20000));
    TempFolder project;
    // Saving first places the scene in the project folder, and the test checks below that the pair
    // is written there.
    ASSERT_TRUE(studio->saveSceneAs(project.file("mine.scene")));
    // Slot 1's particle file from before the sprite is made, kept so the undo can be checked
    // against it.
    const std::string before = studio->control().state().ParticleFile[0];
    const std::string picture = discPng(folder);

    SpriteRecipe recipe;
    recipe.size = 24;
    recipe.tint = rgb(255, 128, 255);
    const StudioWindow::MadeSprite made = studio->makeSpriteFromPicture(picture, recipe, 1);

    ASSERT_TRUE(made.failure.empty()) << made.failure;
    EXPECT_EQ(std::filesystem::path(made.sprite).parent_path(), project.path());
    // The name is built from the picture's stem, the size and the tint in hex: 24 and rgb(255,
    // 128, 255) give disc_24_ff80ff.
    EXPECT_EQ(std::filesystem::path(made.sprite).filename(), "disc_24_ff80ff.bmp");
    EXPECT_EQ(std::filesystem::path(made.mask).filename(), "disc_24_ff80ff_mask.bmp");
    const Image mask = readPictureFile(made.mask);
    ASSERT_EQ(mask.width, 24);
    EXPECT_EQ(mask.at(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(mask.at(12, 12), rgb(0, 0, 0));
    // Green 200 comes out as 100 while 30 and 60 stay the same, which is what scaling each channel
    // by tint / 255 would give: 200 x 128 / 255 is about 100.
    EXPECT_EQ(readPictureFile(made.sprite).at(12, 12), rgb(30, 100, 60)) << "tinted";

    const EngineState& s = studio->control().state();
    EXPECT_EQ(s.ParticleFile[0], made.sprite);
    EXPECT_EQ(s.MaskingFile[0], made.mask);
    // The sprite and the mask together make a single undo step, under this label.
    ASSERT_NE(studio->history().nextUndo(), nullptr);
    EXPECT_EQ(studio->history().nextUndo()->label, "Load sprite into slot 1");
    const std::string text = studio->sceneText();
    EXPECT_NE(text.find("ParticleFile1 = \"" + made.sprite + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("MaskingFile1 = \"" + made.mask + "\""), std::string::npos) << text;

    ASSERT_TRUE(studio->undo());
    // Undoing that one step puts back the slot's old file and takes both lines out of the scene
    // text.
    EXPECT_EQ(studio->control().state().ParticleFile[0], before) << "one undo takes the pair back";
    EXPECT_EQ(studio->sceneText().find("disc_24"), std::string::npos);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioSpriteTest, ASlotThatIsNoneOrAPictureThatIsNoneIsToldAndChangesNothing) {
    writePngFile(makeBackground(640, 480), folder.file("background.png"));
    studio = makeStudio(kDemo + "/snow.scene", folder.file("background.png"), messages);
    studio->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return studio->control().tmrInit().enabled(); }, 20000));
    SpriteRecipe recipe;
    // Slots 0 and 5 are both refused, while slot 1 was accepted in the test above.
    for (int slot : {0, 5}) {
        const StudioWindow::MadeSprite made = studio->makeSpriteFromPicture(discPng(folder), recipe, slot);
        EXPECT_FALSE(made.failure.empty()) << slot;
    }
    EXPECT_FALSE(studio->makeSpriteFromPicture(folder.file("missing.png"), recipe, 1).failure.empty());
    // A size of 500 is refused even when there is no slot to load into.
    recipe.size = 500;
    EXPECT_FALSE(studio->makeSpriteFromPicture(discPng(folder), recipe, std::nullopt).failure.empty());
    // None of these failures left an undo step behind.
    EXPECT_EQ(studio->history().nextUndo(), nullptr);
}

TEST(SpriteMakerDialogTest, ShowsTheSpriteAndItsMaskAndHandsTheSlotToTheWriter) {
    TempFolder folder;
    // This starts at 0, so the check below sees the slot the callback actually received.
    std::optional<int> handedSlot = 0;
    SpriteMakerDialog dialog(
        [&](const std::string&, const SpriteRecipe&, std::optional<int> slot) {
            handedSlot = slot;
            return QString("ok");
        },
        QString());
    // Before any picture is set, the dialog reports a problem and has made nothing.
    EXPECT_FALSE(dialog.problem().isEmpty());
    EXPECT_FALSE(dialog.made().has_value());
    dialog.setPicturePath(QString::fromStdString(discPng(folder)));
    ASSERT_TRUE(dialog.made().has_value()) << dialog.problem().toStdString();
    // With the default recipe, the mask comes out 32 pixels wide.
    EXPECT_EQ(dialog.made()->mask.width, 32);
    EXPECT_TRUE(dialog.problem().isEmpty());
    // Clicking each button whose text contains "load" calls the writer with the chosen slot, which
    // is 1 unless changed.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text().contains("load")) b->click();
    EXPECT_EQ(handedSlot, 1);
    // A missing picture clears what was made and brings a problem back.
    dialog.setPicturePath(QString::fromStdString(folder.file("none.png")));
    EXPECT_FALSE(dialog.made().has_value());
    EXPECT_FALSE(dialog.problem().isEmpty());
}

}  // namespace
}  // namespace sparkwell::test
