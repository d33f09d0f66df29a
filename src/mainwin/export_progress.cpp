#include "mainwin/export_progress.h"

#include <QProgressDialog>
#include <utility>

namespace tessaly {

ExportProgress::ExportProgress(QWidget* parent, QString label, std::chrono::milliseconds shownAfter)
    : parent_(parent), label_(std::move(label)), shownAfter_(shownAfter) {
  running_.start();
}

ExportProgress::~ExportProgress() {
  delete dialog_;
}

void ExportProgress::Update(mdlMain::ExportControl& control) {
  if (dialog_ == nullptr) {
    if (running_.elapsed() < shownAfter_.count()) return;
    dialog_ = new QProgressDialog(parent_);
    dialog_->setWindowTitle(QStringLiteral("Tessaly"));
    dialog_->setWindowModality(Qt::WindowModal);
    // Shown by this class when due, and never closed or reset by reaching its maximum: the
    // export closes it.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMaximum(control.total);
    // At once, within the yield that delivers the click: the export stops right after it.
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_,
                     [&control] { control.stop = true; });
    dialog_->show();
  }
  dialog_->setValue(control.written);
  dialog_->setLabelText(label_ +
                        QStringLiteral(" %1 / %2").arg(control.written).arg(control.total));
}

}  // namespace tessaly
