#include "system/wait.h"

namespace display {

std::optional<timespec> TimeoutUntil(WaitClock::time_point now, WaitClock::time_point deadline) {
  if (deadline == kNoDeadline) return std::nullopt;
  if (deadline <= now) return timespec{};
  const auto left = std::chrono::ceil<std::chrono::nanoseconds>(deadline - now);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  return timespec{.tv_sec = static_cast<time_t>(seconds.count()),
                  .tv_nsec = static_cast<long>((left - seconds).count())};
}

int PollUntil(std::span<pollfd> fds, WaitClock::time_point deadline) {
  const std::optional<timespec> timeout = TimeoutUntil(WaitClock::now(), deadline);
  return ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, nullptr);
}

}  // namespace display
