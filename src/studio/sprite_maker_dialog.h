#pragma once
#include "export/sprite_maker.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sparkwell {

// Scene > Make sprite from picture: a picture (PNG with alpha, JPEG, BMP or SVG), a size, a
// tint and where the mask comes from, with the sprite and its mask shown as they will be
// written. Writing is the studio's: the dialog hands it the picture, the recipe and the slot
// to load into (none for "Write files" alone) and shows what it answers.
class SpriteMakerDialog : public QDialog {
public:
    // Returns a line for the dialog to show: where the files went, or why not.
    using Writer = std::function<QString(const std::string& picture, const SpriteRecipe& recipe, std::optional<int> slot)>;

    SpriteMakerDialog(Writer writer, QString startFolder, QWidget* parent = nullptr);

    void setPicturePath(const QString& path);
    SpriteRecipe recipe() const;
    // The sprite and the mask as the dialog shows them; empty until a picture reads.
    const std::optional<SpritePair>& made() const { return made_; }
    // Why the picture does not make a sprite; empty when it does.
    QString problem() const;

private:
    void chooseColour(QColor& colour, QPushButton* button);
    void remake();
    void write(std::optional<int> slot);

    Writer writer_;
    QString startFolder_;
    QLineEdit* path_;
    QSpinBox* size_;
    QColor tint_{255, 255, 255};
    QColor background_{255, 0, 255};
    QPushButton* tintButton_;
    QRadioButton* fromColour_;
    QPushButton* backgroundButton_;
    QSpinBox* tolerance_;
    QSpinBox* slot_;
    QLabel* spriteShown_;
    QLabel* maskShown_;
    QLabel* said_;
    QPushButton* writeButton_;
    QPushButton* loadButton_;
    std::optional<PictureWithAlpha> picture_;
    std::optional<SpritePair> made_;
};

// The picture's decoding for the maker: SVGs drawn at four times the largest sprite so that
// shrinking them keeps their edges smooth. Throws Failure.
PictureWithAlpha readSpriteSource(const std::string& path);

}  // namespace sparkwell
