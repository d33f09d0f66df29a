/*
 * Opens the About box twice, each time as a new frmAbout, and checks its texts, size and icon,
 * then that cmdOK hides it.
 */
#include "mainwin/frm_about.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "support/window_controls.h"

namespace tessaly {
namespace {

using testing::Control;

TEST(frmAbout, ShowsNameVersionAndTitleEveryTime) {
  for (int opening = 0; opening < 2; ++opening) {
    frmAbout about;
    EXPECT_EQ(Control<QLabel>(about, "lblAppName").text(), QStringLiteral("Tessaly"));
    EXPECT_EQ(Control<QLabel>(about, "lblVer").text(), QStringLiteral("Version 0.22β"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Tessaly のﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about.size(), QSize(394, 81));
    EXPECT_FALSE(Control<QLabel>(about, "pctIcon").pixmap().isNull());
    // Shown first, since a box never shown would pass the check below without the click.
    about.show();
    Control<QPushButton>(about, "cmdOK").click();
    EXPECT_FALSE(about.isVisible());
  }
}

}  // namespace
}  // namespace tessaly
