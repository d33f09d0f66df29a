// The progress of an export that lasts: a progress dialog with the count of files written and a
// Cancel button, shown only once the export has run for a while, so that a short one shows
// nothing.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <chrono>

#include "archive/parallel_writes.h"

class QProgressDialog;
class QWidget;

namespace tessaly {

class ExportProgress {
 public:
  // How long an export runs before the dialog shows.
  static constexpr std::chrono::milliseconds kShownAfter{500};

  // label heads the dialog's text, which then gives the count written of the count to write.
  ExportProgress(QWidget* parent, QString label, std::chrono::milliseconds shownAfter);
  ~ExportProgress();
  ExportProgress(const ExportProgress&) = delete;
  ExportProgress& operator=(const ExportProgress&) = delete;

  // Called at each yield of the export: shows the dialog once it is due and brings it up to
  // date. Cancel sets control.stop, which must outlive this.
  void Update(mdlMain::ExportControl& control);

 private:
  QWidget* parent_;
  QString label_;
  std::chrono::milliseconds shownAfter_;
  QElapsedTimer running_;
  QProgressDialog* dialog_ = nullptr;
};

}  // namespace tessaly
