// The sprite list's view: report style, one selected row, read-only, no sorting by the user. Once a
// row is selected the view keeps one selected: neither the mouse nor the keyboard deselects it.
#pragma once

#include <QTreeView>

namespace tessaly {

class SpriteListView : public QTreeView {
  Q_OBJECT

 public:
  explicit SpriteListView(QWidget* parent = nullptr);

  // The selected row's index, or -1.
  int SelectedRow() const;
  void SelectRow(int row);

 signals:
  // The selected row is now another one (by the mouse, a key, type-ahead or the program). Only a
  // left press on a row chooses a row: a press on the empty area, a right press or a Ctrl press
  // on the selected row leaves the selection as it was.
  void RowChanged();
  // A left click on the row that was selected already: it chose no other row.
  void ClickOnSelectedRow();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The tooltip of a cell: its whole text, when the cell shows it shortened.
  bool viewportEvent(QEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(
      const QModelIndex& index, const QEvent* event = nullptr) const override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  // The last press was a left press on a row.
  bool press_on_row_ = false;
  // ... on the row that was selected already.
  bool press_on_selected_row_ = false;
};

}  // namespace tessaly
