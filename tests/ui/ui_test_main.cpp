// GoogleTest entry for the widget tests: one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/ui/window_state.h"
#include "tests/support/isolated_user_data.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  pactline::testing::IsolatedUserData user_data;  // logs and settings of the dialogs
  QApplication app(argc, argv);
  // The window's remembered place goes to a folder of the run, never to the user's.
  QTemporaryDir state_dir;
  pactline::ui::window_state_file = [&] { return state_dir.filePath("window_state.ini"); };
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
