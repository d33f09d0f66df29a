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
  // Any mouse click on the list, after the view has moved its selection.
  void Click();
  // The release of the up or down arrow key, whatever modifiers are held; auto-repeat ignored.
  void ArrowKeyUp();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace tessaly
