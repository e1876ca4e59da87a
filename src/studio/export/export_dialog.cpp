/*
 * Two blocking helpers for File > Export. askExportSettings builds a modal form and turns its
 * widget values into ExportSettings only when it is accepted with a non-blank path.
 * exportWithProgress starts an ExportJob, then spins a local event loop that polls the job every
 * 50 ms to move a progress dialog. It leaves the loop only once the job reports finished, so
 * Cancel merely raises the job's flag and the worker still ends before the result is read.
 */
#include "studio/export/export_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>

namespace sparkwell {
namespace {

// A save-dialog filter in the toolkit's ";;"-separated form.
constexpr const char* kFormats =
    "Animated GIF (*.gif);;Animated WebP (*.webp);;MP4 video (*.mp4);;WebM video (*.webm);;"
    "Sprite sheet PNG with JSON (*.png)";

QSpinBox* millisecondsBox(int value, int maximum) {
    auto* box = new QSpinBox;
    box->setRange(0, maximum);
    box->setSingleStep(500);
    box->setSuffix(" ms");
    box->setValue(value);
    return box;
}

}  // namespace

std::optional<ExportSettings> askExportSettings(QWidget* parent, const std::string& suggestedPath) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Export");
    auto* form = new QFormLayout(&dialog);

    auto* path = new QLineEdit(QString::fromStdString(suggestedPath));
    path->setObjectName("exportPath");
    auto* browse = new QPushButton("Browse...");
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path, 1);
    pathRow->addWidget(browse);
    form->addRow("File:", pathRow);
    // An empty result means the file dialog was cancelled, and the typed path stays.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, path] {
        const QString chosen = QFileDialog::getSaveFileName(&dialog, "Export to", path->text(), kFormats);
        if (!chosen.isEmpty()) path->setText(chosen);
    });

    auto* duration = millisecondsBox(3000, 600000);
    duration->setObjectName("exportDuration");
    duration->setToolTip("Virtual time recorded after the scene script has run");
    form->addRow("Duration:", duration);
    auto* from = millisecondsBox(0, 600000);
    from->setObjectName("exportFrom");
    from->setToolTip("Warm-up before recording starts, so the first frame already shows the effect");
    form->addRow("Start after:", from);
    auto* loop = millisecondsBox(0, 60000);
    loop->setObjectName("exportLoop");
    loop->setToolTip("Render this much longer and cross-fade it into the start, so the file loops without a jump");
    form->addRow("Seamless loop overlap:", loop);
    auto* lossless = new QCheckBox("Lossless");
    lossless->setChecked(true);
    auto* quality = new QSpinBox;
    quality->setRange(0, 100);
    quality->setValue(80);
    // Starts disabled because Lossless starts checked; the toggle keeps the two opposite.
    quality->setEnabled(false);
    QObject::connect(lossless, &QCheckBox::toggled, quality, [quality](bool on) { quality->setEnabled(!on); });
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(lossless);
    qualityRow->addWidget(quality);
    form->addRow("WebP:", qualityRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Export");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // A path of only spaces is treated like Cancel.
    if (dialog.exec() != QDialog::Accepted || path->text().trimmed().isEmpty()) return std::nullopt;
    ExportSettings settings;
    settings.path = path->text().trimmed().toStdString();
    settings.durationMs = duration->value();
    settings.fromMs = from->value();
    settings.loopMs = loop->value();
    // -1 is the value ExportSettings reads as lossless.
    settings.webpQuality = lossless->isChecked() ? -1 : quality->value();
    return settings;
}

std::optional<std::string> exportWithProgress(QWidget* parent, const std::string& sceneText,
                                              const std::string& backgroundPath, const ExportSettings& settings,
                                              bool* cancelled) {
    ExportJob job(sceneText, backgroundPath, settings);
    QProgressDialog progress("Exporting " + QString::fromStdString(std::filesystem::path(settings.path).filename().string()) +
                                 "...",
                             "Cancel", 0, 1000, parent);
    progress.setWindowTitle("Export");
    progress.setWindowModality(Qt::WindowModal);
    // The dialog only appears for exports that run longer than about 300 ms.
    progress.setMinimumDuration(300);
    QEventLoop wait;
    QTimer poll;
    // Each tick copies the worker's progress and ends the wait once the job is finished.
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        progress.setValue(static_cast<int>(job.progress() * 1000));
        if (job.finished()) wait.quit();
    });
    bool wasCancelled = false;
    // Cancel does not quit the loop; the poll above still waits for the worker to stop.
    QObject::connect(&progress, &QProgressDialog::canceled, &wait, [&] {
        wasCancelled = true;
        job.cancel();
    });
    poll.start(50);
    wait.exec();
    // Hides the dialog before the result is read.
    progress.reset();
    if (cancelled != nullptr) *cancelled = wasCancelled;
    // A cancelled run returns nothing even with a nonzero exit code, so cancelling is not shown as
    // an error.
    if (job.exitCode() == 0 || wasCancelled) return std::nullopt;
    return job.errorText();
}

}  // namespace sparkwell
