/*
 * Keeps a most-recent-first list of scene-script paths under one QSettings key. Every read prunes
 * the list and writes it back if pruning changed it, and add and remove both start from that read.
 */
#include "studio/document/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace sparkwell {
namespace {

const char* const kKey = "recentSceneScripts";

}  // namespace

RecentFiles::RecentFiles(QString organisation, QString application)
    : organisation_(std::move(organisation)), application_(std::move(application)) {}

QStringList RecentFiles::files() const {
    const QStringList stored = QSettings(organisation_, application_).value(kKey).toStringList();
    QStringList kept;
    for (const QString& path : stored)
        if (QFileInfo(path).isFile() && !kept.contains(path) && kept.size() < kMost) kept << path;
    // Writes back only when pruning changed the list.
    if (kept != stored) store(kept);
    return kept;
}

void RecentFiles::add(const QString& path) {
    // Stored as an absolute path, so the entry does not depend on the working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > kMost) list.removeLast();
    store(list);
}

void RecentFiles::remove(const QString& path) {
    QStringList list = files();
    list.removeAll(QFileInfo(path).absoluteFilePath());
    store(list);
}

void RecentFiles::store(const QStringList& files) const { QSettings(organisation_, application_).setValue(kKey, files); }

}  // namespace sparkwell
