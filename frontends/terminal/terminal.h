#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "display/frontend.h"
#include "display/image/picture.h"
#include "display/result.h"
#include "display/tick_clock.h"
#include "frontends/terminal/cells.h"
#include "frontends/terminal/keys.h"
#include "frontends/terminal/layout.h"
#include "system/files.h"

namespace frontends {

// What the terminal answered to the questions asked at start.
struct TerminalAnswers {
  std::vector<int> device_attributes;  // primary device attributes; empty: no answer in time
  bool kitty_graphics = false;         // the kitty graphics query was answered OK
  int cell_width = 0;                  // a cell's size in pixels; 0 when not known
  int cell_height = 0;
  display::PictureSize sixel_limit{};  // the largest sixel image it shows; 0 x 0 when not said
};

// Sixel when the device attributes carry 4, else the kitty protocol when its query was answered,
// else half blocks.
TerminalGraphics ChooseGraphics(const TerminalAnswers& answers);

// The simulator on the terminal of standard input and output: over SSH, on a console, where no
// display is. Graphics as sixel, kitty images or half blocks, the text screen as real text, keys
// from raw mode, the help program on the terminal itself. The terminal is given back as it was on
// every way out: the end, a fatal error, every signal whose default ends the process and a lost
// terminal (raised as FrontendClosed from its waits, with exit status 128 + signal, 129 for a lost
// terminal), a crash (which then takes its course) and a suspension (taken back and redrawn on
// resume; resumed in the background, or started there, it stops until `fg`, and an end signal
// meanwhile ends it). Every end that comes while the help program runs ends the help first.
class TerminalFrontend : public display::Frontend {
 public:
  TerminalFrontend() = default;
  ~TerminalFrontend() override;
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  // Takes over the terminal: raw mode, the signals, the questions, the alternate screen; or tells
  // why the terminal cannot be used. Only one front-end may be open at once.
  display::Status Open();

  // Gives the terminal back as it was found. Safe to call more than once.
  void Close();

  void Present(const display::Screen& screen) override;
  std::string ReadKey(const display::Screen& screen) override;
  std::uint64_t Ticks() override { return clock_.Ticks(); }
  void WaitForTick(std::uint64_t tick, const display::Screen& screen) override;
  display::Status RunCommand(std::string_view command, display::Screen& screen) override;
  void End(const display::Screen& screen) override;

 private:
  using Clock = display::TickClock::Clock;
  enum class Until { kDeadline, kKey, kAttributes };

  // Opens the pipe the signal handlers wake the waits with, once; it stays for every open after.
  display::Status OpenWakePipe();
  // Asks the terminal (of type `term`) what it can show, and chooses the graphics and colours.
  void Ask(const char* term);
  // Reads and decodes what the terminal sends until `deadline` (kNoDeadline: none), or sooner
  // when `until` is met or an end has come. Redraws `screen`, if given, when the terminal was
  // resized or resumed meanwhile.
  void Pump(Clock::time_point deadline, Until until, const display::Screen* screen);
  // Sleeps until the terminal sends something, a signal handler wakes the wait, `deadline` or the
  // moment a sequence begun is taken as it stands; true when there is something to read.
  bool WaitForInput(Clock::time_point deadline);
  void ReadInput(std::vector<TerminalEvent>& events);
  void Dispatch(std::vector<TerminalEvent>& events);
  // The terminal's size and the picture's size and place in it, with room below it for the
  // settings in `screen`'s words.
  void Layout(const display::Screen& screen);
  void Draw(const display::Screen& screen, std::string& out);
  // The graphics screen as laid out, as a sixel or kitty image.
  void DrawImage(display::IndexedImage picture, std::string& out);
  // Tells on the text screen that F1's program is not there, until a key or kMissingProgramTime.
  void ShowMissingProgram(const display::Failure& failure, display::Screen& screen);

  sys::Descriptor wake_read_, wake_write_;  // the wake pipe; the signal handlers write to a copy
  display::TickClock clock_;
  std::deque<std::string> keys_;  // typed, waiting for the program
  KeyDecoder decoder_;
  Clock::time_point pending_deadline_{};
  TerminalAnswers answers_;
  bool answered_ = false;  // the device attributes have come
  bool open_ = false;

  TerminalGraphics graphics_ = TerminalGraphics::kHalfBlocks;
  ColourDepth depth_ = ColourDepth::k16;
  int columns_ = 80, rows_ = 24;
  int cell_width_ = 0, cell_height_ = 0;  // pixels, 0 when not known
  int settings_rows_ = 0;                 // the rows laid out for the settings in words
  PictureLayout layout_{};                // the graphics screen's size and place on the terminal

  // What the terminal shows.
  bool redraw_ = true;  // nothing is known: draw everything
  bool drawn_ = false;
  display::ShownPicture shown_;
  display::ScreenWords words_drawn_;  // below the graphics screen
  bool cursor_on_ = false;
  CellPainter painter_;
  display::IndexedImage sixel_shown_;  // the picture as the terminal shows it, empty when not shown
  int kitty_image_ = 0;                // the id of the image shown, 0 when none
};

}  // namespace frontends
