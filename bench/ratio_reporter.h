#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints the usual table, then each benchmark's time as a ratio to its floor: the benchmark named
// "floor/NAME" measures the least work that the picture of "NAME" needs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace bench
