// The one file a drag carries, when it is a local file of the kind a window takes.
#pragma once

#include <QMimeData>
#include <QString>
#include <QUrl>
#include <optional>

namespace tessaly {

// The local path of the only file in data when its name ends with suffix (".sff"), letter case
// aside; nothing for several files, a folder-less text, a remote file or another kind.
inline std::optional<QString> DroppedFile(const QMimeData* data, const QString& suffix) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  QString path = urls.front().toLocalFile();
  if (!path.endsWith(suffix, Qt::CaseInsensitive)) return std::nullopt;
  return path;
}

}  // namespace tessaly
