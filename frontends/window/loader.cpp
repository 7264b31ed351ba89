#include "frontends/window/loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "display/errors.h"
#include "display/screen.h"
#include "display/tick_clock.h"
#include "frontends/end_signals.h"
#include "frontends/window/frame_text.h"
#include "system/child_process.h"
#include "system/files.h"
#include "system/loadable_module.h"

namespace frontends {

using display::Done;
using display::ErrorText;
using display::Fail;
using display::Failure;
using display::Frontend;
using display::FrontendClosed;
using display::KeyBox;
using display::kIllegalFunctionCall;
using display::Mode;
using display::Result;
using display::Screen;
using display::ShownPicture;
using display::Status;
using display::Surface;
using display::TickClock;
using sys::Descriptor;
using sys::LoadModuleEntry;
using sys::NotOfThisVersion;
using sys::ProgramFolder;

namespace {

constexpr char kWhat[] = "el m\u00f3dulo de la ventana";

static_assert(OSC_WINDOW_WIDTH == Surface::kWidth && OSC_WINDOW_HEIGHT == Surface::kHeight);

// The window as a front-end: each call goes over the module's table, and its outcome comes back
// as the front-ends end: FrontendClosed for a close, a lost display or an end signal, the
// services' Fail for a failure.
class ModuleWindow final : public Frontend {
 public:
  ModuleWindow(const OscWindowModule& module, OscWindow* window, Descriptor wake_read,
               Descriptor wake_write)
      : module_(module),
        window_(window),
        wake_read_(std::move(wake_read)),
        wake_write_(std::move(wake_write)) {
    // Without the pipe a signal still ends the wait, unless it lands on another thread.
    end_signals::Catch(wake_write_ ? wake_write_.get() : -1);
  }
  ~ModuleWindow() override {
    end_signals::Release();
    module_.close(window_);
  }
  ModuleWindow(const ModuleWindow&) = delete;
  ModuleWindow& operator=(const ModuleWindow&) = delete;

  void Present(const Screen& screen) override {
    end_signals::RaiseIfEnded();
    OscWindowOutcome outcome;
    module_.present(window_, Changed(screen), &outcome);
    Raise(outcome);
  }

  std::string ReadKey(const Screen& screen) override {
    end_signals::RaiseIfEnded();
    OscWindowOutcome outcome;
    module_.read_key(window_, Changed(screen), &outcome);
    Raise(outcome);
    return {outcome.key, static_cast<std::size_t>(outcome.key_length)};
  }

  std::uint64_t Ticks() override { return clock_.Ticks(); }

  void WaitForTick(std::uint64_t tick, const Screen& screen) override {
    // One sleep to the tick's moment, unless an event comes first.
    const TickClock::Clock::time_point at = clock_.TimeOfTick(tick);
    const auto deadline = std::chrono::nanoseconds(at.time_since_epoch()).count();
    do {
      end_signals::RaiseIfEnded();
      OscWindowOutcome outcome;
      module_.wait_until(window_, Changed(screen), deadline, &outcome);
      Raise(outcome);
    } while (clock_.Ticks() < tick);
  }

  Status RunCommand(std::string_view command, Screen& screen) override {
    end_signals::RaiseIfEnded();
    OscWindowText text;
    ToFrameText(screen, text);
    OscWindowOutcome outcome;
    module_.run_command(window_, command.data(), command.size(), Changed(screen), &text, &outcome);
    FromFrameText(text, screen);
    // The window shows the command's screen now.
    sent_.Forget();
    Raise(outcome);
    if (outcome.error != 0) return Failure{"", outcome.error};
    return Done{};
  }

  void End(const Screen& screen) override {
    end_signals::RaiseIfEnded();
    OscWindowOutcome outcome;
    module_.end(window_, Changed(screen), &outcome);
    Raise(outcome);
  }

 private:
  // The screen as a frame, when its picture or its key boxes differ from those last sent; null
  // otherwise. It points into `screen`, for the call it is made for.
  const OscWindowFrame* Changed(const Screen& screen) {
    const bool picture = sent_.Update(screen);
    if (!picture && sent_boxes_ == screen.key_boxes) return nullptr;
    sent_boxes_ = screen.key_boxes;
    frame_ = OscWindowFrame{};
    if (screen.mode == Mode::kGraphics) {
      frame_.mode = OSC_WINDOW_GRAPHICS_MODE;
      frame_.pixels = screen.pixels.data();
    } else {
      frame_.mode = OSC_WINDOW_TEXT_MODE;
      ToFrameText(screen, text_);
      frame_.text = &text_;
    }
    boxes_.clear();
    for (const KeyBox& box : screen.key_boxes) {
      boxes_.push_back({box.x, box.y, box.width, box.height, box.key.data(), box.key.size()});
    }
    frame_.key_boxes = boxes_.data();
    frame_.key_box_count = boxes_.size();
    return &frame_;
  }

