// A window module of another version of the program, for the loader to refuse: its entry point
// gives a table whose version is not the program's.
#include "frontends/window/module.h"

extern "C" __attribute__((visibility("default"))) const OscWindowModule* osc_window_module() {
  static const OscWindowModule kOther = [] {
    OscWindowModule other{};
    other.version = OSC_WINDOW_MODULE_VERSION + 1;
    other.size = sizeof(OscWindowModule);
    return other;
  }();
  return &kOther;
}
