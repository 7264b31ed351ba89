// The waits that sleep in the kernel: the timeout that ends one at its moment, and a wait on
// descriptors.
#include "system/wait.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

namespace {

using std::chrono::nanoseconds;
using sys::kNoDeadline;
using sys::TimeoutUntil;
using sys::WaitClock;

TEST(TimeoutUntil, IsTheTimeLeftToTheNanosecondWithoutALimit) {
  const WaitClock::time_point now = WaitClock::time_point(std::chrono::hours(1000));
  struct Case {
    std::int64_t left_ns;
    time_t seconds;
    long nanoseconds;
  } cases[] = {
      {-5'000'000'000, 0, 0},  // a deadline that has passed: at once
      {0, 0, 0},
      {1, 0, 1},
      {54'925'494, 0, 54'925'494},  // a tick, not rounded to the millisecond
      {999'999'999, 0, 999'999'999},
      {1'000'000'000, 1, 0},
      {1'500'000'001, 1, 500'000'001},
      {86'400'000'000'001, 86400, 1},  // a day's delay in one sleep, not in steps of a second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left_ns);
    const std::optional<timespec> timeout = TimeoutUntil(now, now + nanoseconds(c.left_ns));
    ASSERT_TRUE(timeout.has_value());
    EXPECT_EQ(timeout->tv_sec, c.seconds);
    EXPECT_EQ(timeout->tv_nsec, c.nanoseconds);
  }
  EXPECT_FALSE(TimeoutUntil(now, kNoDeadline).has_value());
}

TEST(PollUntil, TellsWhatIsReadyOrThatTheDeadlineCame) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pollfd read_end{fds[0], POLLIN, 0};
  const display::Result<int> late =
      sys::PollUntil({&read_end, 1}, WaitClock::now() - std::chrono::seconds(1));
  ASSERT_TRUE(late.ok());
  EXPECT_EQ(*late, 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  // Ready: no deadline needed.
  const display::Result<int> ready = sys::PollUntil({&read_end, 1}, kNoDeadline);
  ASSERT_TRUE(ready.ok());
  EXPECT_EQ(*ready, 1);
  EXPECT_EQ(read_end.revents, POLLIN);
  close(fds[0]);
  close(fds[1]);
}

// A signal handler that runs ends the wait as a wake-up with nothing ready, not as a failure: the
// terminal's waits take a failure for a lost terminal.
TEST(PollUntil, AHandlerThatRunsEndsTheWaitWithNothingReady) {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pollfd read_end{fds[0], POLLIN, 0};
  itimerval soon{};
  soon.it_value.tv_usec = 20'000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &soon, nullptr), 0);
  const display::Result<int> woken = sys::PollUntil({&read_end, 1}, kNoDeadline);
  sigaction(SIGALRM, &before, nullptr);
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(woken.ok());
  EXPECT_EQ(*woken, 0);
}

TEST(PollUntil, AWaitTheSystemRefusesIsAFailureWithItsReason) {
  // More descriptors than the process may have open: poll(2) refuses them (EINVAL).
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit lowered = limit;
  lowered.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<pollfd> fds(17, pollfd{-1, POLLIN, 0});
  const display::Result<int> refused = sys::PollUntil(fds, WaitClock::now());
  setrlimit(RLIMIT_NOFILE, &limit);
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.failure().message.empty());
}

}  // namespace
