/*
 * Runs Qt tests under a QApplication on the offscreen platform, inside a fresh sandbox that is
 * removed after all tests.
 */
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/Sandbox.h"

int main(int argc, char** argv) {
  testsupport::SetUpSandbox();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  testsupport::TearDownSandbox();
  return result;
}
