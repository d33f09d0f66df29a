/*
 * Builds the about dialog afresh twice and checks its name, version, title, size and icon each
 * time, then shows it and presses OK, which must hide it.
 */
#include "mainwin/frm_about.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace tessaly {
namespace {

TEST(frmAbout, ShowsNameVersionAndTitleEveryTime) {
  for (int opening = 0; opening < 2; ++opening) {
    frmAbout about;
    EXPECT_EQ(about.lblAppName->text(), QStringLiteral("Tessaly"));
    EXPECT_EQ(about.lblVer->text(), QStringLiteral("Version 0.22β"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Tessaly のﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about.size(), QSize(394, 81));
    EXPECT_FALSE(about.pctIcon->pixmap().isNull());
    about.show();
    about.cmdOK->click();
    EXPECT_FALSE(about.isVisible());
  }
}

}  // namespace
}  // namespace tessaly
