// Tessaly: starts the main window, which loads the other windows and the message file.
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "archive/text_helpers.h"
#include "mainwin/frm_main.h"
#include "mainwin/guarded_application.h"
#include "mainwin/message_catalog.h"
#include "mainwin/program.h"
#include "mainwin/startup_options.h"
#include "platform/end_signals.h"
#include "platform/executable_path.h"

int main(int argc, char** argv) {
  // Before the application object, which would need a display.
  if (std::optional<std::string> text =
          tessaly::mdlGlobal::PrintOnlyText(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(text->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (std::optional<std::string> mistake =
          tessaly::mdlGlobal::UsageMistake(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fprintf(stderr, "tessaly: %s; see tessaly --help\n", mistake->c_str());
    return 1;
  }
  if (std::optional<std::string> missing =
          tessaly::mdlGlobal::MissingDisplay(tessaly::mdlGlobal::ProcessEnvironment)) {
    std::fprintf(stderr, "tessaly: %s\n", missing->c_str());
    return 1;
  }
  // The code page of the build files follows the user's locale.
  std::setlocale(LC_ALL, "");
  // Ctrl+C, a kill or a closed terminal ends a running build first and leaves no temporary file.
  tessaly::platform::EndCleanlyOnEndSignals();
  tessaly::GuardedApplication app(argc, argv);
  // Yes and No of the message boxes in the user's language.
  QTranslator qt_translator;
  if (qt_translator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_translator);
  }

  tessaly::Program program;
  program.catalog = tessaly::mdlGlobal::LoadMessageCatalog(std::cerr);
  if (std::optional<std::string> executable = tessaly::platform::ExecutablePath()) {
    std::string folder = tessaly::mdlGlobal::FolderOf(*executable);
    if (folder.size() > 1) folder.pop_back();  // without the trailing separator
    program.programFolder = folder;
  }
  tessaly::QtPrompts prompts;
  app.ReportFailuresTo(&prompts, &program.catalog);
  tessaly::frmMain main_window(program, prompts);
  main_window.show();
  main_window.OpenCommandLine(QApplication::arguments());
  tessaly::GuardedApplication::ExecThenEnd();
}
