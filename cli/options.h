#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/result.h"
#include "frontends/frontends.h"

namespace cli {

struct Options {
  const display::FrontendEntry* frontend = nullptr;  // --NAME of the table; null: the default
  std::optional<std::string> keys;                   // --keys SCRIPT
  std::optional<std::string> keys_file;              // --keys-file FILE
  std::optional<std::string> screenshot;
  display::FrontendSettings settings;  // --scale N (0: the largest that fits), --fullscreen
  std::optional<std::string> record;
  bool help = false;
  bool version = false;
};

// Parses the command line, or tells what is wrong with it (a usage error).
display::Result<Options> ParseOptions(const std::vector<std::string>& args);

// The usage lines and the option summary printed by --help.
std::string UsageText();
std::string HelpText();

}  // namespace cli
