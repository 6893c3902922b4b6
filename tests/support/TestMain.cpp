/*
 * Runs every test inside a fresh sandbox, removes it afterwards and returns the tests' result.
 */
#include <gtest/gtest.h>

#include "tests/support/Sandbox.h"

int main(int argc, char** argv) {
  testsupport::SetUpSandbox();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  testsupport::TearDownSandbox();
  return result;
}
