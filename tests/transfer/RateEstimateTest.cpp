#include <gtest/gtest.h>

#include "transfer/RateEstimate.h"

namespace transfer {
namespace {

struct StepCase {
  const char* name;
  ProgressInputs in;
  ProgressStep expected;
};

TEST(RateEstimateTest, ProgressStepArithmetic) {
  const StepCase cases[] = {
      // Within the first second nothing is measured: both times unknown, the rate kept.
      {"first second",
       {500, 1000, 500, 1000, 100, 100, 100, false, false},
       {50, 50, 500, 500, -1, -1, 0.0f}},
      // 20 000 B/s for the batch; the file started a second later and ran at 10 000 B/s.
      {"batch and file",
       {40000, 100000, 10000, 30000, 100, 101, 102, false, false},
       {40, 33, 40000, 10000, 3, 2, 20000.0f}},
      // One file in the batch: the file's time is shown in both places.
      {"single",
       {40000, 100000, 10000, 30000, 100, 101, 102, true, false},
       {40, 33, 40000, 10000, 2, 2, 20000.0f}},
      // One request per file: the batch bar starts at a fifth of its 1.25-fold range.
      {"per file bar",
       {400, 1000, 400, 1000, 100, 102, 102, false, true},
       {40, 40, 650, 400, 3, -1, 200.0f}},
      // Nothing sent after a second: a rate of 0 gives unknown times, not a division.
      {"zero rate", {0, 1000, 0, 1000, 100, 100, 105, false, false}, {0, 0, 0, 0, -1, -1, 0.0f}},
      // Empty batch and empty file: percentages and times unknown.
      {"zero totals", {0, 0, 0, 0, 100, 100, 105, false, false}, {-1, -1, 0, 0, -1, -1, 0.0f}},
      // Truncation toward zero of every integer result.
      {"truncation",
       {999, 1000, 1, 3, 0, 5, 7, false, false},
       {99, 33, 999, 1, 0, 4, 999.0f / 7.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgressStep got = ComputeProgressStep(c.in);
    EXPECT_EQ(got.batchPercent, c.expected.batchPercent);
    EXPECT_EQ(got.filePercent, c.expected.filePercent);
    EXPECT_EQ(got.batchBarValue, c.expected.batchBarValue);
    EXPECT_EQ(got.fileBytes, c.expected.fileBytes);
    EXPECT_EQ(got.batchSeconds, c.expected.batchSeconds);
    EXPECT_EQ(got.fileSeconds, c.expected.fileSeconds);
    EXPECT_FLOAT_EQ(got.rate, c.expected.rate);
  }
}

TEST(RateEstimateTest, BarRangeAndExpectedDuration) {
  EXPECT_EQ(BatchBarRange(1000, false), 1000u);
  EXPECT_EQ(BatchBarRange(1001, true), 1251u);
  EXPECT_EQ(BatchBarRange(4000000000u, true), 4294967295u);  // saturates instead of wrapping

  EXPECT_EQ(ExpectedSeconds(10000000, 56600.0f), 176);
  EXPECT_EQ(FormatExpectedDuration(ExpectedSeconds(10000000, 56600.0f)), "2:56 min");
  EXPECT_EQ(ExpectedSeconds(10000000, 0.0f), -1);
  EXPECT_EQ(ExpectedSeconds(0, 20000.0f), 0);
}

TEST(RateEstimateTest, TimeAndPercentTexts) {
  struct {
    int seconds;
    const char* remaining;
    const char* expected;
  } const cases[] = {
      {-1, "", ""},
      {0, "0 sec", "0 sec"},
      {59, "59 sec", "59 sec"},
      {60, "1:00 min", "1:00 min"},
      {3725, "62:05 min", "62:05 min"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRemainingTime(c.seconds), c.remaining) << c.seconds;
    EXPECT_EQ(FormatExpectedDuration(c.seconds), c.expected) << c.seconds;
  }
  EXPECT_EQ(FormatPercentText(42, "3,5 MB"), "42 % von 3,5 MB");
}

TEST(RateEstimateTest, BarTextIsRenewedOnlyAfterHalfAPercent) {
  BarTextGate gate;
  gate.Reset(100000);  // 0.5 % = 500
  struct {
    uint32_t value;
    bool moveBar, renewText;
  } const steps[] = {
      {0, false, false},   // nothing to show yet
      {100, true, false},  // small advances move the bar, five of them
      {200, true, false},   {300, true, false},  {400, true, false},
      {450, true, false},   {480, false, false},  // the sixth small advance is not shown
      {501, true, true},                          // more than 0.5 % since the last renewal
      {1000, false, false},                       // 499 since 501: small, and the five are used up
      {1002, true, true},
  };
  for (const auto& s : steps) {
    const auto decision = gate.Update(s.value);
    EXPECT_EQ(decision.moveBar, s.moveBar) << s.value;
    EXPECT_EQ(decision.renewText, s.renewText) << s.value;
  }
  gate.Reset(100000);
  EXPECT_TRUE(gate.Update(10).moveBar);  // the count of small advances starts again
}

// The panels show the mean of the estimates received since the last shown second, once a new
// second has begun; unknown estimates stay out of the mean.
TEST(RateEstimateTest, RemainingTimesShowTheMeanOncePerSecond) {
  RemainingTimeMean mean(100);  // the panel was made in second 100
  struct {
    int batch, file;
    std::time_t now;
    bool shown;
    int batchShown, fileShown;
  } const steps[] = {
      {-1, -1, 100, false, 0, 0},  // the first second: nothing measured, nothing shown
      {30, 20, 100, false, 0, 0},  // gathered, but second 100 was the last one shown
      {31, -1, 100, false, 0, 0},
      {35, 23, 101, true, 32, 21},  // (30 + 31 + 35) / 3 and (20 + 23) / 2, truncated
      {10, 10, 101, false, 0, 0},   // a new gathering, shown in a later second only
      {20, -1, 101, false, 0, 0},
      {-1, -1, 103, true, 15, 10},  // seconds without a step do not matter
      {-1, -1, 104, true, -1, -1},  // nothing known since: both shown empty
      {7, 8, 103, false, 0, 0},     // a clock that goes back shows nothing until it passes 104
      {9, 9, 105, true, 8, 8},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.batch << " " << s.file << " at " << s.now);
    const auto shown = mean.Add(s.batch, s.file, s.now);
    ASSERT_EQ(shown.has_value(), s.shown);
    if (!shown) continue;
    EXPECT_EQ(shown->batchSeconds, s.batchShown);
    EXPECT_EQ(shown->fileSeconds, s.fileShown);
  }
}

}  // namespace
}  // namespace transfer
