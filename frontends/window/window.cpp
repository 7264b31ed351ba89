#include "frontends/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "display/errors.h"
#include "display/graphics/font.h"
#include "display/image/palette.h"
#include "display/image/picture.h"
#include "frontends/missing_program.h"
#include "frontends/window/layout.h"
#include "frontends/window/x11_connection.h"
#include "system/child_process.h"
#include "system/png_file.h"
#include "system/pty_host.h"

namespace frontends {

using display::Done;
using display::Fail;
using display::Failure;
using display::IndexedImage;
using display::KeyAt;
using display::kGlyphHeight;
using display::kGlyphWidth;
using display::kOutOfMemory;
using display::kPalette;
using display::Mode;
using display::PictureSize;
using display::RenderScreen;
using display::Result;
using display::Rgb;
using display::Screen;
using display::Status;
using display::TickClock;
using sys::FindCommand;
using sys::PtyHost;
using sys::WriteNewPng;

namespace {

constexpr const char* kTitle = "Simulador de osciloscopio";
// After the program's end, until a key closes the window.
constexpr const char* kEndTitle = "Simulador de osciloscopio - pulse una tecla para cerrar";
// How long the title tells of a picture saved or not.
constexpr auto kNoticeTime = std::chrono::seconds(4);

using Clock = TickClock::Clock;
// The moment of a wait that has none to end at, and of a notice that is not shown.
constexpr Clock::time_point kNever = Clock::time_point::max();
// The deadline of a wait that does not sleep at all.
constexpr Clock::time_point kNoSleep = Clock::time_point::min();
// How often the wait looks for what no descriptor tells of: the events of SDL's drivers other
// than X11's, and the help program's end on a system without process descriptors.
constexpr auto kUnwatchedStep = std::chrono::milliseconds(50);

// The pixel format of the window's textures: the window's own where the renderer takes it, so
// that a copy into the window converts nothing and needs no scratch picture on the way; else
// 32-bit ARGB.
Uint32 TextureFormat(SDL_Renderer* renderer, SDL_Window* window) {
  const Uint32 own = SDL_GetWindowPixelFormat(window);
  SDL_RendererInfo info{};
  if (SDL_BYTESPERPIXEL(own) == 4 && !SDL_ISPIXELFORMAT_INDEXED(own) &&
      SDL_GetRendererInfo(renderer, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == own) return own;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

// The palette's colours as pixels of a 32-bit format.
std::array<std::uint32_t, 16> PalettePixels(Uint32 format) {
  std::array<std::uint32_t, 16> pixels{};
  SDL_PixelFormat* layout = SDL_AllocFormat(format);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Rgb c = kPalette[i];
    pixels[i] = layout != nullptr
                    ? SDL_MapRGBA(layout, c.r, c.g, c.b, 255)
                    : 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  if (layout != nullptr) SDL_FreeFormat(layout);
  return pixels;
}

// While SDL looks for a display and opens the window, its drivers and the libraries they load
// (Wayland's without XDG_RUNTIME_DIR, Mesa's) write their own complaints, in English, on the
// standard error: they go nowhere, and the program says what matters in its own message.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// The program has seen that a desktop is named (frontends/window/loader.h): without one SDL would
// only find drivers that show nothing, and the probing prints the display libraries' own
// complaints.
bool InitVideo() {
  // The program answers the end signals itself, with the exit status of the signal; and a program
  // that mostly waits for a key should not keep the screen saver away.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The largest of the displays, which no window needs to be larger than: the one size of window
// whose memory (its pixels, on the machine when no GPU draws them) is bounded by the screens.
SDL_Rect LargestDisplay() {
  SDL_Rect largest{0, 0, kPictureWidth, kPictureHeight};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    largest.w = std::max(largest.w, bounds.w);
    largest.h = std::max(largest.h, bounds.h);
  }
  return largest;
}

// The help program that runs in the window, for the crash handler: its session is killed.
volatile sig_atomic_t g_command_session = 0;
struct sigaction g_before_crash[NSIG];
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// A crash while the help runs: its session goes at once, then the crash takes its course, as it
// would have without this handler.
extern "C" void OnCrashDuringCommand(int signal) {
  if (g_command_session > 1) kill(-static_cast<pid_t>(g_command_session), SIGKILL);
  sigaction(signal, &g_before_crash[signal], nullptr);
  raise(signal);
}

// While the help program runs: a crash kills its session first.
class CrashEndsCommand {
 public:
  explicit CrashEndsCommand(pid_t session) {
    g_command_session = session;
    struct sigaction action {};
    action.sa_handler = OnCrashDuringCommand;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int s : kCrashSignals) sigaction(s, &action, &g_before_crash[s]);
  }
  ~CrashEndsCommand() {
    for (int s : kCrashSignals) sigaction(s, &g_before_crash[s], nullptr);
    g_command_session = 0;
  }
  CrashEndsCommand(const CrashEndsCommand&) = delete;
  CrashEndsCommand& operator=(const CrashEndsCommand&) = delete;
};

// A command's cursor, as the text mode drew it: scan lines 13 and 14 of its cell in the cell's
// foreground colour (steady, as the blink bit shows).
void DrawTextCursor(const Screen& screen, IndexedImage& image) {
  if (screen.mode != Mode::kText || !screen.cursor_visible) return;
  const int x0 = (screen.cursor_column - 1) * kGlyphWidth;
  const int y0 = (screen.cursor_row - 1) * kGlyphHeight;
  const std::uint8_t ink = screen.text.at(screen.cursor_row, screen.cursor_column).attribute & 15;
  for (int y = y0 + 13; y <= y0 + 14; ++y) {
    std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width + x0,
                kGlyphWidth, ink);
  }
}

// Whether the machine has a GPU that renders: a DRM render node.
bool HasRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

bool IsModifier(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
         scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
         scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MODE;
}

// osciloscopio-YYYYMMDD-HHMMSS.png in the current folder; a second picture within the same
// second gets a number rather than replacing the first.
std::function<std::string(int)> ScreenshotNames() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("osciloscopio-") + stamp;
  return [base](int n) { return n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png"; };
}

}  // namespace

// SDL's drivers that draw into memory only. SDL falls back on them where no display answers; a
// window there would be one nobody sees.
bool ShowsNothing(std::string_view driver) { return driver == "dummy" || driver == "offscreen"; }

bool DisplayShowsWindows() { return InitVideo() && !ShowsNothing(SDL_GetCurrentVideoDriver()); }

Result<std::unique_ptr<Window>> Window::Open(WindowSettings settings) {
  std::unique_ptr<Window> window(new Window(settings));
  const Status created = window->Create();
  if (!created) return created.failure();
  return window;
}

Window::Window(WindowSettings settings) : settings_(settings) {}

void Window::SdlDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void Window::SdlDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void Window::SdlDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

Window::SdlVideo::~SdlVideo() {
  if (!started) return;
  // A window destroyed by another client: the server's errors about what went with it are taken
  // while the watch holds.
  SyncX11();
  SDL_Quit();
}

namespace {

// Whether a display answers, or one of the drivers that draw into memory was asked for.
Status CheckDisplay() {
  if (!InitVideo()) return Failure{std::string("no se puede abrir una ventana: ") + SDL_GetError()};
  // Unless SDL_VIDEODRIVER asks for one of them by name, as the tests do.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (ShowsNothing(driver) && (asked == nullptr || driver != asked)) {
    return Failure{"no hay pantalla disponible para la ventana: use --headless"};
  }
  return Done{};
}

// The scale the window opens at: the one --scale asks for (0: none), as large as fits the screen.
int WindowScale(int asked) {
  int scale = asked;
  SDL_Rect usable{};
  const int fitting =
      SDL_GetDisplayUsableBounds(0, &usable) == 0 ? OpeningScale(usable.w, usable.h) : 0;
  if (scale == 0) scale = std::max(fitting, 1);
  if (fitting > 0 && scale > fitting) {
    // A window larger than the screen would show only a part of the picture, and hold the memory
    // of all of it.
    std::fprintf(stderr,
                 "osciloscopio: --scale %d no cabe en la pantalla (%d x %d): se usa --scale %d\n",
                 scale, usable.w, usable.h, fitting);
    scale = fitting;
  }
  return scale;
}

// Without a GPU, OpenGL is drawn on the CPU and takes a tenth of a second to start; SDL's own
// renderer on the window's framebuffer shows the first frame sooner and draws this picture as
// fast. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still decide.
void PreferSoftwareRendererWithoutGpu() {
  if (HasRenderNode()) return;
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

// Full screen is asked for once the window is there, so that it is made as the display can.
Uint32 WindowFlags(const WindowSettings& settings) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  // --scale asks for a fixed size; otherwise the window is the user's to resize.
  if (settings.scale == 0) flags |= SDL_WINDOW_RESIZABLE;
  return flags;
}

// The time left until `deadline` as ppoll takes it: null for none.
const timespec* TimeLeft(Clock::time_point deadline, timespec& left) {
  if (deadline == kNever) return nullptr;
  const auto rest = std::max(std::chrono::ceil<std::chrono::nanoseconds>(deadline - Clock::now()),
                             std::chrono::nanoseconds::zero());
  const auto seconds = std::chrono::floor<std::chrono::seconds>(rest);
  left.tv_sec = static_cast<time_t>(seconds.count());
  left.tv_nsec = static_cast<long>((rest - seconds).count());
  return &left;
}

}  // namespace

