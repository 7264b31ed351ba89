#include "cli/options.h"

#include <charconv>

namespace cli {

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  bool frontend_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = "la opci\u00f3n " + arg + " necesita un valor";
        return nullptr;
      }
      return &args[++i];
    };
    auto choose = [&](FrontendChoice choice) {
      if (frontend_given && options.frontend != choice) {
        error = "elija solo una de --headless, --window y --terminal";
        return false;
      }
      frontend_given = true;
      options.frontend = choice;
      return true;
    };
    if (arg == "--headless") {
      if (!choose(FrontendChoice::kHeadless)) return std::nullopt;
    } else if (arg == "--window") {
      if (!choose(FrontendChoice::kWindow)) return std::nullopt;
    } else if (arg == "--terminal") {
      if (!choose(FrontendChoice::kTerminal)) return std::nullopt;
    } else if (arg == "--keys" || arg == "--keys-file") {
      const std::string* v = value();
      if (v == nullptr) return std::nullopt;
      if (options.keys || options.keys_file) {
        error = "elija solo una de --keys y --keys-file";
        return std::nullopt;
      }
      (arg == "--keys" ? options.keys : options.keys_file) = *v;
    } else if (arg == "--screenshot" || arg == "--record") {
      const std::string* v = value();
      if (v == nullptr) return std::nullopt;
      (arg == "--screenshot" ? options.screenshot : options.record) = *v;
    } else if (arg == "--scale") {
      const std::string* v = value();
      if (v == nullptr) return std::nullopt;
      int n = 0;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      if (ec != std::errc{} || end != v->data() + v->size() || n < 1 || n > 16) {
        error = "--scale necesita un n\u00famero entero de 1 a 16";
        return std::nullopt;
      }
      options.scale = n;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      error = "opci\u00f3n desconocida: " + arg;
      return std::nullopt;
    }
  }
  return options;
}

std::string UsageText() {
  return "Uso: osciloscopio [--headless | --window | --terminal] [--keys GUION | --keys-file "
         "ARCHIVO]\n"
         "                  [--screenshot ARCHIVO.png] [--scale N] [--fullscreen] [--record "
         "ARCHIVO]\n"
         "                  [--help] [--version]\n";
}

std::string HelpText() {
  return "Simulador de osciloscopio de un canal.\n\n" + UsageText() +
         "\n"
         "  --headless             sin ventana ni terminal: las teclas salen del guion\n"
         "  --window               en una ventana del escritorio\n"
         "  --terminal             en el terminal\n"
         "  --keys GUION           teclea el guion al empezar (por ejemplo 'F2500<Enter>')\n"
         "  --keys-file ARCHIVO    lo mismo, con el guion tomado de un archivo\n"
         "  --screenshot ARCHIVO   al acabar una sesi\u00f3n --headless, guarda la pantalla en "
         "PNG\n"
         "  --scale N              ventana de N veces 640 x 480\n"
         "  --fullscreen           ventana a pantalla completa\n"
         "  --record ARCHIVO       guarda las teclas pulsadas como guion\n"
         "  --help                 muestra esta ayuda\n"
         "  --version              muestra la versi\u00f3n\n"
         "\n"
         "Teclas: flechas arriba y abajo (voltios por divisi\u00f3n), izquierda y derecha\n"
         "(tiempo por divisi\u00f3n), F (frecuencia), T (tensi\u00f3n), F1 (ayuda), Esc (salir).\n"
         "En la ventana: Alt+Intro o F11 (pantalla completa), Impr Pant (guarda la pantalla\n"
         "en osciloscopio-AAAAMMDD-HHMMSS.png).\n"
         "Nombres del guion: <Esc> <Enter> <BS> <Tab> <Up> <Down> <Left> <Right> <Home> <End>\n"
         "<PgUp> <PgDn> <Ins> <Del> <F1>...<F12> y <lt> para '<'. Los saltos de l\u00ednea del\n"
         "guion no teclean nada, as\u00ed que un guion puede ocupar varias l\u00edneas.\n";
}

}  // namespace cli
