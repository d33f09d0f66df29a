#include "mainwin/sprite_list_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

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
  // A long name keeps both ends in sight: the archive's name and the group and item numbers.
  setTextElideMode(Qt::ElideMiddle);
}

int SpriteListView::SelectedRow() const {
  if (selectionModel() == nullptr) return -1;
  // At most one whole row is selected: the top of the one range, without the list of the rows
  // whose every cell is selected that selectedRows builds.
  const QItemSelection selection = selectionModel()->selection();
  return selection.isEmpty() ? -1 : selection.first().top();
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

QItemSelectionModel::SelectionFlags SpriteListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
  // Ctrl+Space (or Ctrl with a click) on the selected row would leave no row selected, while the
  // viewer still shows it and its fields still write into it.
  QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
  return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
}

void SpriteListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  QTreeView::selectionChanged(selected, deselected);
  if (!selected.isEmpty()) emit RowChanged();
}

void SpriteListView::mousePressEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  press_on_row_ = event->button() == Qt::LeftButton && index.isValid();
  press_on_selected_row_ = press_on_row_ && index.row() == SelectedRow();
  // The view would clear the selection for a press beside the rows and take it away for a Ctrl
  // press on the selected row; the list keeps one row selected, the one the viewer shows.
  if (!press_on_row_ || index.row() == SelectedRow()) {
    event->accept();
    return;
  }
  QTreeView::mousePressEvent(event);
}

void SpriteListView::mouseMoveEvent(QMouseEvent* event) {
  // Dragging with the button held selects the row under the pointer, or none beside the rows.
  if (event->buttons() != Qt::NoButton &&
      (!press_on_row_ || !indexAt(event->position().toPoint()).isValid())) {
    event->accept();
    return;
  }
  QTreeView::mouseMoveEvent(event);
}

void SpriteListView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && press_on_selected_row_) emit ClickOnSelectedRow();
  press_on_row_ = false;
  press_on_selected_row_ = false;
}

bool SpriteListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTreeView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  if (index.isValid() &&
      itemDelegateForIndex(index)->sizeHint(option, index).width() > visualRect(index).width()) {
    QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

void SpriteListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

}  // namespace tessaly