Status Window::Create() {
  video_.started = true;
  if (Status display = CheckDisplay(); !display) return display;
  const int scale = WindowScale(settings_.scale);
  PreferSoftwareRendererWithoutGpu();
  const Uint32 flags = WindowFlags(settings_);
  {
    const QuietStandardError quiet;
    window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kPictureWidth * scale, kPictureHeight * scale, flags));
    if (window_ != nullptr) {
      renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
      if (renderer_ == nullptr) {
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
      }
    }
  }
  if (window_ == nullptr) {
    return Failure{std::string("no se puede abrir la ventana: ") + SDL_GetError()};
  }
  SDL_SetWindowMinimumSize(window_.get(), kPictureWidth, kPictureHeight);
  const SDL_Rect largest = LargestDisplay();
  SDL_SetWindowMaximumSize(window_.get(), largest.w, largest.h);
  if (renderer_ == nullptr) {
    return Failure{std::string("no se puede dibujar en la ventana: ") + SDL_GetError()};
  }
  texture_format_ = TextureFormat(renderer_.get(), window_.get());
  colours_ = PalettePixels(texture_format_);
  SDL_StartTextInput();
  // Of the mouse the instrument takes only a press, on a key box; its motion would only wake the
  // window up.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  WatchX11Connection(window_.get());
  SetTitle(kTitle);
  if (settings_.fullscreen) EnterFullscreen();
  return Done{};
}

