#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "display/frontend.h"
#include "display/input/key_buffer.h"
#include "display/screen.h"
#include "display/tick_clock.h"
#include "frontends/web/page.h"

namespace frontends {

// What became of a key typed or tapped on the page; osc_tap answers with the number.
enum class Typed { kNothing = 0, kTyped = 1, kRefused = 2 };

// The front-end of the web page: the screen on the page's canvas and in the page's words, keys
// from the page's keyboard events and from taps on the picture's key boxes, real time from the
// page's clock. Every wait sleeps until a key or its deadline wakes it, so that the page costs
// nothing while it waits. F1's help program is built in: its pages are shown on the text screen.
class WebFrontend : public display::Frontend {
 public:
  // `script`: typed before the keyboard, as if typed there (the help reads it too).
  WebFrontend(Page& page, std::deque<std::string> script = {});

  void Present(const display::Screen& screen) override;
  std::string ReadKey(const display::Screen& screen) override;
  std::uint64_t Ticks() override;
  void WaitForTick(std::uint64_t tick, const display::Screen& screen) override;
  // Runs the help program "AYUDA"; there is no command interpreter in a browser, so any other
  // command cannot be found.
  display::Status RunCommand(std::string_view command, display::Screen& screen) override;
  void End(const display::Screen& screen) override;

  // A key typed on the page, for the program. It waits in a buffer of KeyBuffer::kCapacity keys
  // that drops the newest when full, as the keyboard buffer of a PC did (kTyped all the same);
  // dropped too once the program has ended (kNothing), and refused while a practice is on when
  // it is F or T (kRefused).
  Typed Type(std::string key);

  // A tap or a click on the picture at this point (KeyAt: fractions of the picture's size, the
  // slack in pixels) types the key of the key box there, as Type does; kNothing where there is
  // none.
  Typed Tap(double across, double down, int slack);

  // A measurement practice is on from the start: `keys`, which set its hidden signal up, are the
  // script (the front-end must have none of its own, as a practice's link has no keys), left
  // out of played() until FinishPractice, so that no link shows the signal while it is hidden.
  // Until then, F and T typed on the page are refused and the screen's words say only the
  // sensitivity and the time base.
  void StartPractice(std::deque<std::string> keys);
  // The practice is over: F and T are typed again, played() begins with the practice's keys, so
  // that a link of the session shows the picture on show, and the page hears all the words.
  void FinishPractice();

  // Saves the screen on show; asked for while keys wait, once the program has read and acted on
  // them, as the window does.
  void SaveScreen();

  // Every key the program has been given, the link's script first, as a key script that types
  // them again (keys the script cannot write are left out). The end of one string: its data()
  // ends with a NUL.
  std::string_view played() const { return std::string_view(played_).substr(hidden_); }

  bool ended() const { return ended_; }

 private:
  // The next key: the script's, then the keyboard's, sleeping until one is typed with the screen
  // shown.
  std::string NextKey(const display::Screen& screen);
  display::TickClock::Clock::time_point Now();

  Page& page_;
  std::deque<std::string> script_;
  std::size_t practice_keys_ = 0;  // the practice's at the front of script_, still to be typed
  std::size_t hidden_ = 0;         // the bytes of the practice's keys at the front of played_
  display::KeyBuffer buffer_;
  std::string played_;
  display::ShownPicture shown_;  // the picture on the canvas
  // The screen last presented. The program runs only between the page's events and presents its
  // screen before each sleep, so while an event is handled this is the screen on show.
  const display::Screen* presented_ = nullptr;
  std::string said_;
  bool practice_ = false;
  // While the help is shown, its page in words: what the page is told in place of the screen's.
  std::string help_words_;
  bool said_entering_ = false;
  std::vector<std::uint8_t> canvas_;  // the canvas's RGBA bytes of what is shown
  bool ended_ = false;
  display::TickClock clock_;
};

}  // namespace frontends
