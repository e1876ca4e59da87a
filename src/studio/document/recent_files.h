#pragma once
#include <QString>
#include <QStringList>

namespace sparkwell {

// The scene scripts an author opened or saved last, newest first, kept in the user's settings
// under the studio's own names. Files that are gone are dropped as the list is read.
class RecentFiles {
public:
    static constexpr int kMost = 8;

    RecentFiles(QString organisation, QString application);

    QStringList files() const;
    void add(const QString& path);
    void remove(const QString& path);

private:
    void store(const QStringList& files) const;

    QString organisation_;
    QString application_;
};

}  // namespace sparkwell
