/*
 * Turns a chosen picture into a sprite and a mask with makeSprite, previews both, and passes them
 * to the writer callback. setPicturePath reads the picture into picture_, and remake rebuilds
 * made_ from it and the current recipe. The two write buttons are enabled only while made_ holds a
 * result. said_ carries read and make failures and whatever the writer returns. Every control
 * change calls remake, so the previews follow the settings.
 */
#include "studio/sprite_maker_dialog.h"

#include "base/failure.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sparkwell {

namespace {

// At twice the largest sprite side, a sprite of the largest size shows at two screen pixels per
// pixel.
constexpr int kPreviewSide = 2 * SpriteRecipe::kLargest;  // the previews' box, in screen pixels

QImage toQImage(const Image& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out.setPixel(x, y, image.at(x, y) | 0xFF000000u);
    return out;
}

// Enlarged by whole pixels, so each of the sprite's pixels shows as a square.
QPixmap preview(const Image& image) {
    // The factor is the box side divided by the width, rounded down and at least 1, so a sprite
    // wider than the box shows at 1:1; a zero width counts as 1.
    const int times = std::max(1, kPreviewSide / std::max(1, image.width));
    // FastTransformation keeps the hard pixel edges instead of blending neighbours.
    return QPixmap::fromImage(toQImage(image).scaled(image.width * times, image.height * times, Qt::KeepAspectRatio, Qt::FastTransformation));
}

Pixel pixelOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

void showColour(QPushButton* button, const QColor& colour) {
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setText(colour.name());
}

}  // namespace

PictureWithAlpha readSpriteSource(const std::string& path) {
    PictureLimits limits;
    return readPictureWithAlpha(path, 4 * SpriteRecipe::kLargest, limits);
}

SpriteMakerDialog::SpriteMakerDialog(Writer writer, QString startFolder, QWidget* parent)
    : QDialog(parent), writer_(std::move(writer)), startFolder_(std::move(startFolder)) {
    setWindowTitle("Make sprite from picture");
    auto* form = new QFormLayout;
    path_ = new QLineEdit;
    path_->setObjectName("picturePath");
    path_->setPlaceholderText("A PNG with transparency, a JPEG, BMP or SVG");
    auto* choose = new QPushButton("&Choose...");
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(choose);
    auto* pictureLabel = new QLabel("&Picture:");
    pictureLabel->setBuddy(path_);
    form->addRow(pictureLabel, pathRow);
    size_ = new QSpinBox;
    size_->setObjectName("spriteSize");
    size_->setRange(SpriteRecipe::kSmallest, SpriteRecipe::kLargest);
    size_->setValue(32);
    size_->setSuffix(" pixels");
    form->addRow("&Size:", size_);
    tintButton_ = new QPushButton;
    showColour(tintButton_, tint_);
    form->addRow("&Tint:", tintButton_);

    auto* maskBox = new QGroupBox("Mask from");
    auto* fromAlpha = new QRadioButton("the picture's tr&ansparency");
    fromAlpha->setChecked(true);
    fromColour_ = new QRadioButton("a &background colour:");
    fromColour_->setObjectName("maskFromColour");
    backgroundButton_ = new QPushButton;
    showColour(backgroundButton_, background_);
    tolerance_ = new QSpinBox;
    tolerance_->setRange(0, 255);
    tolerance_->setValue(24);
    tolerance_->setPrefix("within ");
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(fromColour_);
    colourRow->addWidget(backgroundButton_);
    colourRow->addWidget(tolerance_);
    colourRow->addStretch(1);
    auto* maskLayout = new QVBoxLayout(maskBox);
    maskLayout->addWidget(fromAlpha);
    maskLayout->addLayout(colourRow);

    spriteShown_ = new QLabel;
    maskShown_ = new QLabel;
    for (QLabel* shown : {spriteShown_, maskShown_}) {
        shown->setMinimumSize(kPreviewSide, kPreviewSide);
        shown->setAlignment(Qt::AlignCenter);
        shown->setFrameShape(QFrame::StyledPanel);
    }
    auto* previews = new QHBoxLayout;
    for (auto [label, shown] : {std::pair{"Sprite", spriteShown_}, std::pair{"Mask", maskShown_}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(label));
        column->addWidget(shown, 1);
        previews->addLayout(column);
    }

    said_ = new QLabel;
    said_->setObjectName("spriteMakerSays");
    said_->setWordWrap(true);
    said_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for a written pair's two paths from the start: the dialog does not grow under them.
    said_->setMinimumHeight(3 * said_->fontMetrics().lineSpacing());
    said_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    slot_ = new QSpinBox;
    slot_->setObjectName("spriteSlot");
    // The slot reaches the writer only through "Write and load into".
    slot_->setRange(1, 4);
    slot_->setPrefix("slot ");
    writeButton_ = new QPushButton("&Write files");
    loadButton_ = new QPushButton("Write and &load into");
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(writeButton_);
    buttons->addWidget(loadButton_);
    buttons->addWidget(slot_);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(maskBox);
    all->addLayout(previews, 1);
    all->addWidget(said_);
    all->addLayout(buttons);

    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, "Picture for a sprite", startFolder_,
                                                          "Pictures (*.png *.jpg *.jpeg *.bmp *.svg);;All files (*)");
        // A cancelled file dialog returns an empty path and leaves everything as it was.
        if (!path.isEmpty()) setPicturePath(path);
    });
    // editingFinished also fires when the field loses focus, so the picture is read again each
    // time the field is left, even if unchanged.
    connect(path_, &QLineEdit::editingFinished, this, [this] { setPicturePath(path_->text()); });
    connect(size_, &QSpinBox::valueChanged, this, [this] { remake(); });
    connect(tolerance_, &QSpinBox::valueChanged, this, [this] { remake(); });
    // Only fromColour_ is connected, but toggled fires on both check and uncheck, and the two
    // radio buttons share the group box, so switching either way reaches remake.
    connect(fromColour_, &QRadioButton::toggled, this, [this] { remake(); });
    connect(tintButton_, &QPushButton::clicked, this, [this] { chooseColour(tint_, tintButton_); });
    connect(backgroundButton_, &QPushButton::clicked, this, [this] { chooseColour(background_, backgroundButton_); });
    connect(writeButton_, &QPushButton::clicked, this, [this] { write(std::nullopt); });
    connect(loadButton_, &QPushButton::clicked, this, [this] { write(slot_->value()); });
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs once at construction, so the previews start empty and both write buttons start
    // disabled.
    remake();
}

