// What the benchmarks that check their own results share: the failed checks,
// which make the program exit non-zero, and a reporter that keeps each run's
// times for the goal lines printed after the runs.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace zp_bench {

// Whether a check failed; main() returns non-zero then.
inline bool checks_failed = false;

// Prints "CHECK FAILED: " and the message, and notes the failure.
inline void checkFailed(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::printf("CHECK FAILED: ");
  std::vprintf(format, arguments);
  std::printf("\n");
  va_end(arguments);
  checks_failed = true;
}

// Prints as usual and keeps the wall and CPU time per iteration of each run; a
// run that ended with an error is a failed check.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred)
        checkFailed("%s ended with an error: %s", run.benchmark_name().c_str(), run.error_message.c_str());
      else
        times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The times of the first run whose name starts with the prefix; null if none.
  const std::pair<double, double>* find(const std::string& prefix) const {
    for (const auto& entry : times)
      if (entry.first.compare(0, prefix.size(), prefix) == 0) return &entry.second;
    return nullptr;
  }

 private:
  std::map<std::string, std::pair<double, double>> times;
};

}  // namespace zp_bench
