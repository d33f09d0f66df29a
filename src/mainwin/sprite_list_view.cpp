#include "mainwin/sprite_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tessaly {

SpriteListView::SpriteListView(QWidget* parent) : QTreeView(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // keeps twenty thousand rows cheap
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
}

int SpriteListView::SelectedRow() const {
  if (selectionModel() == nullptr) return -1;
  QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void SpriteListView::SelectRow(int row) {
  // The current cell lies in a shown column, so that the arrow keys move from it.
  int column = 0;
  while (column + 1 < model()->columnCount() && isColumnHidden(column)) ++column;
  QModelIndex index = model()->index(row, column);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void SpriteListView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  emit Click();
}

void SpriteListView::keyReleaseEvent(QKeyEvent* event) {
  QTreeView::keyReleaseEvent(event);
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) emit ArrowKeyUp();
}

}  // namespace tessaly
