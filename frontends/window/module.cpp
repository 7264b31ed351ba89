// The window module's entry point: its row of the front-end table.
#include "frontends/window/module.h"

#include "frontends/window/window.h"

namespace display {
namespace {

Result<std::unique_ptr<Frontend>> OpenWindow(const FrontendSettings& settings) {
  Result<std::unique_ptr<WindowFrontend>> window =
      WindowFrontend::Open({.scale = settings.scale, .fullscreen = settings.fullscreen});
  if (!window) return window.failure();
  return std::unique_ptr<Frontend>(std::move(*window));
}

constexpr WindowModule kModule = {WindowAvailable, OpenWindow};

}  // namespace
}  // namespace display

extern "C" __attribute__((visibility("default"))) const display::WindowModule* osc_window_module() {
  return &display::kModule;
}
