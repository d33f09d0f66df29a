// The sprite list as a Qt table model: a view over the rows of SpriteList, no widget per row, so
// that twenty thousand rows list at once. The window writes through this model, so the view
// hears of every change; the core's own writers (loading) are followed by Reset().
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "archive/sprite_list.h"

namespace tessaly {

class SpriteListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit SpriteListModel(SpriteList& rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void SetHeaders(const QStringList& headers);

  // The rows were replaced or cleared in the core.
  void Reset();
  void SetText(int row, Column column, const QString& text);
  void RemoveRow(int row);
  // Every text of row was changed in the core.
  void RowChanged(int row);

  QString Text(int row, Column column) const;

 private:
  SpriteList& rows_;
  QStringList headers_;
};

}  // namespace tessaly
