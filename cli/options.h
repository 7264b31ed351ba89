#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/result.h"
#include "frontends/frontends.h"

namespace cli {

struct OptionEntry;

struct Options {
  const frontends::FrontendEntry* frontend = nullptr;  // --NAME of the table; null: the default
  std::optional<std::string> keys;                     // --keys SCRIPT
  std::optional<std::string> keys_file;                // --keys-file FILE
  std::optional<std::string> screenshot;
  frontends::FrontendSettings settings;  // --scale N (0: the largest that fits), --fullscreen
  std::optional<std::string> record;
  bool hide_readouts = false;  // --hide-readouts
  bool help = false;
  bool version = false;
  std::vector<const OptionEntry*> given;  // the rows of the options named, in their order
};

// What an option takes after it.
enum class Value {
  kNone,
  kText,
  kNumber,      // a whole number from the row's min to its max
  kInputFile,   // a file's name, which may not be empty
  kOutputFile,  // the same, and no output may name an input or another output
};

// One option of the command line. The parser, the usage lines, --help and the checks of options
// that do not go together read the options from this table and the front-ends from theirs, so
// that an option is one row and the code that uses what it sets.
struct OptionEntry {
  std::string_view name{};   // "--keys"
  std::string_view alias{};  // another spelling of the same option ("-h"), or none
  Value value = Value::kNone;
  std::string_view value_name{};   // what --help calls the value ("GUION")
  std::string_view usage_value{};  // what the usage calls it where it says more ("ARCHIVO.png")
  bool dash_is_standard = false;   // a file named "-" is the standard input or output
  // Options of one group exclude one another; the usage shows them in one pair of brackets.
  std::string_view group{};
  bool starts_usage_line = false;
  std::string_view help{};  // its lines in --help, '\n' between them
  // The one front-end the option goes with, checked against the front-end that runs.
  std::string_view only_with{};
  // A front-end named that the option does not go with, and why.
  std::string_view not_with{};
  std::string_view not_with_because{};
  // Another option of the table that must be given too, and why.
  std::string_view needs{};
  std::string_view needs_because{};
  int min = 0, max = 0;  // of a number
  // Where the value goes, as `value` says: a text or a file's name is kept as given.
  std::optional<std::string> Options::*text = nullptr;
  void (*number)(Options& options, int number) = nullptr;
  void (*flag)(Options& options) = nullptr;
};

// Every option but the front-ends', in the order the usage and --help list them.
std::span<const OptionEntry> OptionTable();

// Whether the option whose value goes to `text` was given "-" for the standard input or output,
// which its row of the table says it takes.
bool NamesStandardStream(const Options& options, std::optional<std::string> Options::*text);

// Parses the command line, or tells what is wrong with it (a usage error).
display::Result<Options> ParseOptions(const std::vector<std::string>& args);

// Refuses, as a usage error, an option given that goes only with a front-end other than `chosen`
// (null when none can be opened).
display::Status CheckOnlyWith(const Options& options, const frontends::FrontendEntry* chosen);

// The usage lines and the option summary printed by --help.
std::string UsageText();
std::string HelpText();

}  // namespace cli
