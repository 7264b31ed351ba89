#include "bench/ratio_reporter.h"

#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                         benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                         benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-44s %12s %12s %8s\n", "Benchmark", "Time", "Floor", "Ratio");
  for (const auto& [name, time] : nanoseconds_) {
    if (name.rfind("floor/", 0) == 0) continue;
    auto floor = nanoseconds_.find("floor/" + name);
    if (floor == nanoseconds_.end()) {
      std::printf("%-44s %9.1f us\n", name.c_str(), time / 1000);
    } else {
      std::printf("%-44s %9.1f us %9.1f us %7.2fx\n", name.c_str(), time / 1000,
                  floor->second / 1000, time / floor->second);
    }
  }
}

}  // namespace bench
