// The viewer window: the drawing region with its two scroll bars, the zoom box and slider, the
// background check boxes, and the fields and buttons that edit the row handed to the viewer.
//
// The window owns no viewer data: it forwards its events to the ViewerState it is given and
// paints that state's surface. Edits go to the rows model, row SelItem (Change PCX: the list's
// selected row); the window reads both through callbacks at the moment a handler runs.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "archive/pcx_decoder.h"
#include "archive/sprite_list.h"
#include "mainwin/message_catalog.h"
#include "mainwin/prompts.h"
#include "viewer/palette.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;

namespace tessaly {

namespace viewer {
class ViewerState;
}
class DrawingArea;
class SpriteListModel;

class frmPCX : public QWidget {
  Q_OBJECT

 public:
  // Builds the controls and runs the window's load step (hidden).
  frmPCX(viewer::ViewerState& state, Prompts& prompts, FileDialogSettings& cdl1,
         QWidget* parent = nullptr);
  ~frmPCX() override;

  // The rows the editing handlers write into. selItem: 1-based, 0 for none; selectedRow:
  // 0-based, -1 for none.
  void AttachRows(SpriteListModel* rows, std::function<int()> selItem,
                  std::function<int()> selectedRow);
  // Drops are refused while refused() is true (an export or a build runs).
  void RefuseDropsWhile(std::function<bool()> refused);
  // Title, captions and fonts; the texts of the messages the window shows from then on.
  void ApplyCatalog(const mdlGlobal::MessageCatalog& catalog);

  // The image steps. SetPcx, TakeSprite and OpenPcx show the refusal themselves and return false
  // then. TakeSprite takes row's image from the opened archive (ViewerState::TakeSprite).
  bool SetPcx();
  bool TakeSprite(const SffArchive& archive, const SpriteList& rows, int row);
  bool OpenPcx(const QString& nam);
  void PcxRle();  // keeps the grid shown before after a refusal, and shows one of its own
  void intScr();  // also brings the Qt scroll bars in line with the viewer's scroll models
  void ViewPCX();
  void initSCR(viewer::ScreenColor tRGB);
  void drawAxis(int px, int py, viewer::ScreenColor fc, viewer::ScreenColor bc);
  void ClearDrawing();
  // The viewer as Initialize leaves it: no image, the background and the axis marker at its
  // place, the fields at 0.
  void ShowNoImage();
  // The magnification the zoom box gives: 1 to 4, 0 while it holds no zoom.
  std::int32_t Magnification() const;

  // Shows row (0-based) of rows, the one call of a selection: its image by the steps above (its
  // replacement PCX file by OpenPcx, else TakeSprite; then PcxRle), with sharedPalette, when
  // given, in place of the palette of a sprite that takes the shared one; its group, item, axis
  // and palette type in the fields; then intScr and ViewPCX.
  void ShowRow(const SffArchive& archive, const SpriteList& rows, int row,
               const std::optional<Palette>& sharedPalette);

  // The palette chooser, the picture's context menu: the archive's own palette (offered when
  // ownPalette, that is when the archive has one), each palette file found, given by its
  // caption, and "Other palette file…" with a file dialog. The choice ticked is the palette in
  // force: inForce 0 the archive's own, k > 0 files[k - 1], -1 none.
  void SetPaletteChoices(std::vector<std::pair<QString, Palette>> files, bool ownPalette,
                         int inForce = 0);
  // chosen runs with the palette the user chooses, nothing for the archive's own, and tells
  // whether it was taken.
  void OnPaletteChosen(std::function<bool(const std::optional<Palette>&)> chosen);
  // chosen takes an image file that is no PCX file (a PNG file) into row (0-based) for Change PCX
  // and shows the row again: the main window, which holds the archive its picture is fitted to.
  void OnImageFileChosen(std::function<void(int row, const QString& path)> chosen) {
    imageFileChosen_ = std::move(chosen);
  }
  // Entries of the owner's that the context menu shows after the palettes and the onion skin.
  void AddToMenu(std::function<void(QMenu*)> fill) { menuEntries_ = std::move(fill); }

