/*
 * Checks the cancel flag registry. Keys are made from window handles, a flag reads 0 when absent,
 * and removal and clearing both work. A generation counter moves on every change and never on a
 * read. One test lets worker threads read while the main thread writes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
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
  // Removing a key that is set brings the read back to 0, the same answer as a key never set.
  RemoveCancelKey(key);
  EXPECT_EQ(IsCancelled(key), 0);
}

TEST(CancelRegistry, ClearingRemovesEveryEntry) {
  const std::string first = FormatCancelKey(NewWindowHandle());
  const std::string second = FormatCancelKey(NewWindowHandle());
  SetCancelFlag(first, 1);
  SetCancelFlag(second, 1);
  // ClearCancelRegistry drops both keys at once, so each reads 0 afterwards.
  ClearCancelRegistry();
  EXPECT_EQ(IsCancelled(first), 0);
  EXPECT_EQ(IsCancelled(second), 0);
}

TEST(CancelRegistry, KeyIsLowerCaseHexWithoutPrefix) {
  // 0x1A2B0 prints as "1a2b0": lower case, with no "0x" and no zero padding.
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
    // i & 1 alternates the flag between 0 and 1. Every hundredth pass removes the key, so the
    // readers also meet an absent key.
    SetCancelFlag(key, i & 1);
    if (i % 100 == 0) RemoveCancelKey(key);
  }
  stop = true;
  for (auto& t : readers) t.join();
  // The only assertion is that the readers stop and join without a crash.
  SUCCEED();
}

// Every kind of change moves the generation on, so a reader that cached an answer with the
// generation it read at never keeps a stale one; reads leave it as it is.
TEST(CancelRegistry, EveryChangeMovesTheGenerationOn) {
  const std::string key = FormatCancelKey(NewWindowHandle());
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"set", [&] { SetCancelFlag(key, 0); }},
      {"set again to the same value", [&] { SetCancelFlag(key, 0); }},
      {"set to cancelled", [&] { SetCancelFlag(key, 1); }},
      {"removed", [&] { RemoveCancelKey(key); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const uint64_t before = CancelRegistryGeneration();
    (void)IsCancelled(key);
    EXPECT_EQ(CancelRegistryGeneration(), before);
    step.change();
    EXPECT_GT(CancelRegistryGeneration(), before);
  }
}
