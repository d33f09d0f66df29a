/*
 * Lets two handlers throw inside the Qt event loop and checks that each failure reaches the
 * scripted prompts as a critical message box, while a third handler still runs. It needs the
 * program's GuardedApplication to exist already. Each text is MSG_019_001, a blank line and the
 * failure's own words; bad_alloc gets a fixed sentence instead of what().
 */
#include "mainwin/guarded_application.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <new>
#include <stdexcept>

#include "support/scripted_prompts.h"

namespace tessaly {
namespace {

TEST(GuardedApplication, AnExceptionEscapingAHandlerBecomesAMessageBoxAndTheProgramGoesOn) {
  auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  testing::ScriptedPrompts prompts;
  mdlGlobal::MessageCatalog catalog;
  app->ReportFailuresTo(&prompts, &catalog);
  prompts.Answer(MessageAnswer::Ok);
  prompts.Answer(MessageAnswer::Ok);

  // Failures injected into handlers that the event loop runs.
  bool after = false;
  QTimer::singleShot(0, [] { throw std::bad_alloc(); });
  QTimer::singleShot(0, [] { throw std::runtime_error("the step broke"); });
  QTimer::singleShot(0, [&after] { after = true; });
  QCoreApplication::processEvents();
  // The application outlives this test, but prompts and catalog are locals, so they are detached
  // before they go out of scope.
  app->ReportFailuresTo(nullptr, nullptr);

  EXPECT_TRUE(after);
  ASSERT_EQ(prompts.messages.size(), 2u);
  const QString first = QString::fromStdString(catalog.Text(mdlGlobal::Msg::MSG_019_001));
  EXPECT_EQ(prompts.messages[0].text, first + "\n\nnot enough memory for this step");
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(prompts.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(prompts.messages[1].text, first + "\n\nthe step broke");
}

}  // namespace
}  // namespace tessaly
