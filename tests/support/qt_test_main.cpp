// main() for window tests: one application object for the whole run, on the offscreen platform,
// guarded as the program's is.
#include <gtest/gtest.h>

#include "mainwin/guarded_application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  tessaly::GuardedApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
