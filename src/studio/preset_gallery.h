#pragma once
#include "platform/image.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace sparkwell {

// A ready-made effect: a scene script among the shipped presets.
struct Preset {
    std::string path;
    QString name;         // from the file name: falling_leaves.scene is "Falling leaves"
    QString description;  // the script's first comment line
};

// The presets in folder (the scene scripts there), by file name.
std::vector<Preset> findPresets(const std::string& folder);
// The presets shipped with the studio.
std::string builtInPresetsFolder();

// A preset run headless on background: the host surface after ms of virtual time, and every
// message box the run showed. The picture is empty when the script does not load or run.
struct PresetRun {
    QImage picture;
    std::vector<std::string> messages;
    std::string error;
};
PresetRun runPresetHeadless(const std::string& path, const Image& background, int ms = 1000);

// File > New from preset: a thumbnail of each preset as it looks after a second, rendered
// headless one after another once the dialog shows. Choosing one accepts the dialog.
class PresetGallery : public QDialog {
public:
    PresetGallery(const std::string& folder, Image background, QWidget* parent = nullptr);

    const std::vector<Preset>& presets() const { return presets_; }
    // The preset chosen, once the dialog is accepted.
    std::optional<std::string> chosenPath() const;
    // How many thumbnails are drawn so far, and the list that shows them.
    int thumbnailsDrawn() const { return drawn_; }
    QListWidget& list() { return *list_; }

    static constexpr int kThumbnailWidth = 192;

private:
    void drawNextThumbnail();

    std::vector<Preset> presets_;
    Image background_;
    QListWidget* list_ = nullptr;
    int drawn_ = 0;
};

}  // namespace sparkwell
