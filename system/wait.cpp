/*
 * Turns an absolute deadline into the relative timeout ppoll takes, measured afresh at each call,
 * so repeating a wait with the same deadline doesn't lengthen it.
 */
#include "system/wait.h"

#include <cerrno>

#include "system/files.h"

namespace sys {

using display::Failure;
using display::Result;

std::optional<timespec> TimeoutUntil(WaitClock::time_point now, WaitClock::time_point deadline) {
  if (deadline == kNoDeadline) return std::nullopt;
  // Keeps the subtraction below positive; ppoll rejects a negative timeout.
  if (deadline <= now) return timespec{};
  const auto left = std::chrono::ceil<std::chrono::nanoseconds>(deadline - now);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  // 1.5 s left gives tv_sec 1 and tv_nsec 500,000,000.
  return timespec{.tv_sec = static_cast<time_t>(seconds.count()),
                  .tv_nsec = static_cast<long>((left - seconds).count())};
}

Result<int> PollUntil(std::span<pollfd> fds, WaitClock::time_point deadline) {
  const std::optional<timespec> timeout = TimeoutUntil(WaitClock::now(), deadline);
  const int ready = ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, nullptr);
  if (ready >= 0) return ready;
  // An interrupted wait is no failure: the caller gets control back, possibly before the deadline.
  if (errno == EINTR) return 0;
  return Failure{SystemReason(errno)};
}

}  // namespace sys
