/*
 * Turns byte counts and whole-second timestamps into percents, bar values and remaining-second
 * estimates, and these into display texts. BarTextGate and RemainingTimeMean hold state that
 * throttles how often results reach the display. A caller computes one ProgressStep per written
 * block, passes its bar value to a gate reset with BatchBarRange, and its seconds to a
 * RemainingTimeMean, which releases a mean at most once per new wall-clock second.
 */
#include "transfer/RateEstimate.h"

#include <climits>
#include <cstdio>

namespace transfer {
namespace {

// Seconds as shown, truncated toward zero; an absurdly slow rate saturates instead of wrapping.
int TruncatedSeconds(double seconds) {
  if (seconds >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (seconds < 0.0) return 0;
  return static_cast<int>(seconds);
}

}  // namespace

ProgressStep ComputeProgressStep(const ProgressInputs& in) {
  ProgressStep step;
  if (in.batchTotal > 0) {
    // Truncated percent: 150 of 400 bytes gives 37; a zero total leaves -1.
    step.batchPercent = static_cast<int>(static_cast<double>(in.batchSent) * 100.0 / in.batchTotal);
  }
  if (in.fileSize > 0) {
    step.filePercent = static_cast<int>(static_cast<double>(in.fileSent) * 100.0 / in.fileSize);
  }
  // In per-file mode a quarter of the total is added, so with a total of 400 the bar starts at 100
  // of the 500 that BatchBarRange gives, a fifth.
  step.batchBarValue = in.perFile ? in.batchSent + in.batchTotal / 4 : in.batchSent;
  step.fileBytes = in.fileSent;

  const std::time_t elapsedAll = in.now - in.batchStart;
  const std::time_t elapsedFile = in.now - in.fileStart;
  // Within the first second, or when the clock went back, no rate or time is estimated and rate
  // stays 0.
  if (elapsedAll <= 0) return step;

  const float rate = static_cast<float>(static_cast<double>(in.batchSent) / elapsedAll);
  step.rate = rate;
  if (rate > 0.0f && in.batchTotal > 0) {
    const double left = in.batchTotal > in.batchSent ? in.batchTotal - in.batchSent : 0;
    // For example 3000 bytes in 10 s give 300 B/s; 1000 bytes left give 3.33, shown as 3 seconds.
    step.batchSeconds = TruncatedSeconds(left / rate);
  }
  // The file's estimate uses its own start time and rate, not the batch rate.
  if (elapsedFile > 0 && in.fileSent > 0 && in.fileSize > 0) {
    const double fileRate = static_cast<double>(in.fileSent) / elapsedFile;
    const double left = in.fileSize > in.fileSent ? in.fileSize - in.fileSent : 0;
    step.fileSeconds = TruncatedSeconds(left / fileRate);
  }
  // With a single file the batch time copies the file time, including -1 when that is unknown.
  if (in.single) step.batchSeconds = step.fileSeconds;
  return step;
}

uint32_t BatchBarRange(uint32_t batchTotal, bool perFile) {
  if (!perFile) return batchTotal;
  const double range = static_cast<double>(batchTotal) * 1.25;
  // Saturates: a total of 4,000,000,000 times 1.25 would not fit in 32 bits.
  return range >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(range);
}

int ExpectedSeconds(uint32_t totalBytes, float bytesPerSecond) {
  // The negated comparison also answers -1 for a NaN rate.
  if (!(bytesPerSecond > 0.0f)) return -1;
  return TruncatedSeconds(static_cast<double>(totalBytes) / bytesPerSecond);
}

std::string FormatRemainingTime(int seconds) {
  if (seconds < 0) return {};
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%d sec", seconds);
  } else {
    // For example 3725 seconds give "62:05 min".
    std::snprintf(text, sizeof text, "%d:%.2d min", seconds / 60, seconds % 60);
  }
  return text;
}

std::string FormatExpectedDuration(int seconds) {
  if (seconds < 0) return {};
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%d sec", seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%d:%.2d min", seconds / 60, seconds % 60);
  }
  return text;
}

std::string FormatPercentText(int percent, const std::string& totalSizeText) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %%", percent);
  return std::string(text) + " von " + totalSizeText;
}

void BarTextGate::Reset(uint32_t range) {
  range_ = range;
  lastRenewed_ = 0;
  smallAdvances_ = 0;
}

BarTextGate::Decision BarTextGate::Update(uint32_t value) {
  Decision decision;
  // Computed in double so a value below the last renewed one gives a negative advance instead of
  // wrapping.
  const double advance = static_cast<double>(value) - static_cast<double>(lastRenewed_);
  // For example a range of 10000 renews the text only after the value has grown by more than 50.
  if (advance > static_cast<double>(range_) * 0.005) {
    decision.moveBar = true;
    decision.renewText = true;
    lastRenewed_ = value;
  } else if (value > 0 && smallAdvances_ < 5) {
    ++smallAdvances_;
    decision.moveBar = true;
  }
  return decision;
}

std::optional<RemainingTimeMean::Shown> RemainingTimeMean::Add(int batchSeconds, int fileSeconds,
                                                               std::time_t now) {
  if (batchSeconds >= 0) {
    batchSum_ += batchSeconds;
    ++batchCount_;
  }
  if (fileSeconds >= 0) {
    fileSum_ += fileSeconds;
    ++fileCount_;
  }
  // Estimates keep accumulating while the same second lasts; they are released with the next later
  // second.
  if (now <= lastShown_) return std::nullopt;
  Shown shown;
  if (batchCount_ > 0) shown.batchSeconds = static_cast<int>(batchSum_ / batchCount_);
  if (fileCount_ > 0) shown.fileSeconds = static_cast<int>(fileSum_ / fileCount_);
  batchSum_ = fileSum_ = batchCount_ = fileCount_ = 0;
  lastShown_ = now;
  return shown;
}

}  // namespace transfer
