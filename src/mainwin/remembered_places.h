// The places the user works in, kept from one run to the next in the user's settings
// (QSettings, organisation and application "Tessaly"): the folder of the archive opened last,
// the work folder confirmed last and the archives opened most recently. Settings that cannot be
// read or written are ignored: the program works on without them.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace tessaly {

class RememberedPlaces {
 public:
  // The longest recent list; the oldest archive falls off it.
  static constexpr int kRecentCount = 8;

  RememberedPlaces();

  // Empty when nothing is remembered.
  QString LastArchiveFolder() const;
  QString LastWorkFolder() const;
  // Full paths, the most recent first.
  QStringList RecentArchives() const;

  // An archive was opened: its folder is the last one, and it heads the recent list.
  void ArchiveOpened(const QString& path);
  void WorkFolderChosen(const QString& folder);
  // An archive that has gone leaves the recent list.
  void Forget(const QString& path);
  // Writes what has changed now, rather than at the next pass of the event loop.
  void Sync();

 private:
  void SetRecent(const QStringList& recent);

  QSettings settings_;
};

}  // namespace tessaly
