#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "display/frontend.h"
#include "display/screen.h"
#include "display/tick_clock.h"
#include "frontends/web/page.h"

namespace display {

// The front-end of the web page: the screen on the page's canvas, keys from the page's keyboard
// events, real time from the page's clock. Every wait sleeps until a key or its deadline wakes it,
// so that the page costs nothing while it waits. F1's help program is built in: its pages are
// shown on the text screen.
class WebFrontend : public Frontend {
 public:
  // The keys that wait while the program is busy; full, it drops the newest, as the keyboard
  // buffer of a PC did.
  static constexpr std::size_t kBufferCapacity = 15;

  // `script`: typed before the keyboard, as if typed there (the help reads it too).
  WebFrontend(Page& page, std::deque<std::string> script = {});

  void Present(const Screen& screen) override;
  std::string ReadKey(const Screen& screen) override;
  std::uint64_t Ticks() override;
  void WaitForTick(std::uint64_t tick, const Screen& screen) override;
  // Runs the help program "AYUDA"; there is no command interpreter in a browser, so any other
  // command cannot be found.
  int RunCommand(std::string_view command, Screen& screen) override;
  void End(const Screen& screen) override;

  // A key typed on the page, for the program; dropped once the program has ended.
  void Type(std::string key);

  bool ended() const { return ended_; }

 private:
  // The next key: the script's, then the keyboard's, sleeping until one is typed with the screen
  // shown.
  std::string NextKey(const Screen& screen);
  TickClock::Clock::time_point Now();

  Page& page_;
  std::deque<std::string> script_;
  std::deque<std::string> buffer_;
  Screen shown_;
  bool shown_ever_ = false;
  std::vector<std::uint8_t> canvas_;  // the canvas's RGBA bytes of what is shown
  bool ended_ = false;
  TickClock clock_;
};

}  // namespace display
