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

  // Runs the event loop, then ends the process at once with its code, standard output and error
  // flushed. What the program holds for its run (the archive, its rows, the windows) goes with
  // the process rather than being freed piece by piece, which for a large archive would take
  // longer than all the rest of the end. Whatever must outlive the process (the user's settings)
  // is written before the loop ends; every file Tessaly writes is complete by then.
  [[noreturn]] static void ExecThenEnd();

 private:
  void Report(const std::exception& failure);

  Prompts* prompts_ = nullptr;
  const mdlGlobal::MessageCatalog* catalog_ = nullptr;
  bool reporting_ = false;  // a failure while its message box is up goes to standard error
};

}  // namespace tessaly
