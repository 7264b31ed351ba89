/*
 * Collects runs by name while the benchmarks execute and prints only in Finalize, because a floor
 * may be reported after the benchmark measured against it. Both methods share figures_, whose map
 * order sorts the rows by name.
 */
#include "bench/ratio_reporter.h"

#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Aggregates such as the mean are left out, so only measured repetitions compete for the least
    // time.
    if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
    // The multipliers are units per second: 2.5 ms becomes 2.5 * 1e9 / 1e3 = 2.5e6 ns.
    const double nanoseconds = run.GetAdjustedRealTime() *
                               benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
    Figures& figures = figures_[run.run_name.str()];
    // The first repetition is taken whatever its time, since no time is below the initial 0.
    if (figures.repetitions++ == 0 || nanoseconds < figures.nanoseconds) {
      figures.nanoseconds = nanoseconds;
      figures.counters = run.counters;
    }
  }
}

namespace {

// Microseconds, or milliseconds from 10 ms on, in a field of 12.
void PrintTime(double nanoseconds) {
  if (nanoseconds >= 1e7) {
    std::printf(" %9.1f ms", nanoseconds / 1e6);
  } else {
    std::printf(" %9.1f us", nanoseconds / 1e3);
  }
}

}  // namespace

void RatioReporter::Finalize() {
  std::printf("%-48s %12s %12s %8s\n", "Benchmark", "Time", "Floor", "Ratio");
  for (const auto& [name, figures] : figures_) {
    if (name.rfind("floor/", 0) == 0) continue;
    std::printf("%-48s", name.c_str());
    PrintTime(figures.nanoseconds);
    auto floor = figures_.find("floor/" + name);
    if (floor != figures_.end()) {
      PrintTime(floor->second.nanoseconds);
      std::printf(" %7.2fx", figures.nanoseconds / floor->second.nanoseconds);
    } else if (!figures.counters.empty()) {
      // Blank floor and ratio columns, 13 + 9 characters, keep the counters aligned.
      std::printf("%22s", "");
    }
    for (const auto& [counter, value] : figures.counters) {
      std::printf("  %s %.1f", counter.c_str(), static_cast<double>(value));
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace bench
