// StudioWindow: what the studio remembers of the author's files, the title that names the
// scene, the folder its file dialogs start in, and the question before edits are dropped.
#include "studio/studio_window.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace sparkwell {

namespace {
const char* const kLastFolderKey = "dialogs/lastFolder";
}

void StudioWindow::showSavedTitle() {
    // The scene is now the file it was saved as: the title names that one. [*] marks unsaved
    // edits as before.
    const QString saved = QFileInfo(QString::fromStdString(document_.savedPath())).fileName();
    const QString background = QFileInfo(QString::fromStdString(document_.backgroundPath())).fileName();
    setWindowTitle(QString("Sparkwell Studio \u2014 %1[*] on %2").arg(saved, background));
}

QString StudioWindow::dialogFolder() const {
    const QString last = QSettings(QStringLiteral("Sparkwell"), QStringLiteral("Sparkwell Studio")).value(kLastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString StudioWindow::dialogStart(const std::string& file) const {
    // The scene's own file where it has one the author chose; a preset or the built-in scene
    // is no place to save into.
    if (file.empty()) return dialogFolder();
    return QDir(dialogFolder()).filePath(QFileInfo(QString::fromStdString(file)).fileName());
}

void StudioWindow::rememberFolder(const QString& chosenFile) {
    if (chosenFile.isEmpty()) return;
    QSettings(QStringLiteral("Sparkwell"), QStringLiteral("Sparkwell Studio"))
        .setValue(kLastFolderKey, QFileInfo(chosenFile).absolutePath());
}

void StudioWindow::rememberRecent(const std::string& path) {
    if (recentQuiet_ > 0) return;
    recent_.add(QString::fromStdString(path));
}

bool StudioWindow::mayDropEdits() {
    // One question at a time: a second ask while it is open is the same question, not answered.
    if (askingToDrop_) return false;
    if (closed_ || !hasUnsavedEdits()) return true;
    StudioPlatform::Question q;
    q.icon = QMessageBox::Warning;
    q.title = "Unsaved edits";
    q.text = windowEdits_.designerHasUnappliedChanges()
                 ? "The Designer has field changes that are not applied, and they will be lost.\n\n"
                   "Save the scene as it stands (without those fields) before going on?"
                 : "The scene has edits that are not saved.\n\nSave the scene before going on?";
    q.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    q.defaultButton = QMessageBox::Save;
    q.answerAtOnce = QMessageBox::Cancel;
    // The scene must not change under the question.
    q.blocksStudio = true;
    askingToDrop_ = true;
    const QMessageBox::StandardButton answer = platform_.ask(q);
    askingToDrop_ = false;
    switch (answer) {
    case QMessageBox::Save: return saveScene();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

}  // namespace sparkwell
