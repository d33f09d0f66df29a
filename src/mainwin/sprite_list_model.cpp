#include "mainwin/sprite_list_model.h"

namespace tessaly {

SpriteListModel::SpriteListModel(SpriteList& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
  for (int c = 0; c < kColumnCount; ++c) headers_ << QString();
  // The hidden tenth column keeps its design header; the message file names the other nine.
  headers_[static_cast<int>(Column::PcxPath)] = QStringLiteral("PcxPath");
}

int SpriteListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_.RowCount();
}

int SpriteListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant SpriteListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.RowCount()) return {};
  return Text(index.row(), static_cast<Column>(index.column()));
}

QVariant SpriteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= headers_.size()) {
    return {};
  }
  return headers_[section];
}

void SpriteListModel::SetHeaders(const QStringList& headers) {
  for (int c = 0; c < kColumnCount && c < headers.size(); ++c) headers_[c] = headers[c];
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void SpriteListModel::Reset() {
  beginResetModel();
  endResetModel();
}

void SpriteListModel::SetText(int row, Column column, const QString& text) {
  std::string value = text.toStdString();
  // The viewer's fields write back what the row already holds each time a row is shown: nothing
  // changes, and the list has nothing to lay out or paint again.
  if (rows_.Text(row, column) == value) return;
  rows_.SetText(row, column, std::move(value));
  QModelIndex cell = index(row, static_cast<int>(column));
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void SpriteListModel::RemoveRow(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  rows_.RemoveRow(row);
  endRemoveRows();
}

void SpriteListModel::RowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1), {Qt::DisplayRole});
}

QString SpriteListModel::Text(int row, Column column) const {
  return QString::fromStdString(rows_.Text(row, column));
}

}  // namespace tessaly
