#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints one line per benchmark: its time, the least of its repetitions (the run that other work
// on the machine disturbed least), and its ratio to its floor: the benchmark named "floor/NAME"
// measures the least work that the picture of "NAME" needs. Counters follow the time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Figures {
    double nanoseconds = 0;
    int repetitions = 0;
    benchmark::UserCounters counters;
  };
  std::map<std::string, Figures> figures_;
};

}  // namespace bench