Window::~Window() {
  // Without its X server SDL would wait for ever for the window's last events: what is left goes
  // with the process, as the server's side went with the server.
  if (X11ConnectionLost()) {
    for (SdlPtr<SDL_Texture>* texture : {&stage_, &picture_}) {
      [[maybe_unused]] SDL_Texture* left = texture->release();
    }
    [[maybe_unused]] SDL_Renderer* renderer = renderer_.release();
    [[maybe_unused]] SDL_Window* window = window_.release();
    video_.started = false;
  }
}

void Window::Take(const Screen& screen) {
  Update(screen);
  key_boxes_ = screen.key_boxes;
}

void Window::Update(const Screen& screen) {
  if (shown_.Update(screen)) fresh_ = true;
}

void Window::Present() {
  if (!fresh_ && shown_ever_ && !dirty_) return;
  Draw();
}

std::string Window::ReadKey() {
  std::string key;
  while (key.empty()) {
    if (buffer_.empty()) {
      Present();
      // Only an event can change what the program does next: the wait sleeps until one comes.
      Wait(kNever);
    } else {
      Wait(kNoSleep);
    }
    if (buffer_.empty()) return {};
    key = buffer_.NextKey([this] {
      Present();
      SaveScreen();
    });
  }
  return key;
}

void Window::WaitUntil(Clock::time_point deadline) {
  Present();
  // One sleep to the moment, unless an event comes first.
  while (Clock::now() < deadline) Wait(deadline);
}

Status Window::RunCommand(std::string_view command, Screen& screen) {
  Present();
  if (const Status found = FindCommand(command); !found) {
    ShowMissingProgram(found.failure(), screen);
    return Done{};
  }
  // The command runs on a terminal of its own whose screen is the window's text screen, as the
  // help program ran on the PC's own display, and the window's keys are typed on it.
  PtyHost host;
  OSC_TRY(host.Start(command));
  const CrashEndsCommand crash_ends_it(host.pid());
  // The cursor shown meanwhile is the command's; the program's own stays as the program left it.
  const bool cursor_visible = screen.cursor_visible;
  const int cursor_row = screen.cursor_row, cursor_column = screen.cursor_column;
  ShowUntilEnded(host, screen);
  screen.cursor_visible = cursor_visible;
  screen.cursor_row = cursor_row;
  screen.cursor_column = cursor_column;
  return Done{};
}

