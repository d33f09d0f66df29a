// The main window: the sprite list, the name and image count of the opened file, the command
// buttons and the Show Screen check box that shows or hides the viewer. Its handlers call the
// core and show what went wrong; the arithmetic lives in the core.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "build/build_sff.h"
#include "mainwin/elided_label.h"
#include "mainwin/export_progress.h"
#include "mainwin/message_catalog.h"
#include "mainwin/prompts.h"
#include "mainwin/remembered_places.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace tessaly {

struct Program;
class SpriteListModel;
class SpriteListView;
class frmAnimation;
class frmPCX;
class frmPath;

class frmMain : public QWidget {
  Q_OBJECT

 public:
  // The load step: loads the viewer and the work folder dialog hidden, then applies the message
  // catalogue to the folder dialog, the viewer and this window.
  frmMain(Program& program, Prompts& prompts, QWidget* parent = nullptr);
  ~frmMain() override;

  // Hands the selected row to the viewer (the first row when none is selected).
  void SelectList();

  // The commands of the buttons.
  void OpenSff();
  // Open SFF after its dialog, for a file handed over (on the command line or dropped): the
  // discard question first when rows are listed, then the file is loaded.
  void OpenSffFile(const QString& path);
  // The program's arguments, its own name first: a file named after it is opened by OpenSffFile.
  void OpenCommandLine(const QStringList& arguments);
  void SaveAllPcxCommand();
  // Save All PCX's context menu: the same for PNG files (RGBA ones for sprites of colours of
  // their own), beside where the PCX files go.
  void SaveAllPngCommand();
  void MakeText();
  // Build SFF writes the opened archive's version; its context menu offers either.
  void BuildSff();
  void BuildSffAs(int version);
  void Delete();
  // The sprite list's context menu, "Add images…": the image files chosen become rows. A file
  // named as export names sprites is for that sprite (the row exported under its name, or of its
  // group and item: its image is replaced, after one question for all such files) or a new one
  // of those numbers; any other file becomes a new sprite of the selected row's group and the
  // next free item. AddImageFiles does it for files chosen.
  void AddImages();
  void AddImageFiles(const QStringList& paths);
  void Initialize();
  void Exit();
  void ShowAbout();

  // The viewer and the work folder dialog, loaded (hidden) when first asked for.
  frmPCX& Viewer();
  // The Animation window, loaded (hidden) when first asked for, with the opened archive's
  // animation file; ShowAnimation shows it (Ctrl+A, and the viewer's context menu).
  frmAnimation& Animation();
  void ShowAnimation();
  frmPath& PathDialog();
  SpriteListModel& Rows() { return *model_; }

  // How long Save All PCX and Build SFF's export run before their progress dialog shows.
  void SetProgressShownAfter(std::chrono::milliseconds delay) { progress_shown_after_ = delay; }
  // How many threads their files are written with (ExportControl::threads): 0, as the program
  // runs, for as many as the machine has cores; 1 writes them one by one between the yields, so
  // that a Cancel in a yield always comes before the last file.
  void SetExportWriters(int threads) { export_writers_ = threads; }

  // SelItem: the 1-based index of the row last handed to the viewer; 0 until the first.
  int ShownItem() const { return SelItem; }

 protected:
  // The close box ends the program at once, without the Exit question.
  void closeEvent(QCloseEvent* event) override;
  // The first showing brings the window wholly onto the screen.
  void showEvent(QShowEvent* event) override;
  // The first paint has the hidden windows loaded once it is over.
  void paintEvent(QPaintEvent* event) override;
  // Minimise and restore take the viewer along while Show Screen is ticked.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Change PCX with an image file that is no PCX file: the file becomes row's image, fitted to
  // the archive's palettes, or the refusal is shown.
  void TakeImageFile(int row, const QString& path);
  // The files refused, each with its reason; the rows that now have palettes of their own.
  void ShowImagesRefused(const std::vector<std::pair<std::string, std::string>>& refused);
  void ShowOwnPalettes(const QStringList& sprites);
  void LayOut();
  void Connect();
  void ApplyCatalog();
  void ShowScreen(bool shown);
  // SelectList's work: the row's image, fields, placement and drawing in the viewer.
  void ShowSelectedRow();
  // The palette files found beside the archive just opened, offered in the viewer's chooser; the
  // stand-in for a missing shared palette is said.
  void OfferCharacterPalettes(const QString& path);
  // No palette files, once no archive is listed.
  void ForgetCharacterPalettes();
  // The viewer's chooser: palette, or the archive's own with nothing. False when it cannot be
  // taken now.
  bool ChooseSharedPalette(const std::optional<Palette>& palette);

