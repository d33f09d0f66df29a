// Tessaly's application object: QApplication with a last guard around the delivery of every
// event. An exception that escapes a handler (memory running out where no step catches it, for
// one) cannot pass through Qt's event loop and would end the program, and the user's edits with
// it. Here it ends only the handler that threw: a message box tells the user, and the program
// goes on.
#pragma once

#include <QApplication>

#include "mainwin/message_catalog.h"
#include "mainwin/prompts.h"

namespace tessaly {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);

  // Where a caught failure is shown, MESSAGE/MSG_019_001 followed by what went wrong. Until it is
  // set (or after it is set to null), the failure goes to standard error.
  void ReportFailuresTo(Prompts* prompts, const mdlGlobal::MessageCatalog* catalog);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void Report(const std::exception& failure);

  Prompts* prompts_ = nullptr;
  const mdlGlobal::MessageCatalog* catalog_ = nullptr;
  bool reporting_ = false;  // a failure while its message box is up goes to standard error
};

}  // namespace tessaly
