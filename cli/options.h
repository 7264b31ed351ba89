#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class FrontendChoice { kDefault, kHeadless, kWindow, kTerminal };

struct Options {
  FrontendChoice frontend = FrontendChoice::kDefault;
  std::optional<std::string> keys;       // --keys SCRIPT
  std::optional<std::string> keys_file;  // --keys-file FILE
  std::optional<std::string> screenshot;
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  std::optional<std::string> record;
  bool help = false;
  bool version = false;
};

// Parses the command line. On a usage error returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The usage lines and the option summary printed by --help.
std::string UsageText();
std::string HelpText();

}  // namespace cli