  MessageAnswer Ask(const QString& text, MessageIcon icon, MessageButtons buttons,
                    MessageAnswer default_answer = MessageAnswer::Ok);
  QString Text(mdlGlobal::Msg msg) const;
  // What the build batch echoes, in the language of the window's texts.
  mdlMain::BatchTexts EchoTexts() const;
  // Runs step with the busy pointer on this window and the long-step guard set.
  void Busy(const std::function<void()>& step);
  // Lets the event loop run during a long step; leaves the step when the program is ending.
  void Yield();
  // Opens the recent archives' menu at a point of the Open SFF button.
  void ShowRecent(const QPoint& at);
  void FillRecentMenu();
  // A recent archive: opened as a file handed over is, or, when it has gone, dropped from the
  // list with a note.
  void OpenRecent(const QString& path);
  // The work folder dialog's start folder, and the folder it confirmed taken as WorkFolder.
  void ProposeWorkFolder();
  void TakeWorkFolder();
  // Whether a command on the listed rows may run: there are rows, and no export or build is
  // letting the event loop run (the commands return silently otherwise).
  bool RowCommandMayRun() const;
  // Step 1 of Open SFF: true when nothing is listed or the user lets the listed file go.
  bool DiscardConfirmed();
  // Open SFF from its step 4, with the path the dialog gave.
  void LoadChosenSff(const QString& path);
  // The failure of Make Text's or Build SFF's build files.
  void ShowBuildFilesFailure(const platform::FileFailure& failure);
  // That row's image would have no palette, since the archive keeps its shared palette outside.
  void ShowSharedPaletteOutside(int row);
  // Save All PCX or Save All PNG with its texts: the palette question, the work folder, the
  // export with its progress and Cancel, then the failures or the sprites left out, or the end.
  struct ExportTexts;
  void SaveAllCommand(const ExportTexts& texts,
                      const std::function<std::vector<platform::FileFailure>(
                          const std::function<void()>&, mdlMain::ExportControl&)>& saveAll,
                      const std::function<std::vector<mdlMain::RowNotPcx>()>& rowsLeft);
  // The export was stopped with Cancel: says so (stopped), with the count of files written.
  void ShowExportStopped(mdlGlobal::Msg stopped, const mdlMain::ExportControl& control);
  // A version-2 archive's sprites that cannot be PCX files: named (up to ten) under heading. Make
  // Text and Build SFF are refused for them before anything is written.
  void ShowSpritesWithoutPcx(mdlGlobal::Msg heading, const std::vector<mdlMain::RowNotPcx>& left,
                             MessageIcon icon);
  bool RefusedForSpritesWithoutPcx();
  // What Build SFF tells once the build has stopped or ended.
  void ShowBuildReport(const mdlMain::BuildReport& report);
  // Rows that share a group and item number: names them and asks whether to go on. True when
  // there are none or the answer is Yes.
  bool GoOnDespiteDuplicates();

  // Set only by SelectList; the viewer's editing handlers write into that row.
  int SelItem = 0;
  // The one file dialog's settings, shared with the viewer's Change PCX.
  FileDialogSettings cdl1;
  // The controls, named as made.
  QPushButton* cmdSffOpen;
  ElidedLabel* lblSffName;
  QLabel* lblImgCnt;
  QLabel* lblImage;
  QPushButton* cmdAbout;
  QGroupBox* fraLstCtrl;
  SpriteListView* lstFiles;
  QPushButton* cmdAdd;
  QPushButton* cmdCopy;
  QPushButton* cmdDel;
  QPushButton* cmdInit;
  QPushButton* cmdBuildSFF;
  QGroupBox* fraPartExec;
  QPushButton* cmdPCX;
  QPushButton* cmdText;
  QCheckBox* chkScreen;
  QPushButton* cmdEnd;
  // The recent archives, filled as it opens.
  QMenu* recentMenu;
  // Build SFF's context menu: "Build as version 1" and "Build as version 2".
  QMenu* buildMenu;
  // The sprite list's context menu.
  QMenu* listMenu;

  Program& program_;
  Prompts& prompts_;
  RememberedPlaces places_;
  std::unique_ptr<SpriteListModel> model_;
  frmPCX* viewer_ = nullptr;
  frmAnimation* animation_ = nullptr;
  bool animation_placed_ = false;  // ShowAnimation has placed it once
  frmPath* path_dialog_ = nullptr;
  bool hidden_windows_asked_ = false;
  // Set while an export or a build lets the event loop run: the commands that replace or remove
  // rows, or start another export or build, then do nothing.
  bool long_step_running_ = false;
  // Set while Build SFF waits for its batch, once the export is over.
  bool batch_running_ = false;
  std::chrono::milliseconds progress_shown_after_ = ExportProgress::kShownAfter;
  int export_writers_ = 0;
  // Set while SelectList runs.
  bool selecting_ = false;
  bool ending_ = false;
  bool placed_ = false;
};

}  // namespace tessaly
