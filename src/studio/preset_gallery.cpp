/*
 * Finds scene scripts in a folder, runs each one headless on a background picture for a stretch of
 * virtual time, and shows the results as thumbnails in a dialog. findPresets builds the list
 * sorted by path, taking a name from the file stem and a description from the script's first
 * comment line. runPresetHeadless drives a SceneSession and a ScriptRunner and returns the surface
 * image, the messages and any error. PresetGallery first fills its list with placeholder icons in
 * presets_ order, then replaces them one at a time from the event loop, so list row i is
 * presets_[i].
 */
#include "studio/preset_gallery.h"

#include "base/failure.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_runner.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

// Underscores become spaces and only the first character is raised, so falling_leaves.scene gives
// "Falling leaves"; an empty stem gives an empty name.
QString nameOf(const fs::path& path) {
    QString name = QString::fromStdString(path.stem().string()).replace('_', ' ');
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// Blank lines are skipped, a line starting with an apostrophe is the comment, and any other
// non-blank line ends the search empty; a file that cannot be opened reads no lines.
QString firstComment(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind at position 0 only tests whether the line starts with an apostrophe, so an
        // indented comment does not count and ends the search on the next check.
        if (line.rfind('\'', 0) == 0) {
            const auto text = line.find_first_not_of(" \t", 1);
            // An apostrophe followed by nothing but spaces or tabs gives an empty description.
            return text == std::string::npos ? QString() : QString::fromStdString(line.substr(text));
        }
        if (line.find_first_not_of(" \t") != std::string::npos) break;  // a statement before any comment
    }
    return {};
}

QImage toQImage(const Image& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Setting the top byte makes each pixel opaque in Format_RGB32 while the low 24 bits are
        // kept as they are.
        for (int x = 0; x < image.width; ++x) row[x] = image.at(x, y) | 0xFF000000u;
    }
    return out;
}

}  // namespace

std::string builtInPresetsFolder() { return builtInAssetsFolder() + "/presets"; }

std::vector<Preset> findPresets(const std::string& folder) {
    std::vector<Preset> presets;
    std::error_code ec;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".scene") continue;
        presets.push_back({entry.path().string(), nameOf(entry.path()), firstComment(entry.path())});
    }
    // Sorting by full path fixes the order, which directory iteration does not.
    std::sort(presets.begin(), presets.end(), [](const Preset& a, const Preset& b) { return a.path < b.path; });
    return presets;
}

PresetRun runPresetHeadless(const std::string& path, const Image& background, int ms) {
    PresetRun run;
    try {
        const LoadedScript script = loadSceneScript(path);
        SceneSession session(background, 1);
        ScriptRunner runner(session.control, session.host, session.platform, script.assetsFolder);
        // A script error gives "path:line: message" and leaves the picture null; virtual time is
        // advanced only when the script ran without error.
        if (const std::optional<RuntimeError> error = runner.run(script.script)) {
            run.error = path + ":" + std::to_string(error->line) + ": " + error->message;
        } else {
            session.platform.advance(ms);
            run.picture = toQImage(session.host.surface().image());
        }
        // Messages are gathered whether or not the script failed, but only when nothing threw
        // before this point.
        for (const RecordedMessage& m : session.platform.messages()) run.messages.push_back(m.title + ": " + m.text);
        session.control.UserControl_Terminate();
    } catch (const SceneFileError& e) {
        run.error = e.what();
    } catch (const Failure& f) {
        run.error = f.what();
    }
    return run;
}

PresetGallery::PresetGallery(const std::string& folder, Image background, QWidget* parent)
    : QDialog(parent), presets_(findPresets(folder)), background_(std::move(background)) {
    setWindowTitle("New from preset");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("Each preset is a scene script; the one chosen opens as the scene, on the picture shown.");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // The thumbnail height follows the background's aspect ratio; a 640 by 480 background gives
    // 192 * 480 / 640 = 144, and a zero width falls back to 4:3 instead of dividing by zero.
    const int height = background_.width > 0 ? kThumbnailWidth * background_.height / background_.width : kThumbnailWidth * 3 / 4;
    list_ = new QListWidget;
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kThumbnailWidth, height));
    list_->setGridSize(QSize(kThumbnailWidth + 24, height + 36));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setUniformItemSizes(true);
    // Room for four columns and three rows of grid cells at once.
    list_->setMinimumSize(4 * (kThumbnailWidth + 24) + 28, 3 * (height + 36) + 8);
    QPixmap placeholder(kThumbnailWidth, height);
    placeholder.fill(QColor(0x3c, 0x3f, 0x41));
    for (const Preset& p : presets_) {
        auto* item = new QListWidgetItem(QIcon(placeholder), p.name, list_);
        item->setToolTip(p.description);
    }
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    open->setEnabled(false);
    connect(list_, &QListWidget::currentRowChanged, open, [open](int row) { open->setEnabled(row >= 0); });
    // Activating an item accepts the dialog; chosenPath then reads the current row.
    connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // One thumbnail per turn of the event loop, so the dialog shows and answers at once.
    if (!presets_.empty()) QTimer::singleShot(0, this, [this] { drawNextThumbnail(); });
}

// Each call draws exactly one thumbnail and schedules the next with a zero timer, so each headless
// run holds up the event loop for only one preset; drawn_ is both the count done and the next
// index.
void PresetGallery::drawNextThumbnail() {
    if (drawn_ >= static_cast<int>(presets_.size())) return;
    const std::size_t index = static_cast<std::size_t>(drawn_);
    const PresetRun run = runPresetHeadless(presets_[index].path, background_);
    QListWidgetItem* item = list_->item(drawn_);
    // A run without a picture keeps the placeholder and shows its error as the tooltip, in place
    // of the description.
    if (!run.picture.isNull()) {
        item->setIcon(QIcon(QPixmap::fromImage(
            run.picture.scaled(list_->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    } else {
        item->setToolTip(QString::fromStdString(run.error));
    }
    ++drawn_;
    // The timer is bound to this, so a pending draw does not fire once the dialog is destroyed.
    if (drawn_ < static_cast<int>(presets_.size())) QTimer::singleShot(0, this, [this] { drawNextThumbnail(); });
}

std::optional<std::string> PresetGallery::chosenPath() const {
    const int row = list_->currentRow();
    // A rejected dialog gives nothing even with a row selected.
    if (result() != QDialog::Accepted || row < 0 || row >= static_cast<int>(presets_.size())) return std::nullopt;
    return presets_[static_cast<std::size_t>(row)].path;
}

}  // namespace sparkwell
