#pragma once

// The table of front-ends: each one's name, its line in --help, whether the program may take it
// when none is named, and how it is opened. The command line reads everything it knows of the
// front-ends from here, so that a new front-end is its own folder and one row.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/frontend.h"
#include "display/result.h"

namespace frontends {

// What the command line gives a front-end to start with.
struct FrontendSettings {
  int scale = 0;  // the window's size, N times 640 x 480; 0: the largest that fits
  bool fullscreen = false;
};

struct FrontendEntry {
  std::string_view name;  // chosen with --NAME
  std::string_view help;  // what --help says of --NAME
  // Whether the program may take it here when no front-end is named: done, or why not, where that
  // is worth telling before another is taken (empty where it is not). Null: only when named.
  display::Status (*available)();
  // Opens it, or tells why it cannot run here.
  display::Result<std::unique_ptr<display::Frontend>> (*open)(const FrontendSettings& settings);
};

// Every front-end, in the order --help lists them and the program tries them when none is named.
std::span<const FrontendEntry> Frontends();

// The front-end of this name; null when there is none.
const FrontendEntry* FindFrontend(std::string_view name);

// The first front-end that may be taken here when none is named; null when none can run. Why each
// one before it was passed over, where that is worth telling, is added to `passed_over`.
const FrontendEntry* DefaultFrontend(std::vector<std::string>& passed_over);

}  // namespace frontends
