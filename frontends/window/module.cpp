// The window module's entry point and its table: each call turns the frame into the window's
// screen, and whatever the window ends with, an exception included, into an outcome.
#include "frontends/window/module.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "display/errors.h"
#include "display/screen.h"
#include "frontends/window/frame_text.h"
#include "frontends/window/window.h"

// The handle that crosses the C table. The header only declares it, so the program holds a pointer
// and can't look inside; it owns the window, which goes when Close deletes the handle.
struct OscWindow {
  std::unique_ptr<frontends::Window> window;
};

namespace frontends {

using display::Fail;
using display::FatalError;
using display::kIllegalFunctionCall;
using display::kOutOfMemory;
using display::Mode;
using display::Result;
using display::Screen;
using display::Status;
using display::Surface;

namespace {

// Cuts what does not fit and always ends with a zero byte: a text of 5000 bytes into a 4096-byte
// buffer leaves 4095 bytes and the zero. `size` must be at least 1, or `size - 1` wraps around.
void Copy(std::string_view text, char* out, std::size_t size) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// Resets the fields a caller may read, as the same outcome can be passed to call after call. The
// bytes of `key` stay as they were: with `key_length` 0 none of them count.
void Succeed(OscWindowOutcome& outcome) {
  outcome.kind = OSC_WINDOW_DONE;
  outcome.exit_status = 0;
  outcome.error = 0;
  outcome.key_length = 0;
  outcome.message[0] = '\0';
}

// Leaves `exit_status` alone, since it has no meaning for this kind.
void Failed(OscWindowOutcome& outcome, std::string_view message, int error) {
  outcome.kind = OSC_WINDOW_FAILED;
  outcome.error = error;
  Copy(message, outcome.message, sizeof outcome.message);
}

// Runs `call` with the outcome made a success beforehand; what it throws becomes the outcome.
template <typename Call>
void Outcome(OscWindowOutcome& outcome, Call call) noexcept {
  // Comes before the call, not after it, because the call itself may write to the outcome: a key,
  // an error number, or a failure that Open reports without throwing.
  Succeed(outcome);
  try {
    call();
  } catch (const WindowEnded& ended) {
    switch (ended.why) {
      case WindowEnded::Why::kClosed:
        outcome.kind = OSC_WINDOW_CLOSED;
        outcome.exit_status = 0;
        break;
      case WindowEnded::Why::kDisplayLost:
        outcome.kind = OSC_WINDOW_DISPLAY_LOST;
        outcome.exit_status = 1;
        Copy("se ha perdido la conexi\u00f3n con la pantalla", outcome.message,
             sizeof outcome.message);
        break;
      case WindowEnded::Why::kWoken:
        outcome.kind = OSC_WINDOW_WOKEN;
        break;
    }
  } catch (const FatalError& fatal) {
    Failed(outcome, "", fatal.code);
  } catch (const std::bad_alloc&) {
    // The empty message leaves the error number to tell the reason, and nothing has to be
    // allocated while memory is short.
    Failed(outcome, "", kOutOfMemory);
  } catch (...) {
    Failed(outcome, "", kIllegalFunctionCall);
  }
}

// The frame, if any, as the window's screen from now on.
void Take(Window& window, const OscWindowFrame* changed) {
  // Null means nothing changed, so the window keeps the screen and key boxes it already has.
  if (changed == nullptr) return;
  Screen screen;
  screen.mode = changed->mode == OSC_WINDOW_GRAPHICS_MODE ? Mode::kGraphics : Mode::kText;
  if (changed->pixels != nullptr) {
    // One copy of 640 x 480 = 307200 bytes from the first row on, which relies on the rows lying
    // one after another without gaps.
    std::memcpy(screen.pixels.row(0), changed->pixels,
                static_cast<std::size_t>(Surface::kWidth) * Surface::kHeight);
  }
  if (changed->text != nullptr) FromFrameText(*changed->text, screen);
  screen.key_boxes.reserve(changed->key_box_count);
  for (std::size_t i = 0; i < changed->key_box_count; ++i) {
    const OscWindowKeyBox& box = changed->key_boxes[i];
    // The key is copied into a string of its own, because the frame's pointers may be read during
    // the call only.
    screen.key_boxes.push_back(
        {box.x, box.y, box.width, box.height, std::string(box.key, box.key_length)});
  }
  window.Take(screen);
}

// An exception counts as no display, as this call has no outcome to put a reason in.
int Available() noexcept {
  try {
    return DisplayShowsWindows() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

OscWindow* Open(const OscWindowSettings* settings, OscWindowOutcome* outcome) noexcept {
  std::unique_ptr<OscWindow> opened;
  Outcome(*outcome, [&] {
    Result<std::unique_ptr<Window>> window = Window::Open({.scale = settings->scale,
                                                           .fullscreen = settings->fullscreen != 0,
                                                           .wake_fd = settings->wake_fd});
    if (!window) {
      Failed(*outcome, window.failure().message, window.failure().error);
      return;
    }
    // Reached only with an open window. If this allocation throws, `opened` stays null, so the
    // caller gets null together with the out-of-memory outcome.
    opened = std::make_unique<OscWindow>(OscWindow{std::move(*window)});
  });
  return opened.release();
}

void Close(OscWindow* window) noexcept {
  try {
    delete window;  // NOLINT(cppcoreguidelines-owning-memory): the table's handle, made by Open
  } catch (...) {
    // A window that cannot be given back goes with the process.
  }
}

void Present(OscWindow* window, const OscWindowFrame* changed, OscWindowOutcome* outcome) noexcept {
  Outcome(*outcome, [&] {
    // The frame has to be taken first: Present skips drawing when the screen is neither fresh nor
    // dirty and has been shown before.
    Take(*window->window, changed);
    window->window->Present();
  });
}

void ReadKey(OscWindow* window, const OscWindowFrame* changed, OscWindowOutcome* outcome) noexcept {
  Outcome(*outcome, [&] {
    Take(*window->window, changed);
    // Empty when the wait ended on an event that typed nothing; `key_length` is then 0 and the
    // outcome still OSC_WINDOW_DONE.
    const std::string key = window->window->ReadKey();
    // Key strings are one or two bytes.
    if (key.size() >= sizeof outcome->key) Fail(kIllegalFunctionCall);
    // No zero byte is added, so `key_length` is what tells where the key ends. The check above
    // lets through at most 15 bytes.
    std::memcpy(outcome->key, key.data(), key.size());
    outcome->key_length = static_cast<std::int32_t>(key.size());
  });
}

void WaitUntil(OscWindow* window, const OscWindowFrame* changed, std::int64_t deadline_ns,
               OscWindowOutcome* outcome) noexcept {
  Outcome(*outcome, [&] {
    Take(*window->window, changed);
    // The nanoseconds count from the clock's own epoch, not from now. With a deadline already
    // past, the window presents and returns without sleeping.
    window->window->WaitUntil(Window::Clock::time_point(std::chrono::nanoseconds(deadline_ns)));
  });
}

void RunCommand(OscWindow* window, const char* command, std::size_t command_length,
                const OscWindowFrame* changed, OscWindowText* text,
                OscWindowOutcome* outcome) noexcept {
  Outcome(*outcome, [&] {
    Take(*window->window, changed);
    // A copy to work on: the command's text goes into it, over the text of the screen shown.
    Screen screen = window->window->shown();
    FromFrameText(*text, screen);
    // Writes the text back from a destructor, so that it also happens when RunCommand leaves by an
    // exception, such as the window being closed midway. Declared after `screen`, it is destroyed
    // before it, while the reference still holds.
    struct GiveBack {
      const Screen& screen;
      OscWindowText& text;
      ~GiveBack() { ToFrameText(screen, text); }
    } give_back{screen, *text};
    const Status ran =
        window->window->RunCommand(std::string_view(command, command_length), screen);
    // A command that could not start leaves the kind OSC_WINDOW_DONE and only sets the number, so
    // the caller has to look at both.
    outcome->error = ran ? 0 : ran.failure().error;
  });
}

void End(OscWindow* window, const OscWindowFrame* changed, OscWindowOutcome* outcome) noexcept {
  Outcome(*outcome, [&] {
    Take(*window->window, changed);
    // Returns normally once a key is pressed; closing the window comes out as OSC_WINDOW_CLOSED
    // instead. A second call returns at once.
    window->window->End();
  });
}

// Has static storage, so the pointer handed out stays good for as long as the module is loaded.
constexpr OscWindowModule kModule = {
    .version = OSC_WINDOW_MODULE_VERSION,
    .size = sizeof(OscWindowModule),
    .available = Available,
    .open = Open,
    .close = Close,
    .present = Present,
    .read_key = ReadKey,
    .wait_until = WaitUntil,
    .run_command = RunCommand,
    .end = End,
};

}  // namespace
}  // namespace frontends

// C linkage keeps the name exactly as OSC_WINDOW_MODULE_ENTRY spells it, and default visibility
// exports it even from a build that hides its symbols.
extern "C" __attribute__((visibility("default"))) const OscWindowModule* osc_window_module() {
  return &frontends::kModule;
}