void Window::ShowUntilEnded(PtyHost& host, Screen& screen) {
  struct Routed {
    Window& window;
    ~Routed() {
      window.route_ = KeyRoute::kProgram;
      window.command_ = nullptr;
    }
  } routed{*this};
  route_ = KeyRoute::kCommand;
  command_ = &host;
  // Closing the window ends the program at once; the host, going, hangs up on the command.
  while (!host.Ended()) {
    host.Pump(0);
    host.CopyTo(screen);
    Update(screen);
    Present();
    Wait(kNever);
  }
  // What it wrote last, such as the interpreter's complaint about a command it cannot find.
  host.CopyTo(screen);
  Update(screen);
  Present();
}

void Window::ShowMissingProgram(const Failure& failure, Screen& screen) {
  PutMissingProgram(failure, screen);
  Update(screen);
  Present();
  struct Routed {
    Window& window;
    ~Routed() { window.route_ = KeyRoute::kProgram; }
  } routed{*this};
  route_ = KeyRoute::kMessage;
  end_key_ = false;
  const Clock::time_point until = Clock::now() + kMissingProgramTime;
  while (!end_key_ && Clock::now() < until) Wait(until);
}

void Window::End() {
  if (ended_) return;
  ended_ = true;
  Present();
  if (buffer_.Finish()) SaveScreen();
  route_ = KeyRoute::kEnding;
  end_key_ = false;
  SetTitle(kEndTitle);
  while (!end_key_) Wait(kNever);
}

void Window::Wait(Clock::time_point deadline) {
  if (HandleEvents() || Clock::now() >= deadline) return;
  Sleep(deadline);
  HandleEvents();
}

bool Window::HandleEvents() {
  const auto ended = [this] {
    return closed_ || X11WindowDestroyed() || X11ConnectionLost() || woken_;
  };
  bool any = false;
  for (;;) {
    RaiseIfEnded();
    if (Clock::now() >= notice_until_) {
      notice_until_ = kNever;
      SDL_SetWindowTitle(window_.get(), title_.c_str());
    }
    if (dirty_ && shown_ever_) Draw();
    // Asked for after every request of the window's, so that what the server has sent is all in
    // SDL's queue: what comes next comes on the connection, which the sleep watches.
    SDL_PumpEvents();
    bool came = false;
    SDL_Event event;
    while (!ended() &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      Handle(event);
      came = true;
    }
    if (!came) {
      RaiseIfEnded();
      return any;
    }
    any = true;
  }
}

void Window::Sleep(Clock::time_point deadline) {
  const Clock::time_point now = Clock::now();
  deadline = std::min(deadline, notice_until_);
  std::array<pollfd, 4> fds{};
  std::size_t count = 0;
  fds[count++] = {settings_.wake_fd, POLLIN, 0};
  if (const int connection = X11ConnectionFd(); connection >= 0) {
    fds[count++] = {connection, POLLIN, 0};
  } else {
    deadline = std::min(deadline, now + kUnwatchedStep);
  }
  if (command_ != nullptr) {
    if (const pollfd terminal = command_->Readiness(); terminal.fd >= 0) fds[count++] = terminal;
    if (const int end = command_->EndDescriptor(); end >= 0) {
      fds[count++] = {end, POLLIN, 0};
    } else {
      deadline = std::min(deadline, now + kUnwatchedStep);
    }
  }
  timespec left{};
  ppoll(fds.data(), count, TimeLeft(deadline, left), nullptr);
  if ((fds[0].revents & POLLIN) != 0) {
    woken_ = true;
    char bytes[64];
    while (read(settings_.wake_fd, bytes, sizeof bytes) > 0) {
    }
  }
}

void Window::RaiseIfEnded() const {
  if (closed_ || X11WindowDestroyed()) throw WindowEnded{WindowEnded::Why::kClosed};
  if (X11ConnectionLost()) throw WindowEnded{WindowEnded::Why::kDisplayLost};
  if (woken_) throw WindowEnded{WindowEnded::Why::kWoken};
}

