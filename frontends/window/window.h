#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "display/frontend.h"
#include "display/input/key_buffer.h"
#include "display/result.h"
#include "display/screen.h"
#include "display/tick_clock.h"
#include "frontends/window/keys.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_MouseButtonEvent;

namespace display {

class PtyHost;
struct IndexedImage;
struct PictureRect;

struct WindowSettings {
  // N times 640 x 480, at most the largest that fits the display (a larger one is that, with a
  // notice); 0: the largest that fits.
  int scale = 0;
  bool fullscreen = false;
};

// A desktop window: the 640 x 480 picture scaled sharp into a 4:3 area, keys from the keyboard,
// real time from the tick clock. Closing it, an end signal or the loss of its X server is raised
// as FrontendClosed from its event wait (exit status 0 for the close button and for a window
// another client destroys, 128 + the signal for a signal, 1 with a message of its own for a lost
// server). It is never larger than the largest display, so that its memory is bounded whatever
// size it is asked to be. While nothing happens it sleeps: its wait ends only for an event of the
// window, a signal, the help program's output or end, or a moment it waits for. Its title tells
// what the user must know and would not see on the standard error: a picture saved, or not, and
// after the end that a key closes it.
class WindowFrontend : public Frontend {
 public:
  // Opens the window, or tells why no window can be had; it is shown with the program's first
  // frame.
  static Result<std::unique_ptr<WindowFrontend>> Open(WindowSettings settings);
  ~WindowFrontend() override;

  void Present(const Screen& screen) override;
  std::string ReadKey(const Screen& screen) override;
  std::uint64_t Ticks() override { return clock_.Ticks(); }
  void WaitForTick(std::uint64_t tick, const Screen& screen) override;
  Status RunCommand(std::string_view command, Screen& screen) override;
  void End(const Screen& screen) override;

 private:
  // What a key pressed in the window is for.
  enum class KeyRoute {
    kProgram,  // waits in the buffer until the program reads it
    kCommand,  // the help program runs: typed on its terminal
    kEnding,   // the program has ended: any key closes the window
    kMessage,  // a message of the window's own is shown: any key goes on
  };

  using Clock = TickClock::Clock;

  explicit WindowFrontend(WindowSettings settings);
  Status Create();
  // Handles every event waiting; if none was, sleeps until one comes, or something else the wait
  // watches (an end signal; the help program's output or end while it runs), or `deadline`, and
  // handles what came. Throws FrontendClosed when the window is closed or an end has come.
  void Wait(Clock::time_point deadline);
  // Handles the events waiting, drawing the window where it needs it, until none is left; true
  // when there was one.
  bool HandleEvents();
  // Sleeps until there may be something for HandleEvents, or `deadline` (or a notice's end).
  void Sleep(Clock::time_point deadline);
  // Throws FrontendClosed when an end has come.
  void RaiseIfEnded() const;
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // The window's own keys act at once; the others go where route_ sends them.
  void HandleKey(const SDL_Event& event);
  void RouteKey(const SDL_Event& event, WindowKey& key);
  void HandleClick(const SDL_MouseButtonEvent& click);
  // Draws the screen where its picture changed or the window needs drawing.
  void Show(const Screen& screen);
  // The picture shown_ holds, fitted into the window.
  void Draw();
  // Whether the window is no larger than the largest display; if it is, it is made so.
  bool WithinLargestDisplay();
  // Shows the screen of the command that runs on `host`, and types the window's keys on it, until
  // it ends.
  void ShowUntilEnded(PtyHost& host, Screen& screen);
  // Tells on the text screen that F1's program is not there, until a key or kMissingProgramTime.
  void ShowMissingProgram(const Failure& failure, Screen& screen);
  // The screen's pixels into the picture texture, in the palette's colours.
  void UploadPicture(const IndexedImage& image);
  // Draws the picture into `fit` in sharp blocks of a whole multiple, smoothed down to the size
  // that does not divide evenly; false where that is not needed or cannot be had.
  bool CopyThroughStage(const IndexedImage& image, const PictureRect& fit);
  bool CreatePictureTexture(int height);
  void ForgetTextures();
  void ToggleFullscreen();
  // Full screen as a window manager makes it, or where none makes it, as the window made as large
  // as its display, without a border.
  void EnterFullscreen();
  void SaveScreen();
  // The title the window goes back to after a notice.
  void SetTitle(std::string title);
  // Tells `notice` after the program's name in the title, for kNoticeTime.
  void ShowNotice(std::string_view notice);

  WindowSettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::uint32_t texture_format_ = 0;         // the textures' pixel format
  std::array<std::uint32_t, 16> colours_{};  // the palette in that format
  SDL_Texture* picture_ = nullptr;  // the screen as it leaves the program, 640 x 480 or 640 x 400
  int picture_height_ = 0;
  SDL_Texture* stage_ = nullptr;  // the picture enlarged to an integer multiple, then smoothed
  int stage_w_ = 0, stage_h_ = 0;
  bool shown_ever_ = false;
  bool dirty_ = true;   // the window needs drawing whatever the screen holds
  ShownPicture shown_;  // what the window shows
  // The screen it was shown from, with its key boxes.
  const Screen* presented_ = nullptr;
  KeyMapper mapper_;
  KeyBuffer buffer_;
  KeyRoute route_ = KeyRoute::kProgram;
  PtyHost* command_ = nullptr;  // the terminal of the command that runs
  bool end_key_ = false;
  bool closed_ = false;     // the close button: raised by the event wait
  int wake_[2] = {-1, -1};  // a pipe that an end signal writes to, ending the wait
  std::string title_;       // the window's title between notices
  Clock::time_point notice_until_ = Clock::time_point::max();  // of the notice in the title
  bool own_fullscreen_ = false;  // full screen made without a window manager
  int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;  // the size before it
  bool ended_ = false;
  bool signals_caught_ = false;
  TickClock clock_;
};

// True when a desktop display answers, so that a window can be opened.
bool WindowAvailable();

}  // namespace display
