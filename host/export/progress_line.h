// A progress line on standard error for long exports, shown only when
// standard error is a terminal and the export has run for a second.
#pragma once

#include <chrono>

namespace sepfmt::host {

class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine &) = delete;
  ProgressLine &operator=(const ProgressLine &) = delete;

  void update(unsigned long long records, double fraction);
  // Clears the line, if one was shown.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
};

}  // namespace sepfmt::host