void Window::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      return;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return;
    case SDL_RENDER_DEVICE_RESET:
      // The textures lost their contents with the device; they are made anew at the next frame.
      ForgetTextures();
      return;
    case SDL_RENDER_TARGETS_RESET:
      dirty_ = true;
      return;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      HandleKey(event);
      return;
    case SDL_MOUSEBUTTONDOWN:
      HandleClick(event.button);
      return;
    default:
      return;
  }
}

void Window::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closed_ = true;
      return;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      dirty_ = true;
      return;
    default:
      return;
  }
}

void Window::ForgetTextures() {
  picture_.reset();
  picture_height_ = 0;
  stage_.reset();
  stage_w_ = stage_h_ = 0;
  dirty_ = true;
}

void Window::HandleKey(const SDL_Event& event) {
  WindowKey key = mapper_.Map(event);
  switch (key.action) {
    case WindowKey::Action::kToggleFullscreen:
      ToggleFullscreen();
      return;
    case WindowKey::Action::kPrintScreen:
      if (route_ != KeyRoute::kProgram || !buffer_.QueuePicture()) SaveScreen();
      return;
    default:
      RouteKey(event, key);
      return;
  }
}

void Window::RouteKey(const SDL_Event& event, WindowKey& key) {
  switch (route_) {
    case KeyRoute::kProgram:
      for (std::string& k : key.keys) buffer_.Push(std::move(k));
      return;
    case KeyRoute::kCommand:
      for (const std::string& k : key.keys) command_->SendKey(k);
      return;
    case KeyRoute::kEnding:
    case KeyRoute::kMessage:
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
          !IsModifier(event.key.keysym.scancode)) {
        end_key_ = true;
      }
      return;
  }
}

// A click, or a tap (which SDL turns into a click too), on a key box of the picture types its
// key, as the keyboard does; a finger is given some slack around the box.
void Window::HandleClick(const SDL_MouseButtonEvent& click) {
  if (click.button != SDL_BUTTON_LEFT || route_ != KeyRoute::kProgram) return;
  // The click is in the window's coordinates, the picture in the renderer's pixels.
  int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
  SDL_GetWindowSize(window_.get(), &window_w, &window_h);
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  const PictureRect fit = FitPictureRect(output_w, output_h);
  if (window_w <= 0 || window_h <= 0 || fit.w <= 0 || fit.h <= 0) return;
  const double scale_x = static_cast<double>(output_w) / window_w;
  const double scale_y = static_cast<double>(output_h) / window_h;
  constexpr double kTouchSlack = 12;  // window points around a box that a finger still hits
  const int slack = click.which == SDL_TOUCH_MOUSEID
                        ? static_cast<int>(std::ceil(kTouchSlack * scale_x * kPictureWidth / fit.w))
                        : 0;
  std::optional<std::string> key =
      KeyAt(shown_.picture().mode, key_boxes_, ((click.x + 0.5) * scale_x - fit.x) / fit.w,
            ((click.y + 0.5) * scale_y - fit.y) / fit.h, slack);
  if (!key) return;
  buffer_.Push(std::move(*key));
}

bool Window::CreatePictureTexture(int height) {
  picture_.reset();
  picture_.reset(SDL_CreateTexture(renderer_.get(), texture_format_, SDL_TEXTUREACCESS_STREAMING,
                                   kPictureWidth, height));
  picture_height_ = picture_ != nullptr ? height : 0;
  if (picture_ == nullptr) return false;
  SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
  // Copied, not blended: the picture is opaque, and a blended copy that scales would be drawn
  // through a scratch picture of the target's size first.
  SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
  return true;
}

void Window::Draw() {
  dirty_ = false;
  fresh_ = false;
  if (!shown_ever_) {
    SDL_ShowWindow(window_.get());
    shown_ever_ = true;
  }
  if (!WithinLargestDisplay()) return;
  IndexedImage image = RenderScreen(shown_.picture());
  if (route_ == KeyRoute::kCommand) DrawTextCursor(shown_.picture(), image);
  UploadPicture(image);

  int output_w = 0, output_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  const PictureRect fit = FitPictureRect(output_w, output_h);
  SDL_SetRenderTarget(renderer_.get(), nullptr);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  if (!CopyThroughStage(image, fit)) {
    const SDL_Rect target{fit.x, fit.y, fit.w, fit.h};
    SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, &target);
  }
  SDL_RenderPresent(renderer_.get());
}

