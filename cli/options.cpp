/*
 * Turns the command line into an Options value, and builds the usage and help texts from the same
 * table of rows. Each argument is looked up among the front-ends, then in the table, and SetOption
 * stores its value through the member pointer or function its row carries. Rules between options
 * wait until the last argument is read, and only_with waits longer, for CheckOnlyWith, which is
 * told the front-end chosen. Options::given holds pointers into the table, so a row is recognised
 * by its address. Parsing stops at the first failure and returns its message instead of the
 * options.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace cli {
namespace {

using display::Done;
using display::Failure;
using display::Status;
using frontends::FrontendEntry;

// The options, in the order the usage and --help list them, after the front-ends.
constexpr OptionEntry kOptions[] = {
    {.name = "--keys",
     .value = Value::kText,
     .value_name = "GUION",
     .group = "keys",
     .help = "teclea el guion al empezar (por ejemplo 'F2500<Enter>')",
     .text = &Options::keys},
    {.name = "--keys-file",
     .value = Value::kInputFile,
     .value_name = "ARCHIVO",
     .dash_is_standard = true,
     .group = "keys",
     .help = "lo mismo, con el guion tomado de un archivo",
     .text = &Options::keys_file},
    {.name = "--screenshot",
     .value = Value::kOutputFile,
     .value_name = "ARCHIVO",
     .usage_value = "ARCHIVO.png",
     .dash_is_standard = true,
     .starts_usage_line = true,
     .help = "al acabar una sesi\u00f3n --headless, guarda la pantalla en PNG\n"
             "(el nombre acaba en .png; con - la escribe por la salida\n"
             "est\u00e1ndar), y cada <Foto> del guion, numerada",
     .only_with = "headless",
     .text = &Options::screenshot},
    {.name = "--scale",
     .value = Value::kNumber,
     .value_name = "N",
     .help = "ventana, o imagen de --headless, de N veces 640 x 480",
     .min = 1,
     .max = 16,
     .number = [](Options& options, int n) { options.settings.scale = n; }},
    {.name = "--fullscreen",
     .help = "ventana a pantalla completa",
     .not_with = "headless",
     .not_with_because = "que no tiene ventana",
     .flag = [](Options& options) { options.settings.fullscreen = true; }},
    {.name = "--record",
     .value = Value::kOutputFile,
     .value_name = "ARCHIVO",
     .dash_is_standard = true,
     .help = "guarda las teclas pulsadas como guion",
     .text = &Options::record},
    {.name = "--hide-readouts",
     .starts_usage_line = true,
     .help = "deja en blanco las lecturas de frecuencia y amplitud\n"
             "en las im\u00e1genes de --screenshot (hojas de ejercicios)",
     .only_with = "headless",
     .needs = "--screenshot",
     .needs_because = "que guarda las im\u00e1genes",
     .flag = [](Options& options) { options.hide_readouts = true; }},
    {.name = "--help",
     .alias = "-h",
     .help = "muestra esta ayuda",
     .flag = [](Options& options) { options.help = true; }},
    {.name = "--version",
     .help = "muestra la versi\u00f3n",
     .flag = [](Options& options) { options.version = true; }},
};

// "--a, --b y --c", or with another separator and last separator.
std::string Listed(const std::vector<std::string>& names, std::string_view separator,
                   std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For three names the second gets `separator` (2 < 3) and the third gets `last` (3 < 3 is
    // false), as in "--a, --b y --c". A single name gets neither, and no names give an empty text.
    if (i > 0) text += i + 1 < names.size() ? separator : last;
    text += names[i];
  }
  return text;
}

std::string FrontendOptions(std::string_view separator, std::string_view last) {
  std::vector<std::string> names;
  for (const FrontendEntry& frontend : frontends::Frontends()) {
    names.push_back("--" + std::string(frontend.name));
  }
  return Listed(names, separator, last);
}

// Names come in table order: "keys" with ", " and " y " gives "--keys y --keys-file". An empty
// group would match the ungrouped rows, so SetOption tests for one before it asks.
std::string GroupOptions(std::string_view group, std::string_view separator,
                         std::string_view last) {
  std::vector<std::string> names;
  for (const OptionEntry& row : kOptions) {
    if (row.group == group) names.emplace_back(row.name);
  }
  return Listed(names, separator, last);
}

// The front-end an argument names, if it names one.
const FrontendEntry* NamedFrontend(std::string_view arg) {
  // The dashes are tested first because substr(2) throws on an argument shorter than two
  // characters.
  return arg.starts_with("--") ? frontends::FindFrontend(arg.substr(2)) : nullptr;
}

const OptionEntry* NamedOption(std::string_view arg) {
  for (const OptionEntry& row : kOptions) {
    // Without the test for an empty alias, an empty argument would equal the alias of the first
    // row that has none and be taken for that option.
    if (arg == row.name || (!row.alias.empty() && arg == row.alias)) return &row;
  }
  return nullptr;
}

// Compares addresses, not names, so -h after --help counts as the same option given twice.
bool Given(const Options& options, const OptionEntry& row) {
  return std::find(options.given.begin(), options.given.end(), &row) != options.given.end();
}

// Each option once: a second one is more likely a slip than a change of mind.
Failure Repeated(std::string_view name) {
  return {"la opci\u00f3n " + std::string(name) + " est\u00e1 repetida"};
}

Status ChooseFrontend(const FrontendEntry& frontend, Options& options) {
  // Tested before the next case, or the same front-end named twice would be told as a choice
  // between several.
  if (options.frontend == &frontend) return Repeated("--" + std::string(frontend.name));
  if (options.frontend != nullptr) {
    return Failure{"elija solo una de " + FrontendOptions(", ", " y ")};
  }
  options.frontend = &frontend;
  return Done{};
}

display::Result<int> ParseNumber(const OptionEntry& row, const std::string& value) {
  int n = 0;
  // from_chars skips no spaces and takes no plus sign, and it reports an empty or overflowing
  // value in `ec`. It stops at the first character that is no digit, so "3x" yields 3 with `end`
  // short of the value's end and is refused. For --scale, 0 and 17 parse but fall outside 1 to 16.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc{} || end != value.data() + value.size() || n < row.min || n > row.max) {
    return Failure{std::string(row.name) + " necesita un n\u00famero entero de " +
                   std::to_string(row.min) + " a " + std::to_string(row.max)};
  }
  return n;
}

// Takes the option of `row` with its value (null: none left on the command line).
Status SetOption(const OptionEntry& row, const std::string* value, Options& options) {
  const std::string name(row.name);
  if (Given(options, row)) return Repeated(name);
  // Recorded before the value is checked; a failure below makes ParseOptions drop the whole
  // Options, so no caller sees a row without its value.
  options.given.push_back(&row);
  if (row.value != Value::kNone && value == nullptr) {
    return Failure{"la opci\u00f3n " + name + " necesita un valor"};
  }
  // From here `value` is not null for any kind but kNone. An empty --keys script passes, as kText
  // has no such check.
  if ((row.value == Value::kInputFile || row.value == Value::kOutputFile) && value->empty()) {
    return Failure{"la opci\u00f3n " + name + " necesita el nombre de un archivo"};
  }
  // The row itself is already in `given`, so it must be skipped or a grouped option would exclude
  // itself. With --keys given, --keys-file stops here, in either order.
  for (const OptionEntry& other : kOptions) {
    if (&other != &row && !row.group.empty() && other.group == row.group && Given(options, other)) {
      return Failure{"elija solo una de " + GroupOptions(row.group, ", ", " y ")};
    }
  }
  switch (row.value) {
    case Value::kNone:
      row.flag(options);
      break;
    case Value::kNumber: {
      const display::Result<int> number = ParseNumber(row, *value);
      // The row's setter runs only with a number within its range; otherwise the setting keeps its
      // default.
      if (!number) return number.failure();
      row.number(options, *number);
      break;
    }
    case Value::kText:
    case Value::kInputFile:
    case Value::kOutputFile:
      options.*row.text = *value;
      break;
  }
  return Done{};
}

// The option and its value as the usage (`usage`) or --help names them.
std::string Spelled(const OptionEntry& row, bool usage) {
  if (row.value == Value::kNone) return std::string(row.name);
  // --screenshot reads "ARCHIVO.png" in the usage and "ARCHIVO" in --help; a row without
  // usage_value has the same name in both.
  const std::string_view value =
      usage && !row.usage_value.empty() ? row.usage_value : row.value_name;
  return std::string(row.name) + " " + std::string(value);
}

// Two columns: the option, then what it does.
std::string OptionLine(std::string_view option, std::string_view text) {
  constexpr std::size_t kTextColumn = 25;
  std::string line = "  " + std::string(option);
  // "  --scale N" is 11 characters long, so 14 spaces bring the text to column 25. An option that
  // reaches the column gets one space, which also keeps the unsigned subtraction from wrapping.
  line.append(line.size() < kTextColumn ? kTextColumn - line.size() : 1, ' ');
  return line + std::string(text) + "\n";
}

// The keys, as the help program tells them, and the window's own.
constexpr std::string_view kKeysText =
    "Teclas: flechas arriba y abajo (voltios por divisi\u00f3n), izquierda y derecha\n"
    "(tiempo por divisi\u00f3n), F (frecuencia), T (tensi\u00f3n), F1 (ayuda: "
    "cualquier tecla\n"
    "pasa de p\u00e1gina, ReP\u00e1g vuelve, Esc o Q la deja), Esc (salir).\n"
    "En la ventana: Alt+Intro o F11 (pantalla completa), Impr Pant o Ctrl+S (guarda\n"
    "la pantalla en osciloscopio-AAAAMMDD-HHMMSS.png en la carpeta actual).\n";

// The instrument's ranges as its tables (app/state.cpp) and the help's pages hold them.
constexpr std::string_view kRangesText =
    "M\u00e1rgenes: frecuencia de 1 a 200000 Hz; tensi\u00f3n de m\u00e1s de 0 hasta "
    "150 Vpp (un\n"
    "n\u00famero fuera de ellos no cambia nada). Las 12 sensibilidades, por "
    "divisi\u00f3n:\n"
    "  20 V  10 V  5 V  2 V  1 V  500 mV  200 mV  100 mV  50 mV  20 mV  10 mV  5 mV\n"
    "Las 18 bases de tiempos, por divisi\u00f3n:\n"
    "  500 ms  200 ms  100 ms  50 ms  20 ms  10 ms  5 ms  2 ms  1 ms  500 \u00b5s\n"
    "  200 \u00b5s  100 \u00b5s  50 \u00b5s  20 \u00b5s  10 \u00b5s  5 \u00b5s  "
    "500 ns  200 ns\n"
    "(tras 5 \u00b5s viene 500 ns: no hay 2 \u00b5s ni 1 \u00b5s por divisi\u00f3n).\n"
    "Al empezar: 200 mV/div, 100 \u00b5s/div, 1 kHz y 1 Vpp.\n";

// The names of a key script, with an example of <Foto>.
constexpr std::string_view kScriptText =
    "Nombres del guion, en may\u00fasculas o min\u00fasculas: <Esc> <Enter> <BS> <Tab> "
    "<Up>\n"
    "<Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>...<F12>,\n"
    "<Alt-X> y <Ctrl-X> (X una letra; con Alt tambi\u00e9n una cifra), <Scan-N> (N de 0\n"
    "a 255) y <lt> para '<'. Tambi\u00e9n valen <Escape>, <Return> <CR> <Intro>,\n"
    "<Backspace> <BSpace> <Retroceso>, <PageUp> <RePag>, <PageDown> <AvPag>,\n"
    "<Insert>, <Delete> <Supr>, <Inicio>, <Fin>, <Shift-Tab>, y <Space> <Spc>\n"
    "<Espacio> para el espacio. Los saltos de l\u00ednea del guion no teclean nada,\n"
    "as\u00ed que un guion puede ocupar varias l\u00edneas.\n"
    "<Foto> no es una tecla: con --headless --screenshot guarda la pantalla en ese\n"
    "punto. Por ejemplo,\n"
    "  osciloscopio --headless --screenshot clase.png \\\n"
    "    --keys '<Foto><Left><Left><Left>F500<Enter><Foto><Down>T2<Enter>'\n"
    "guarda la primera pantalla en clase-1.png, 500 Hz a 1 ms/div en clase-2.png y,\n"
    "al acabar, 2 Vpp a 500 mV/div en clase.png.\n";

}  // namespace

std::span<const OptionEntry> OptionTable() { return kOptions; }

bool NamesStandardStream(const Options& options, std::optional<std::string> Options::*text) {
  const std::optional<std::string>& value = options.*text;
  if (!value || *value != "-") return false;
  // The value alone does not decide: "-" given to --keys is plain text, because its row lacks
  // dash_is_standard. Rows that store no text hold a null member pointer, which equals no real
  // member.
  return std::any_of(std::begin(kOptions), std::end(kOptions), [text](const OptionEntry& row) {
    return row.text == text && row.dash_is_standard;
  });
}

display::Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    Status step = Done{};
    if (const FrontendEntry* frontend = NamedFrontend(arg)) {
      step = ChooseFrontend(*frontend, options);
    } else if (const OptionEntry* row = NamedOption(arg)) {
      const bool has_value = row->value != Value::kNone && i + 1 < args.size();
      // The next argument is the value whatever it looks like, so "--keys --help" takes "--help"
      // as the script. ++i steps over it: for "--scale 4" at 0 and 1, the loop goes on at 2. When
      // nothing is left, SetOption gets null and tells that the value is missing.
      step = SetOption(*row, has_value ? &args[++i] : nullptr, options);
    } else {
      return Failure{"opci\u00f3n desconocida: " + arg};
    }
    if (!step) return step.failure();
  }
  // Checked once everything is read, so that --fullscreen --headless and --headless --fullscreen
  // fail alike. A null front-end, when none was named, passes the not_with check here.
  for (const OptionEntry* row : options.given) {
    if (!row->not_with.empty() && options.frontend != nullptr &&
        options.frontend->name == row->not_with) {
      return Failure{std::string(row->name) + " no vale con --" + std::string(row->not_with) +
                     ", " + std::string(row->not_with_because)};
    }
    if (!row->needs.empty() &&
        std::none_of(options.given.begin(), options.given.end(),
                     [row](const OptionEntry* other) { return other->name == row->needs; })) {
      return Failure{std::string(row->name) + " solo vale con " + std::string(row->needs) + ", " +
                     std::string(row->needs_because)};
    }
  }
  return options;
}

// `chosen` can differ from options.frontend, which stays null when the command line names none.
// With `chosen` null, an option that has an only_with is refused, as no front-end can satisfy it.
Status CheckOnlyWith(const Options& options, const FrontendEntry* chosen) {
  for (const OptionEntry* row : options.given) {
    if (!row->only_with.empty() && (chosen == nullptr || chosen->name != row->only_with)) {
      return Failure{std::string(row->name) + " solo vale con --" + std::string(row->only_with)};
    }
  }
  return Done{};
}

std::string UsageText() {
  constexpr std::string_view kStart = "Uso: osciloscopio ";
  std::string text = std::string(kStart) + "[" + FrontendOptions(" | ", " | ") + "]";
  std::string_view group;
  for (const OptionEntry& row : kOptions) {
    // A row of the same group as the one before reopens its bracket: the final "]" becomes a
    // space, and "[--keys GUION]" grows into "[--keys GUION | --keys-file ARCHIVO]". This joins
    // neighbours only, so the rows of a group must stay together in the table.
    if (!row.group.empty() && row.group == group) {
      text.back() = ' ';
      text += "| ";
    } else {
      // The new line is indented by the length of the opening words, 18 columns, so its brackets
      // line up under the first.
      text += row.starts_usage_line ? "\n" + std::string(kStart.size(), ' ') + "[" : " [";
    }
    text += Spelled(row, true) + "]";
    group = row.group;
  }
  return text + "\n";
}

std::string HelpText() {
  std::string text = "Simulador de osciloscopio de un canal.\n\n" + UsageText() + "\n";
  for (const FrontendEntry& frontend : frontends::Frontends()) {
    text += OptionLine("--" + std::string(frontend.name), frontend.help);
  }
  for (const OptionEntry& row : kOptions) {
    std::string option = Spelled(row, false);
    for (std::size_t start = 0;;) {
      // On the last line `end` is npos, and substr cuts the oversized length to what remains. Only
      // the first line carries the option; clearing it leaves the later ones blank up to the text
      // column.
      const std::size_t end = row.help.find('\n', start);
      text += OptionLine(option, row.help.substr(start, end - start));
      if (end == std::string_view::npos) break;
      option.clear();
      start = end + 1;
    }
  }
  return text + "\n" + std::string(kKeysText) + "\n" + std::string(kRangesText) + "\n" +
         std::string(kScriptText);
}

}  // namespace cli