  static void Raise(const OscWindowOutcome& outcome) {
    switch (outcome.kind) {
      case OSC_WINDOW_CLOSED:
        throw FrontendClosed{outcome.exit_status};
      case OSC_WINDOW_DISPLAY_LOST:
        std::fprintf(stderr, "osciloscopio: %s\n", outcome.message);
        throw FrontendClosed{outcome.exit_status};
      case OSC_WINDOW_FAILED:
        Fail(outcome.error != 0 ? outcome.error : kIllegalFunctionCall);
      default:
        break;
    }
    // Woken, or an end that came while the module ran.
    end_signals::RaiseIfEnded();
  }

  const OscWindowModule& module_;
  OscWindow* window_;
  Descriptor wake_read_;   // the module's waits watch it
  Descriptor wake_write_;  // the end signals' handler writes to it
  TickClock clock_;
  ShownPicture sent_;  // the picture and key boxes the module was last sent
  std::vector<KeyBox> sent_boxes_;
  OscWindowFrame frame_{};
  OscWindowText text_{};
  std::vector<OscWindowKeyBox> boxes_;
};

Result<std::unique_ptr<Frontend>> Open(const OscWindowModule& module,
                                       const FrontendSettings& settings) {
  if (!DesktopNamed()) {
    return Failure{"no se puede abrir una ventana: DISPLAY no est\u00e1 definida"};
  }
  Descriptor wake_read, wake_write;
  if (int fds[2]; pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = Descriptor(fds[0]);
    wake_write = Descriptor(fds[1]);
  }
  const OscWindowSettings asked{.scale = settings.scale,
                                .fullscreen = settings.fullscreen ? 1 : 0,
                                .wake_fd = wake_read ? wake_read.get() : -1};
  OscWindowOutcome outcome;
  OscWindow* window = module.open(&asked, &outcome);
  if (window == nullptr) {
    std::string message = outcome.message;
    if (message.empty()) message = "no se puede abrir una ventana: " + ErrorText(outcome.error);
    return Failure{message, outcome.error};
  }
  return std::unique_ptr<Frontend>(
      std::make_unique<ModuleWindow>(module, window, std::move(wake_read), std::move(wake_write)));
}

// The window module's file, by an absolute path fixed when the program was built: the build
// tree's for the build tree's program, the installed one for the program run from anywhere else
// (installed, or a copy or link of it elsewhere), so that nothing beside a copy is loaded.
std::string WindowModulePath() {
  return ProgramFolder() == OSC_PROGRAM_BUILD_DIR ? OSC_WINDOW_MODULE_BUILT
                                                  : OSC_WINDOW_MODULE_INSTALLED;
}

// Why no window can be opened, when its module cannot be had.
std::string CannotOpen(const Failure& module) {
  return "no se puede abrir una ventana: " + module.message;
}

// The program's window module, loaded the first time it is needed; or why it cannot be had.
const Result<const OscWindowModule*>& ProgramWindowModule() {
  static const Result<const OscWindowModule*> kLoaded = LoadWindowModule(WindowModulePath());
  return kLoaded;
}

}  // namespace

bool DesktopNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

Result<const OscWindowModule*> LoadWindowModule(const std::string& path) {
  OSC_ASSIGN_OR_RETURN(void* entry, LoadModuleEntry(path, OSC_WINDOW_MODULE_ENTRY, kWhat));
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a function as data
  const auto get = reinterpret_cast<const OscWindowModule* (*)()>(entry);
  const OscWindowModule* module = get();
  // Every version's table starts with its version and its size.
  if (module == nullptr || module->version != OSC_WINDOW_MODULE_VERSION ||
      module->size != sizeof(OscWindowModule)) {
    return NotOfThisVersion(path, kWhat);
  }
  return module;
}

Result<std::unique_ptr<Frontend>> OpenWindowModule(const std::string& path,
                                                   const FrontendSettings& settings) {
  const Result<const OscWindowModule*> module = LoadWindowModule(path);
  if (!module) return Failure{CannotOpen(module.failure())};
  return Open(**module, settings);
}

Status WindowAvailable() {
  if (!DesktopNamed()) return Failure{""};
  const Result<const OscWindowModule*>& module = ProgramWindowModule();
  if (!module) return Failure{CannotOpen(module.failure())};
  if ((*module)->available() == 0) return Failure{""};
  return Done{};
}

Result<std::unique_ptr<Frontend>> OpenWindow(const FrontendSettings& settings) {
  const Result<const OscWindowModule*>& module = ProgramWindowModule();
  if (!module) return Failure{CannotOpen(module.failure())};
  return Open(**module, settings);
}

}  // namespace frontends
