// The sprite list's view: report style, one selected row, read-only, no sorting by the user.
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
  // A left click on a row, after the view has moved its selection. Only a left press on a row
  // chooses a row: a press on the empty area, a right press or a Ctrl press on the selected row
  // leaves the selection as it was.
  void Click();
  // The release of the up or down arrow key, whatever modifiers are held; auto-repeat ignored.
  void ArrowKeyUp();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // The last press was a left press on a row: its release is a Click.
  bool press_on_row_ = false;
};

}  // namespace tessaly
