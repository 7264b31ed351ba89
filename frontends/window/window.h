#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
struct IndexedImage;
}  // namespace display

namespace sys {
class PtyHost;
}  // namespace sys

namespace frontends {

struct PictureRect;

struct WindowSettings {
  // N times 640 x 480, at most the largest that fits the display (a larger one is that, with a
  // notice); 0: the largest that fits.
  int scale = 0;
  bool fullscreen = false;
  // The program's descriptor that an end signal makes readable; -1: none.
  int wake_fd = -1;
};

// How a wait of the window ends but by returning: thrown within the module only, and turned
// into an outcome at its entry points.
struct WindowEnded {
  enum class Why { kClosed, kDisplayLost, kWoken } why;
};

// A desktop window: the 640 x 480 picture scaled sharp into a 4:3 area, keys from the keyboard.
// Its waits end with WindowEnded when the window is closed (the close button, or another client
// destroys it), its X server is lost or the program's wake descriptor is readable. It is never
// larger than the largest display, so that its memory is bounded whatever size it is asked to be.
// While nothing happens it sleeps: its wait ends only for an event of the window, the wake
// descriptor, the help program's output or end, or a moment it waits for. Its title tells what the
// user must know and would not see on the standard error: a picture saved, or not, and after the
// end that a key closes it.
class Window {
 public:
  using Clock = display::TickClock::Clock;

  // Opens the window, or tells why no window can be had; it is shown with the first frame.
  static display::Result<std::unique_ptr<Window>> Open(WindowSettings settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The program's screen, now on show (its picture and its key boxes).
  void Take(const display::Screen& screen);
  // Shows the screen, drawing it when it changed or the window needs it.
  void Present();
  // The next key string, or the empty string; sleeps while none is waiting.
  std::string ReadKey();
  void WaitUntil(Clock::time_point deadline);
  // Runs the command with `screen` (the screen on show) as its text screen; a failure carries
  // the services' error number its start failed with.
  display::Status RunCommand(std::string_view command, display::Screen& screen);
  void End();
  // The picture the window shows.
  const display::Screen& shown() const { return shown_.picture(); }

 private:
  // What a key pressed in the window is for.
  enum class KeyRoute {
    kProgram,  // waits in the buffer until the program reads it
    kCommand,  // the help program runs: typed on its terminal
    kEnding,   // the program has ended: any key closes the window
    kMessage,  // a message of the window's own is shown: any key goes on
  };

  explicit Window(WindowSettings settings);
  display::Status Create();
  // Handles every event waiting; if none was, sleeps until one comes, or something else the wait
  // watches (the wake descriptor; the help program's output or end while it runs), or `deadline`,
  // and handles what came. Throws WindowEnded when the window is closed or an end has come.
  void Wait(Clock::time_point deadline);
  // Handles the events waiting, drawing the window where it needs it, until none is left; true
  // when there was one.
  bool HandleEvents();
  // Sleeps until there may be something for HandleEvents, or `deadline` (or a notice's end).
  void Sleep(Clock::time_point deadline);
  // Throws WindowEnded when an end has come.
  void RaiseIfEnded() const;
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // The window's own keys act at once; the others go where route_ sends them.
  void HandleKey(const SDL_Event& event);
  void RouteKey(const SDL_Event& event, WindowKey& key);
  void HandleClick(const SDL_MouseButtonEvent& click);
  // A screen of the window's own making (the help's, a message) on show, if its picture differs.
  void Update(const display::Screen& screen);
  // The screen as shown_ holds it, fitted into the window.
  void Draw();
  // Whether the window is no larger than the largest display; a larger one is made to fit.
  bool WithinLargestDisplay();
  // Shows the screen of the command that runs on `host`, and types the window's keys on it, until
  // it ends.
  void ShowUntilEnded(sys::PtyHost& host, display::Screen& screen);
  // Tells on the text screen that F1's program is not there, until a key or kMissingProgramTime.
  void ShowMissingProgram(const display::Failure& failure, display::Screen& screen);
  // The screen's pixels into the picture texture, in the palette's colours.
  void UploadPicture(const display::IndexedImage& image);
  // Draws the picture into `fit` in sharp blocks of a whole multiple, smoothed down to the size
  // that does not divide evenly; false where that is not needed or cannot be had.
  bool CopyThroughStage(const display::IndexedImage& image, const PictureRect& fit);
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

  struct SdlDeleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
  };
  template <typename T>
  using SdlPtr = std::unique_ptr<T, SdlDeleter>;

  // Of SDL's video, quit last: the window and its renderer go before it.
  struct SdlVideo {
    bool started = false;
    ~SdlVideo();
  };

  WindowSettings settings_;
  SdlVideo video_;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
  std::uint32_t texture_format_ = 0;         // the textures' pixel format
  std::array<std::uint32_t, 16> colours_{};  // the palette in that format
  SdlPtr<SDL_Texture> picture_;  // the screen as it leaves the program, 640 x 480 or 640 x 400
  int picture_height_ = 0;
  SdlPtr<SDL_Texture> stage_;  // the picture enlarged to an integer multiple, then smoothed
  int stage_w_ = 0, stage_h_ = 0;
  bool shown_ever_ = false;
  bool dirty_ = true;                       // the window needs drawing whatever the screen holds
  bool fresh_ = false;                      // shown_ holds a picture not drawn yet
  display::ShownPicture shown_;             // what the window shows
  std::vector<display::KeyBox> key_boxes_;  // of the program's screen
  KeyMapper mapper_;
  display::KeyBuffer buffer_;
  KeyRoute route_ = KeyRoute::kProgram;
  sys::PtyHost* command_ = nullptr;  // the terminal of the command that runs
  bool end_key_ = false;
  bool closed_ = false;  // the close button: raised by the event wait
  bool woken_ = false;   // the wake descriptor was readable
  std::string title_;    // the window's title between notices
  Clock::time_point notice_until_ = Clock::time_point::max();  // of the notice in the title
  bool own_fullscreen_ = false;  // full screen made without a window manager
  int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;  // the size before it
  bool ended_ = false;
};

// True when SDL finds a display that shows a window.
bool DisplayShowsWindows();

}  // namespace frontends
