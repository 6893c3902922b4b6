#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace transfer {

// The arithmetic behind the progress figures and remaining times of an upload, and the texts in
// which times and percentages are written. Pure functions; the caller supplies the clock.

// What the transfer knows after a block of file data has been written.
struct ProgressInputs {
  uint32_t batchSent = 0;      // D: file bytes of the batch sent so far
  uint32_t batchTotal = 0;     // T: file bytes of the whole batch
  uint32_t fileSent = 0;       // d: bytes of the current file sent so far
  uint32_t fileSize = 0;       // S: size of the current file
  std::time_t batchStart = 0;  // t0, whole seconds
  std::time_t fileStart = 0;   // t1, whole seconds
  std::time_t now = 0;
  bool single = false;   // the batch holds exactly one file
  bool perFile = false;  // one request per file: the batch bar starts at a fifth of its range
};

// What the progress box is told; -1 stands for "unknown" in percents and seconds.
struct ProgressStep {
  int batchPercent = -1;
  int filePercent = -1;
  uint32_t batchBarValue = 0;
  uint32_t fileBytes = 0;
  int batchSeconds = -1;
  int fileSeconds = -1;
  // The batch rate measured by this step in bytes per second; 0 when none could be measured
  // (within the first second, or nothing sent yet), in which case the stored rate is kept.
  float rate = 0.0f;
};

ProgressStep ComputeProgressStep(const ProgressInputs& in);

// The batch bar's range: the batch total, or 1.25 times it when each file has its own request.
uint32_t BatchBarRange(uint32_t batchTotal, bool perFile);

// Seconds the given bytes are expected to take at the given rate; -1 when the rate is not
// positive (no division by a rate that was never measured).
int ExpectedSeconds(uint32_t totalBytes, float bytesPerSecond);

// "12 sec", "1:00 min", "62:05 min"; empty for an unknown (negative) time.
std::string FormatRemainingTime(int seconds);
// The status box's duration text; empty for a negative time, which leaves the label as it was.
std::string FormatExpectedDuration(int seconds);
// "42 % von 3,5 MB": the percent followed by " von " and the bar's total-size text.
std::string FormatPercentText(int percent, const std::string& totalSizeText);

// Keeps a progress bar's percent text calm: the text is renewed only when the bar has advanced
// by more than 0.5 % of its range since the last renewal; smaller advances move only the bar,
// and only the first five positive ones after a reset.
class BarTextGate {
 public:
  struct Decision {
    bool moveBar = false;
    bool renewText = false;
  };
  void Reset(uint32_t range);
  Decision Update(uint32_t value);
  uint32_t Range() const { return range_; }

 private:
  uint32_t range_ = 0;
  uint32_t lastRenewed_ = 0;
  int smallAdvances_ = 0;
};

// The remaining times as the progress panels show them: the estimates of every progress step
// are gathered, and once a new wall-clock second has begun the mean of those received since the
// last shown one is shown. Unknown (negative) estimates never enter a mean.
class RemainingTimeMean {
 public:
  // The means to show; -1 where no known estimate came since the last shown second.
  struct Shown {
    int batchSeconds = -1;
    int fileSeconds = -1;
  };
  // `start` counts as the second last shown, so the first mean shows once a later second began.
  explicit RemainingTimeMean(std::time_t start = 0) : lastShown_(start) {}

  // Adds one step's estimates; answers the means (sum / count, truncated) when `now` is later
  // than the second last shown, and then starts gathering anew.
  std::optional<Shown> Add(int batchSeconds, int fileSeconds, std::time_t now);

 private:
  int64_t batchSum_ = 0;
  int64_t fileSum_ = 0;
  int64_t batchCount_ = 0;
  int64_t fileCount_ = 0;
  std::time_t lastShown_;
};

}  // namespace transfer