void SpriteMakerDialog::setPicturePath(const QString& path) {
    path_->setText(path);
    // picture_ is cleared before reading, so a failed read leaves no picture, with its message in
    // said_; an empty path clears both the picture and the message.
    picture_.reset();
    try {
        if (!path.isEmpty()) picture_ = readSpriteSource(path.toStdString());
        said_->clear();
    } catch (const Failure& f) {
        said_->setText(QString::fromStdString(f.what()));
    }
    remake();
}

SpriteRecipe SpriteMakerDialog::recipe() const {
    SpriteRecipe r;
    r.size = size_->value();
    r.tint = pixelOf(tint_);
    // The background is set only when the mask comes from a colour; the tolerance is passed
    // whichever mask is chosen.
    if (fromColour_->isChecked()) r.background = pixelOf(background_);
    r.tolerance = tolerance_->value();
    return r;
}

QString SpriteMakerDialog::problem() const {
    if (path_->text().isEmpty()) return "Choose a picture first.";
    // With a path but no picture, the read error shown in said_ is the problem; an empty string
    // means nothing stops writing.
    if (!picture_) return said_->text();
    return {};
}

void SpriteMakerDialog::chooseColour(QColor& colour, QPushButton* button) {
    const QColor chosen = QColorDialog::getColor(colour, this);
    // An invalid colour means the colour dialog was cancelled; the old colour stays and nothing is
    // remade.
    if (!chosen.isValid()) return;
    colour = chosen;
    showColour(button, colour);
    remake();
}

void SpriteMakerDialog::remake() {
    // made_ is cleared first, so a failed make blanks both previews and disables both buttons; a
    // success does not clear an earlier message in said_.
    made_.reset();
    if (picture_) {
        try {
            made_ = makeSprite(*picture_, recipe());
        } catch (const Failure& f) {
            said_->setText(QString::fromStdString(f.what()));
        }
    }
    spriteShown_->setPixmap(made_ ? preview(made_->sprite) : QPixmap());
    maskShown_->setPixmap(made_ ? preview(made_->mask) : QPixmap());
    writeButton_->setEnabled(made_.has_value());
    loadButton_->setEnabled(made_.has_value());
}

void SpriteMakerDialog::write(std::optional<int> slot) {
    // Does nothing without a result; the writer's returned text replaces said_, and slot is empty
    // for Write files.
    if (!made_) return;
    said_->setText(writer_(path_->text().toStdString(), recipe(), slot));
}

}  // namespace sparkwell