  // Gives sldZoom the input focus; a field that acts on losing the focus acts first, also while
  // the window is hidden or inactive.
  void FocusZoomSlider();

 signals:
  // The window's own close box hid it.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // One .pcx or .png file dropped on the window does what Change PCX does after its dialog.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Load();
  void SetCaptions(const mdlGlobal::MessageCatalog& catalog);
  // Shows a refusal; true when there was none.
  bool Accepted(const std::optional<tessaly::PcxRefusal>& refusal);
  void ScrollChanged(QScrollBar* bar);
  void SyncScrollBars();
  // Moves the slider without running the zoom update.
  void SetSlider(int position);
  void ZoomUpdate();
  // True when the zoom box's text was taken (and snapped to tens).
  bool ZoomBoxCheck();
  void NumberField(QLineEdit* field, Column column, bool redraw);
  void AxisStep(QLineEdit* field, int step);
  void PalletClick(bool ticked);
  void ChangePcx();
  // Change PCX after its dialog: the selected row takes the file at path.
  void ChangePcxTo(const QString& path);
  // The row Change PCX changes, 0-based: the list's selected row; -1 when there is none.
  int ChangedRow() const;
  // The focus reached control now: the control that held it before within this window acts on
  // losing it.
  void FocusMovedTo(QWidget* now);
  void GiveFocus(QWidget* control);
  void ShowMessage(const QString& text, MessageIcon icon);
  // Choice k of the chooser: 0 the archive's own palette, k > 0 paletteFiles_[k - 1].
  void ChoosePalette(int k);
  void ChooseOtherPaletteFile();
  // The chooser as the context menu shows it, built afresh; the window keeps it.
  QMenu* PaletteMenu();
  bool HasRows() const;
  // Row SelItem, 0-based, or -1 when it names no row.
  int EditedRow() const;

  // The controls, named as made.
  DrawingArea* picDraw;
  QScrollBar* scrlH;
  QScrollBar* scrlV;
  QLabel* lblDummy;
  QLabel* lblDummy2;
  QLabel* lblDummy3;
  QFrame* Line1;
  QFrame* Line2;
  QGroupBox* fraEdit;
  QLabel* lblGroup;
  QLineEdit* txtGroup;
  QLabel* lblItem;
  QLineEdit* txtItem;
  QGroupBox* fraAxis;
  QLabel* lblX;
  QLineEdit* txtX;
  QLabel* lblY;
  QLineEdit* txtY;
  QPushButton* cmdAxisUp;
  QPushButton* cmdAxisLeft;
  QPushButton* cmdAxisRight;
  QPushButton* cmdAxisDown;
  QLabel* lblMove;
  QCheckBox* chkPallet;
  QPushButton* cmdChangePCX;
  QGroupBox* fraZoom;
  QLineEdit* txtZoom;
  QLabel* Label1;
  QSlider* sldZoom;
  QCheckBox* chkBgDel;
  QCheckBox* chkBgWhite;

  viewer::ViewerState& state_;
  Prompts& prompts_;
  FileDialogSettings& cdl1_;
  mdlGlobal::MessageCatalog catalog_;
  SpriteListModel* rows_ = nullptr;
  std::function<int()> selItem_;
  std::function<int()> selectedRow_;
  std::function<bool()> dropsRefused_;
  QWidget* focusHolder_ = nullptr;
  std::vector<std::pair<QString, Palette>> paletteFiles_;
  bool ownPalette_ = true;
  int paletteChosen_ = 0;
  std::function<bool(const std::optional<Palette>&)> paletteChosen_callback_;
  QMenu* paletteMenu_ = nullptr;
  std::function<void(QMenu*)> menuEntries_;
  std::function<void(int, const QString&)> imageFileChosen_;
  bool settingSlider_ = false;
};

}  // namespace tessaly
