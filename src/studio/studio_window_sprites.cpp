// StudioWindow: Scene > Make sprite from picture. The pair is written beside the scene, and
// loading it into a slot is an edit of the two picture properties like any other.
#include "studio/studio_window.h"

#include "base/failure.h"
#include "export/sprite_maker.h"
#include "platform/imageio/image_files.h"
#include "studio/sprite_maker_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <cstdio>
#include <filesystem>

namespace sparkwell {

namespace {

// snowflake.svg at 24 pixels tinted light blue: snowflake_24_a0c8ff.bmp and ..._mask.bmp.
std::string spriteStem(const std::string& picture, const SpriteRecipe& recipe) {
    // Builds the stem from the picture's file name, its size and, when tinted, its colour:
    // snowflake.svg at 24 with tint 0xa0c8ff gives snowflake_24_a0c8ff.
    std::string stem = std::filesystem::path(picture).stem().string() + "_" + std::to_string(recipe.size);
    // A white tint adds no colour part, so an untinted sprite is just name_size.
    if (recipe.tint != rgb(255, 255, 255)) {
        char hex[8];
        // The tint is cut to its low 24 bits, so the text is always an underscore and six hex
        // digits, which with the terminator fills the eight bytes of hex exactly.
        std::snprintf(hex, sizeof hex, "_%06x", static_cast<unsigned>(recipe.tint & 0xFFFFFFu));
        stem += hex;
    }
    return stem;
}

}  // namespace

std::string StudioWindow::spriteFolder() const {
    // Sprites go beside the saved scene file; a scene never saved uses the folder the dialogs open
    // in.
    if (!document_.savedPath().empty()) return std::filesystem::path(document_.savedPath()).parent_path().string();
    return dialogFolder().toStdString();
}

StudioWindow::MadeSprite StudioWindow::makeSpriteFromPicture(const std::string& picture, const SpriteRecipe& recipe,
                                                             std::optional<int> slot) {
    MadeSprite made;
    // The slot is checked before anything is made, so a bad slot writes no files.
    if (slot && (*slot < 1 || *slot > 4)) {
        made.failure = "There is no picture slot " + std::to_string(*slot) + "; the slots are 1 to 4.";
        return made;
    }
    // Any Failure from reading, making or writing ends here with its message; a sprite written
    // before the mask failed stays on disk.
    try {
        const SpritePair pair = makeSprite(readSpriteSource(picture), recipe);
        const std::filesystem::path folder = spriteFolder();
        const std::string stem = spriteStem(picture, recipe);
        made.sprite = (folder / (stem + ".bmp")).string();
        made.mask = (folder / (stem + "_mask.bmp")).string();
        writeBmpFile(pair.sprite, made.sprite);
        writeBmpFile(pair.mask, made.mask);
    } catch (const Failure& f) {
        made.failure = f.what();
        return made;
    }
    // With no slot asked for, the written paths are the whole result.
    if (!slot) return made;
    if (liveScene() == nullptr) {
        made.failure = "The files are written, but the scene has not started, so no slot can take them.";
        return made;
    }
    // Setting either property loads the slots again: the pair goes in as one step.
    const std::string n = std::to_string(*slot);
    // Both properties go through applyEdit together, so the slot reloads once and one undo takes
    // back both files.
    applyEdit(QString("Load sprite into slot %1").arg(*slot),
              {{"ParticleFile" + n, made.sprite}, {"MaskingFile" + n, made.mask}});
    return made;
}

void StudioWindow::addSpriteMaker(QMenu* sceneMenu) {
    sceneMenu->addAction("Make &sprite from picture...", this, [this] {
        // The dialog calls back with each request and shows the returned text, a failure or a line
        // naming the written files.
        SpriteMakerDialog dialog(
            [this](const std::string& picture, const SpriteRecipe& recipe, std::optional<int> slot) {
                const MadeSprite made = makeSpriteFromPicture(picture, recipe, slot);
                if (!made.failure.empty()) return QString::fromStdString(made.failure);
                const QString written = QString("Written: %1 and %2").arg(QString::fromStdString(made.sprite),
                                                                         QString::fromStdString(made.mask));
                return slot ? written + QString("; loaded into slot %1.").arg(*slot) : written + ".";
            },
            dialogFolder(), this);
        dialog.exec();
    })->setObjectName(QStringLiteral("makeSprite"));
}

}  // namespace sparkwell
