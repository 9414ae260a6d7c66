// GoogleTest entry of the test programs without a window.
#include <gtest/gtest.h>

#include "tests/support/isolated_user_data.h"

int main(int argc, char** argv) {
  pactline::testing::IsolatedUserData user_data;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
