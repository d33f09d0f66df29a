/*
 * Checks that the second and third numbers are joined without a dot or padding, so {0, 2, 12}
 * gives 0.212.
 */
#include "mainwin/program_version.h"

#include <gtest/gtest.h>

namespace tessaly::mdlGlobal {
namespace {

TEST(ProgramVersion, TextJoinsMinorAndRevision) {
  EXPECT_EQ(VersionText({0, 2, 2}), "Version 0.22β");
  EXPECT_EQ(VersionText({1, 0, 5}), "Version 1.05β");
  EXPECT_EQ(VersionText({0, 2, 12}), "Version 0.212β");
}

}  // namespace
}  // namespace tessaly::mdlGlobal
