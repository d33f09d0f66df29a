// Not a test by itself: the program of the quick end test. It runs the main window as Tessaly's
// main() does, opens an archive and, as asked, builds it, then closes the window and writes the
// moment of the close (CLOCK_MONOTONIC, in nanoseconds) and the processor time it had taken by
// then to its standard output, so the test can tell how long the process takes to end after it,
// and how much of the processor. The batch writes to the same output, so the
// moment is the line that starts with "closed ".
//   quick_end_probe open|build|running ARCHIVE WORK_FOLDER PROGRAM_FOLDER
// running closes the window half a second into the build: while the archive maker still runs,
// or while a large archive is still being exported.
#include <sys/resource.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "mainwin/frm_main.h"
#include "mainwin/frm_path.h"
#include "mainwin/guarded_application.h"
#include "mainwin/program.h"
#include "mainwin/qt_text.h"
#include "support/window_controls.h"

namespace {

// Every question answered Yes, every message OK; no file dialog is expected.
class Agreeing final : public tessaly::Prompts {
 public:
  tessaly::MessageAnswer ShowMessage(QWidget*, const tessaly::MessageRequest& request) override {
    return request.buttons == tessaly::MessageButtons::YesNo ? tessaly::MessageAnswer::Yes
                                                             : tessaly::MessageAnswer::Ok;
  }
  std::optional<QString> OpenFile(QWidget*, const tessaly::FileDialogSettings&) override {
    return std::nullopt;
  }
  std::optional<QString> SaveFile(QWidget*, const tessaly::FileDialogSettings&) override {
    return std::nullopt;
  }
};

// The processor time taken so far, by this process and the ones it waited for, in nanoseconds.
long long ProcessorTime() {
  long long total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    for (const timeval& time : {usage.ru_utime, usage.ru_stime}) {
      total += static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_usec * 1000LL;
    }
  }
  return total;
}

void CloseAndStamp(QWidget& window) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("closed %lld %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
              ProcessorTime());
  std::fflush(stdout);
  window.close();
}

}  // namespace

int main(int argc, char** argv) {
  tessaly::GuardedApplication app(argc, argv);
  if (argc != 5) return 2;
  const QString scenario = QString::fromLocal8Bit(argv[1]);
  const QString archive = QString::fromLocal8Bit(argv[2]);
  const QString work_folder = QString::fromLocal8Bit(argv[3]);
  tessaly::Program program;
  program.programFolder = argv[4];
  Agreeing prompts;
  tessaly::frmMain window(program, prompts);
  window.show();
  QTimer::singleShot(0, &window, [&] {
    window.OpenSffFile(archive);
    if (scenario != QStringLiteral("open")) {
      // The work folder dialog, once it shows, is answered with the work folder.
      QTimer::singleShot(0, &window, [&] {
        tessaly::testing::Control<QLineEdit>(window.PathDialog(), "txtPath").setText(work_folder);
        tessaly::testing::Control<QPushButton>(window.PathDialog(), "cmdOK").click();
        if (scenario == QStringLiteral("running")) {
          QTimer::singleShot(500, &window, [&] { CloseAndStamp(window); });
        }
      });
      window.BuildSff();
    }
    if (window.isVisible()) CloseAndStamp(window);
  });
  tessaly::GuardedApplication::ExecThenEnd();
}