bool Window::WithinLargestDisplay() {
  // Asked before anything is drawn: drawing is what makes the window's pixels.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  const SDL_Rect largest = LargestDisplay();
  if (w <= largest.w && h <= largest.h) return true;
  // Made larger than any display, past its largest size (which a window manager keeps to, but
  // not every program that resizes windows): back to what fits, and drawn at that size.
  SDL_SetWindowSize(window_.get(), std::min(w, largest.w), std::min(h, largest.h));
  return false;
}

void Window::UploadPicture(const IndexedImage& image) {
  if (picture_height_ != image.height && !CreatePictureTexture(image.height)) {
    Fail(kOutOfMemory);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) != 0) Fail(kOutOfMemory);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) row[x] = colours_[source[x] & 15];
  }
  SDL_UnlockTexture(picture_.get());
}

bool Window::CopyThroughStage(const IndexedImage& image, const PictureRect& fit) {
  const PictureSize stage = SharpStage({image.width, image.height}, {fit.w, fit.h});
  if (stage == PictureSize{fit.w, fit.h} || !SDL_RenderTargetSupported(renderer_.get())) {
    return false;
  }
  if (stage_ == nullptr || stage_w_ != stage.width || stage_h_ != stage.height) {
    stage_.reset();
    stage_.reset(SDL_CreateTexture(renderer_.get(), texture_format_, SDL_TEXTUREACCESS_TARGET,
                                   stage.width, stage.height));
    stage_w_ = stage_ != nullptr ? stage.width : 0;
    stage_h_ = stage_ != nullptr ? stage.height : 0;
    if (stage_ != nullptr) {
      SDL_SetTextureScaleMode(stage_.get(), SDL_ScaleModeLinear);
      SDL_SetTextureBlendMode(stage_.get(), SDL_BLENDMODE_NONE);
    }
  }
  if (stage_ == nullptr || SDL_SetRenderTarget(renderer_.get(), stage_.get()) != 0) return false;
  const SDL_Rect target{fit.x, fit.y, fit.w, fit.h};
  SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
  SDL_SetRenderTarget(renderer_.get(), nullptr);
  SDL_RenderCopy(renderer_.get(), stage_.get(), nullptr, &target);
  return true;
}

void Window::ToggleFullscreen() {
  dirty_ = true;
  if (own_fullscreen_) {
    own_fullscreen_ = false;
    SDL_SetWindowSize(window_.get(), windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_.get(), windowed_x_, windowed_y_);
    SDL_SetWindowBordered(window_.get(), SDL_TRUE);
  } else if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window_.get(), 0);
  } else {
    EnterFullscreen();
  }
}

void Window::EnterFullscreen() {
  // Asked each time: a window manager may have come or gone since.
  SDL_Rect bounds{};
  if (X11ConnectionFd() < 0 || X11WindowManagerMakesFullScreen() ||
      SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_.get()), 0), &bounds) != 0) {
    SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // On a bare X server nothing answers the request: the window covers the display itself, as
  // large as it, and takes its size back after.
  SDL_GetWindowPosition(window_.get(), &windowed_x_, &windowed_y_);
  SDL_GetWindowSize(window_.get(), &windowed_w_, &windowed_h_);
  own_fullscreen_ = true;
  SDL_SetWindowBordered(window_.get(), SDL_FALSE);
  SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
  SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
}

void Window::SaveScreen() {
  const Result<std::string> saved = WriteNewPng(ScreenshotNames(), RenderScreen(shown_.picture()));
  if (saved) {
    std::fprintf(stderr, "osciloscopio: pantalla guardada en %s\n", saved->c_str());
    ShowNotice("pantalla guardada en " + *saved);
  } else {
    std::fprintf(stderr, "osciloscopio: no se pudo guardar la pantalla: %s\n",
                 saved.failure().message.c_str());
    ShowNotice("no se pudo guardar la pantalla: " + saved.failure().message);
  }
}

void Window::SetTitle(std::string title) {
  title_ = std::move(title);
  if (notice_until_ == kNever) SDL_SetWindowTitle(window_.get(), title_.c_str());
}

void Window::ShowNotice(std::string_view notice) {
  const std::string title = std::string(kTitle) + " - " + std::string(notice);
  SDL_SetWindowTitle(window_.get(), title.c_str());
  notice_until_ = Clock::now() + kNoticeTime;
}

}  // namespace frontends
