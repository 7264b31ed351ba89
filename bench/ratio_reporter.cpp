#include "bench/ratio_reporter.h"

#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
    const double nanoseconds = run.GetAdjustedRealTime() *
                               benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
    Figures& figures = figures_[run.run_name.str()];
    if (figures.repetitions++ == 0 || nanoseconds < figures.nanoseconds) {
      figures.nanoseconds = nanoseconds;
      figures.counters = run.counters;
    }
  }
}

void RatioReporter::Finalize() {
  std::printf("%-40s %12s %12s %8s\n", "Benchmark", "Time", "Floor", "Ratio");
  for (const auto& [name, figures] : figures_) {
    if (name.rfind("floor/", 0) == 0) continue;
    std::printf("%-40s %9.1f us", name.c_str(), figures.nanoseconds / 1000);
    auto floor = figures_.find("floor/" + name);
    if (floor != figures_.end()) {
      std::printf(" %9.1f us %7.2fx", floor->second.nanoseconds / 1000,
                  figures.nanoseconds / floor->second.nanoseconds);
    }
    for (const auto& [counter, value] : figures.counters) {
      std::printf("  %s %.1f", counter.c_str(), static_cast<double>(value));
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace bench
