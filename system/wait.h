#pragma once

#include <poll.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <span>

#include "display/result.h"

namespace sys {

// Sleeping in the kernel until something happens or a moment comes: the waits of the terminal
// front-end and of the pseudo-terminal host, none of which wakes in steps while nothing happens.
using WaitClock = std::chrono::steady_clock;

// A wait with no moment to end at: only what it watches ends it.
inline constexpr WaitClock::time_point kNoDeadline = WaitClock::time_point::max();

// The timeout that ppoll(2) takes to end a wait begun at `now` at `deadline`: none for
// kNoDeadline, zero for a deadline that has come, else the time left to the nanosecond, so that
// the wait ends at its moment, not at a rounded one before or after it.
std::optional<timespec> TimeoutUntil(WaitClock::time_point now, WaitClock::time_point deadline);

// Sleeps until one of `fds` is ready, a signal handler has run or `deadline` has come: the number
// of descriptors ready, 0 at the deadline or after a handler; a failure of the wait itself with
// the system's reason (their revents are then not set).
display::Result<int> PollUntil(std::span<pollfd> fds, WaitClock::time_point deadline);

}  // namespace sys
