#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/CancelRegistry.h"
#include "platform/WindowHandle.h"

using namespace platform;

TEST(CancelRegistry, AbsentKeyReadsZeroAndValuesRoundTrip) {
  const std::string key = FormatCancelKey(NewWindowHandle());
  EXPECT_EQ(IsCancelled(key), 0);
  SetCancelFlag(key, 1);
  EXPECT_EQ(IsCancelled(key), 1);
  SetCancelFlag(key, 0);
  EXPECT_EQ(IsCancelled(key), 0);
  SetCancelFlag(key, 1);
  RemoveCancelKey(key);
  EXPECT_EQ(IsCancelled(key), 0);
}

TEST(CancelRegistry, ClearingRemovesEveryEntry) {
  const std::string first = FormatCancelKey(NewWindowHandle());
  const std::string second = FormatCancelKey(NewWindowHandle());
  SetCancelFlag(first, 1);
  SetCancelFlag(second, 1);
  ClearCancelRegistry();
  EXPECT_EQ(IsCancelled(first), 0);
  EXPECT_EQ(IsCancelled(second), 0);
}

TEST(CancelRegistry, KeyIsLowerCaseHexWithoutPrefix) {
  EXPECT_EQ(FormatCancelKey(0x1A2B0), "1a2b0");
  EXPECT_EQ(FormatCancelKey(0x10), "10");
}

TEST(CancelRegistry, WorkersMayReadWhileTheUiThreadWrites) {
  const std::string key = FormatCancelKey(NewWindowHandle());
  std::vector<std::thread> readers;
  std::atomic<bool> stop{false};
  for (int i = 0; i < 2; ++i)
    readers.emplace_back([&] {
      while (!stop) (void)IsCancelled(key);
    });
  for (int i = 0; i < 20000; ++i) {
    SetCancelFlag(key, i & 1);
    if (i % 100 == 0) RemoveCancelKey(key);
  }
  stop = true;
  for (auto& t : readers) t.join();
  SUCCEED();
}
