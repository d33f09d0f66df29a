// main() for window tests: one application object for the whole run, on the offscreen platform,
// guarded as the program's is. The user's settings of the run lie in a folder of its own, never
// in the real user's.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "mainwin/guarded_application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  tessaly::GuardedApplication app(argc, argv);
  // XDG_CONFIG_HOME names it too, for the programs the tests start and for a test that
  // points the settings elsewhere for a while.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
