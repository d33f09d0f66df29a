/*
 * Each getter reads straight from the settings store and each change writes straight to it, so no
 * second copy has to be kept in step. Changes to the recent list read it, edit it and store it
 * through SetRecent.
 */
#include "mainwin/remembered_places.h"

#include <QFileInfo>

namespace tessaly {
namespace {

const QString kArchiveFolderKey = QStringLiteral("places/lastArchiveFolder");
const QString kWorkFolderKey = QStringLiteral("places/lastWorkFolder");
const QString kRecentKey = QStringLiteral("places/recentArchives");

}  // namespace

RememberedPlaces::RememberedPlaces()
    : settings_(QStringLiteral("Tessaly"), QStringLiteral("Tessaly")) {}

QString RememberedPlaces::LastArchiveFolder() const {
  return settings_.value(kArchiveFolderKey).toString();
}

QString RememberedPlaces::LastWorkFolder() const {
  return settings_.value(kWorkFolderKey).toString();
}

QStringList RememberedPlaces::RecentArchives() const {
  QStringList recent = settings_.value(kRecentKey).toStringList();
  recent.removeAll(QString());
  // Cut on reading too, so a longer stored list still yields at most kRecentCount entries.
  return recent.mid(0, kRecentCount);
}

void RememberedPlaces::ArchiveOpened(const QString& path) {
  const QFileInfo archive(path);
  const QString full = archive.absoluteFilePath();
  settings_.setValue(kArchiveFolderKey, archive.absolutePath());
  QStringList recent = RecentArchives();
  // Removing before prepending moves a reopened archive to the front instead of listing it twice.
  recent.removeAll(full);
  recent.prepend(full);
  SetRecent(recent);
}

void RememberedPlaces::WorkFolderChosen(const QString& folder) {
  settings_.setValue(kWorkFolderKey, folder);
}

void RememberedPlaces::Sync() {
  settings_.sync();
}

void RememberedPlaces::Forget(const QString& path) {
  QStringList recent = RecentArchives();
  // Matches the exact string, so path should be spelled as RecentArchives returns it.
  recent.removeAll(path);
  SetRecent(recent);
}

void RememberedPlaces::SetRecent(const QStringList& recent) {
  settings_.setValue(kRecentKey, recent.mid(0, kRecentCount));
}

}  // namespace tessaly
