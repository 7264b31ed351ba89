#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace cli {
namespace {

using display::Done;
using display::Failure;
using display::FrontendEntry;
using display::Status;

// "--headless | --window | --terminal", or with another separator and last separator.
std::string FrontendOptions(std::string_view separator, std::string_view last) {
  std::string text;
  const auto frontends = display::Frontends();
  for (std::size_t i = 0; i < frontends.size(); ++i) {
    if (i > 0) text += i + 1 < frontends.size() ? separator : last;
    text += "--" + std::string(frontends[i].name);
  }
  return text;
}

// The front-end an argument names, if it names one.
const FrontendEntry* NamedFrontend(std::string_view arg) {
  return arg.starts_with("--") ? display::FindFrontend(arg.substr(2)) : nullptr;
}

bool TakesValue(std::string_view arg) {
  return arg == "--keys" || arg == "--keys-file" || arg == "--screenshot" || arg == "--record" ||
         arg == "--scale";
}

Status ChooseFrontend(const FrontendEntry& frontend, Options& options) {
  if (options.frontend != nullptr && options.frontend != &frontend) {
    return Failure{"elija solo una de " + FrontendOptions(", ", " y ")};
  }
  options.frontend = &frontend;
  return Done{};
}

display::Result<int> ParseScale(const std::string& value) {
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc{} || end != value.data() + value.size() || n < 1 || n > 16) {
    return Failure{"--scale necesita un n\u00famero entero de 1 a 16"};
  }
  return n;
}

// The options that name a file: an empty name names none.
bool NamesAFile(std::string_view arg) {
  return arg == "--keys-file" || arg == "--screenshot" || arg == "--record";
}

Status SetValue(std::string_view arg, const std::string& value, Options& options) {
  if (NamesAFile(arg) && value.empty()) {
    return Failure{"la opci\u00f3n " + std::string(arg) + " necesita el nombre de un archivo"};
  }
  if (arg == "--keys" || arg == "--keys-file") {
    if (options.keys || options.keys_file) return Failure{"elija solo una de --keys y --keys-file"};
    (arg == "--keys" ? options.keys : options.keys_file) = value;
  } else if (arg == "--screenshot") {
    options.screenshot = value;
  } else if (arg == "--record") {
    options.record = value;
  } else {
    const display::Result<int> scale = ParseScale(value);
    if (!scale) return scale.failure();
    options.settings.scale = *scale;
  }
  return Done{};
}

Status SetFlag(std::string_view arg, Options& options) {
  if (arg == "--fullscreen") {
    options.settings.fullscreen = true;
  } else if (arg == "--help" || arg == "-h") {
    options.help = true;
  } else if (arg == "--version") {
    options.version = true;
  } else {
    return Failure{"opci\u00f3n desconocida: " + std::string(arg)};
  }
  return Done{};
}

// Two columns: the option, then what it does.
std::string OptionLine(std::string_view option, std::string_view text) {
  constexpr std::size_t kTextColumn = 25;
  std::string line = "  " + std::string(option);
  line.append(line.size() < kTextColumn ? kTextColumn - line.size() : 1, ' ');
  return line + std::string(text) + "\n";
}

// The option an argument is, as --help names it.
std::string_view OptionName(std::string_view arg) { return arg == "-h" ? "--help" : arg; }

// The keys, as the help program tells them, and the window's own.
constexpr std::string_view kKeysText =
    "Teclas: flechas arriba y abajo (voltios por divisi\u00f3n), izquierda y derecha\n"
    "(tiempo por divisi\u00f3n), F (frecuencia), T (tensi\u00f3n), F1 (ayuda: "
    "cualquier tecla\n"
    "pasa de p\u00e1gina, Esc o Q la deja), Esc (salir).\n"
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

display::Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string_view> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Each option once: a second one is more likely a slip than a change of mind.
    const std::string_view name = OptionName(arg);
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      return Failure{"la opci\u00f3n " + std::string(name) + " est\u00e1 repetida"};
    }
    given.push_back(name);
    Status step = Done{};
    if (const FrontendEntry* frontend = NamedFrontend(arg)) {
      step = ChooseFrontend(*frontend, options);
    } else if (TakesValue(arg)) {
      if (i + 1 >= args.size()) return Failure{"la opci\u00f3n " + arg + " necesita un valor"};
      step = SetValue(arg, args[++i], options);
    } else {
      step = SetFlag(arg, options);
    }
    if (!step) return step.failure();
  }
  if (options.settings.fullscreen && options.frontend != nullptr &&
      options.frontend->name == "headless") {
    return Failure{"--fullscreen no vale con --headless, que no tiene ventana"};
  }
  return options;
}

std::string UsageText() {
  return "Uso: osciloscopio [" + FrontendOptions(" | ", " | ") +
         "] [--keys GUION | --keys-file ARCHIVO]\n"
         "                  [--screenshot ARCHIVO.png] [--scale N] [--fullscreen] [--record "
         "ARCHIVO]\n"
         "                  [--help] [--version]\n";
}

std::string HelpText() {
  std::string text = "Simulador de osciloscopio de un canal.\n\n" + UsageText() + "\n";
  for (const FrontendEntry& frontend : display::Frontends()) {
    text += OptionLine("--" + std::string(frontend.name), frontend.help);
  }
  text += OptionLine("--keys GUION", "teclea el guion al empezar (por ejemplo 'F2500<Enter>')");
  text += OptionLine("--keys-file ARCHIVO", "lo mismo, con el guion tomado de un archivo");
  text += OptionLine("--screenshot ARCHIVO",
                     "al acabar una sesi\u00f3n --headless, guarda la pantalla en PNG");
  text += OptionLine("", "(el nombre acaba en .png; con - la escribe por la salida");
  text += OptionLine("", "est\u00e1ndar), y cada <Foto> del guion, numerada");
  text += OptionLine("--scale N", "ventana, o imagen de --headless, de N veces 640 x 480");
  text += OptionLine("--fullscreen", "ventana a pantalla completa");
  text += OptionLine("--record ARCHIVO", "guarda las teclas pulsadas como guion");
  text += OptionLine("--help", "muestra esta ayuda");
  text += OptionLine("--version", "muestra la versi\u00f3n");
  return text + "\n" + std::string(kKeysText) + "\n" + std::string(kRangesText) + "\n" +
         std::string(kScriptText);
}

}  // namespace cli
