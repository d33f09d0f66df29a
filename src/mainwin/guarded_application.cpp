/*
 * Turns a std::exception that escapes event delivery into a message box, or into a line on
 * standard error while no prompts and catalogue are set or a box is already up.
 */
#include "mainwin/guarded_application.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "mainwin/qt_text.h"

namespace tessaly {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::ReportFailuresTo(Prompts* prompts,
                                          const mdlGlobal::MessageCatalog* catalog) {
  prompts_ = prompts;
  catalog_ = catalog;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    Report(failure);
  }
  return false;
}

void GuardedApplication::ExecThenEnd() {
  const int code = exec();
  // _Exit runs no destructors or atexit handlers and may leave stdio buffers unwritten, so they
  // are flushed first.
  std::fflush(nullptr);
  std::_Exit(code);
}

void GuardedApplication::Report(const std::exception& failure) {
  const char* what = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr
                         ? "not enough memory for this step"
                         : failure.what();
  if (prompts_ == nullptr || catalog_ == nullptr || reporting_) {
    std::fprintf(stderr, "tessaly: %s\n", what);
    return;
  }
  // The box lets further events through notify, so a second failure can arrive here before
  // ShowMessage returns.
  reporting_ = true;
  prompts_->ShowMessage(
      nullptr, {Q(catalog_->Text(mdlGlobal::Msg::MSG_019_001)) + "\n\n" + QString::fromUtf8(what),
                MessageIcon::Critical, MessageButtons::Ok});
  reporting_ = false;
}

}  // namespace tessaly
