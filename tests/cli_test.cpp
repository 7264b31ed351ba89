// The built program, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/state.h"
#include "display/graphics/font.h"
#include "display/image/picture.h"
#include "display/input/key_script.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"
#include "system/png_file.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

using namespace std::string_literals;

using testing_support::ReadFile;

using testing_support::Finished;

class CliTest : public testing::Test {
 protected:
  // A file name of this test's own in the temporary folder (CTest runs tests side by side).
  static std::string TempFile(const std::string& name) {
    return testing::TempDir() + "cli_test_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  }

  static Finished Osciloscopio(std::vector<std::string> args) {
    Finished run = testing_support::RunProgramFile(OSC_BINARY, std::move(args), TempFile("run"));
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timed_out);
    return run;
  }
};

TEST_F(CliTest, AScriptRunsUntilTheProgramWaitsForAKeyThatIsNotThere) {
  const std::string png = TempFile("screen.png");
  const Finished run = Osciloscopio({"--headless", "--keys", "xyz<Left>", "--screenshot", png});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const display::Result<display::IndexedImage> written = sys::ReadPng(png);
  ASSERT_TRUE(written) << written.failure().message;
  // The same session run here gives the same picture.
  EXPECT_EQ(testing_support::RunSession({"x", "y", "z", "\0K"s}).ending,
            display::Ending::kSessionEnded);
  const display::IndexedImage expected = display::RenderScreen(display::services().screen);
  EXPECT_EQ(written->width, 640);
  EXPECT_EQ(written->height, 480);
  EXPECT_TRUE(testing_support::SamePicture(expected, *written));
}

// A handout in one run: each <Foto> saves the screen there, numbered from the --screenshot name,
// and each picture equals the final screenshot of a session of the script cut off at its <Foto>
// (one after Esc takes the closing notice the program ends on).
TEST_F(CliTest, EachFotoOfAScriptSavesThePictureOfASessionEndingThere) {
  const std::string script =
      "<Foto><Left><Left><Left><Left>F2500<Enter><foto>\n<Up>T1<Return><FOTO><Foto><Esc><Foto>";
  const std::string png = TempFile("clase.png");
  for (int n = 1; n <= 6; ++n) std::remove(TempFile("clase-" + std::to_string(n) + ".png").c_str());
  const Finished run = Osciloscopio({"--headless", "--keys", script, "--screenshot", png});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto steps = display::ParseKeyScript(script);
  ASSERT_TRUE(steps);
  std::deque<std::string> keys;
  int pictures = 0;
  for (const display::KeyStep& step : *steps) {
    if (const std::string* key = std::get_if<std::string>(&step)) {
      keys.push_back(*key);
      continue;
    }
    const std::string name = TempFile("clase-" + std::to_string(++pictures) + ".png");
    SCOPED_TRACE(name);
    testing_support::RunSession(keys);
    const display::Result<display::IndexedImage> written = sys::ReadPng(name);
    ASSERT_TRUE(written) << written.failure().message;
    EXPECT_TRUE(
        testing_support::SamePicture(display::RenderScreen(display::services().screen), *written));
  }
  EXPECT_EQ(pictures, 5);
  EXPECT_EQ(ReadFile(TempFile("clase-6.png")), "");
  // The last one is the closing notice in text mode, as is the final screenshot.
  const display::Result<display::IndexedImage> last = sys::ReadPng(png);
  ASSERT_TRUE(last) << last.failure().message;
  EXPECT_EQ(last->height, 400);
  EXPECT_TRUE(testing_support::SamePicture(*sys::ReadPng(TempFile("clase-5.png")), *last));
}

// --scale sizes every picture, and the numbers follow the name's own extension; a picture that
// cannot be written is told, the others are written and the status is 1.
TEST_F(CliTest, ThePicturesOfAScriptAtScaleAndWhenOneCannotBeWritten) {
  const std::string png = TempFile("Hoja.PNG");
  const Finished run =
      Osciloscopio({"--headless", "--keys", "<Foto>x<Foto>", "--scale", "2", "--screenshot", png});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& name : {TempFile("Hoja-1.PNG"), TempFile("Hoja-2.PNG"), png}) {
    const display::Result<display::IndexedImage> written = sys::ReadPng(name);
    ASSERT_TRUE(written) << written.failure().message;
    EXPECT_EQ(written->width, 1280);
  }

  // A folder where the second picture should go.
  const std::string blocked = TempFile("b.png");
  for (const char* name : {"b-1.png", "b-3.png", "b.png"}) std::remove(TempFile(name).c_str());
  ASSERT_TRUE(mkdir(TempFile("b-2.png").c_str(), 0700) == 0 || errno == EEXIST);
  const Finished failed =
      Osciloscopio({"--headless", "--keys", "<Foto>x<Foto>y<Foto>", "--screenshot", blocked});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find(TempFile("b-2.png")), std::string::npos) << failed.err;
  EXPECT_TRUE(sys::ReadPng(TempFile("b-1.png")));
  EXPECT_TRUE(sys::ReadPng(TempFile("b-3.png")));
  EXPECT_TRUE(sys::ReadPng(blocked));
}

// The cells of the frequency readout and of the amplitude readout, text row 12, columns 71 to 79
// and 2 to 9 (8 x 16 pixels each, from 1), as pixel boxes of a picture `scale` times the screen.
struct PixelBox {
  int left, top, right, bottom;  // right and bottom just past the box
};
std::vector<PixelBox> ReadoutBoxes(int scale) {
  std::vector<PixelBox> boxes;
  for (const auto& [first, last] : {std::pair{71, 79}, std::pair{2, 9}}) {
    boxes.push_back({(first - 1) * 8 * scale, 11 * 16 * scale, last * 8 * scale, 12 * 16 * scale});
  }
  return boxes;
}

// The picture with the readouts' cells made colour 0. Each had some ink, or the picture would
// show nothing hidden.
display::IndexedImage ReadoutsEmptied(display::IndexedImage picture, int scale) {
  for (const PixelBox& box : ReadoutBoxes(scale)) {
    int inked = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        std::uint8_t& pixel = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        if (pixel != 0) ++inked;
        pixel = 0;
      }
    }
    EXPECT_GT(inked, 0) << "the readout at x " << box.left << " shows nothing to hide";
  }
  return picture;
}

// A worksheet's pictures, the <Foto> ones and the final one, are those of the same script without
// --hide-readouts but for the two readouts' cells, which are empty: colour 0, at any scale.
TEST_F(CliTest, HiddenReadoutsAreEmptyCellsInEveryPictureAtEveryScale) {
  const std::string script = "<Foto><Left><Left><Left><Left>F2500<Enter><Foto><Up>T0.5<Enter>";
  for (const int scale : {1, 3}) {
    const std::string times = std::to_string(scale);
    SCOPED_TRACE("--scale " + times);
    const auto name = [&times](std::string stem, const std::string& end) {
      return TempFile(stem.append(times).append(end));
    };
    for (const std::string stem : {"clase", "hoja"}) {
      for (const char* end : {"-1.png", "-2.png", ".png"}) std::remove(name(stem, end).c_str());
    }
    const Finished plain = Osciloscopio(
        {"--headless", "--keys", script, "--scale", times, "--screenshot", name("clase", ".png")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Finished hidden = Osciloscopio({"--headless", "--keys", script, "--scale", times,
                                          "--screenshot", name("hoja", ".png"), "--hide-readouts"});
    EXPECT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_EQ(hidden.out, "");
    EXPECT_EQ(hidden.err, "");
    for (const char* end : {"-1.png", "-2.png", ".png"}) {
      SCOPED_TRACE(end);
      const display::Result<display::IndexedImage> shown = sys::ReadPng(name("clase", end)),
                                                   sheet = sys::ReadPng(name("hoja", end));
      ASSERT_TRUE(shown) << shown.failure().message;
      ASSERT_TRUE(sheet) << sheet.failure().message;
      ASSERT_EQ(shown->width, 640 * scale);
      ASSERT_EQ(shown->height, 480 * scale);
      EXPECT_TRUE(
          testing_support::SamePicture(ReadoutsEmptied(*shown, scale), *sheet, name("clase", end)));
    }
  }
}

// A picture of the closing notice in text mode has no readouts: it is the same with
// --hide-readouts, as is the notice written to the standard output.
TEST_F(CliTest, HiddenReadoutsLeaveATextScreenAsItIs) {
  std::vector<Finished> runs;
  for (const std::string stem : {"clase", "hoja"}) {
    const std::string png = TempFile(stem + ".png");
    for (const std::string& name : {png, TempFile(stem + "-1.png")}) std::remove(name.c_str());
    std::vector<std::string> args{"--headless", "--keys", "<Esc><Foto>", "--screenshot", png};
    if (stem == "hoja") args.emplace_back("--hide-readouts");
    runs.push_back(Osciloscopio(args));
    EXPECT_EQ(runs.back().status, 0) << runs.back().err;
  }
  EXPECT_NE(runs[0].out, "");
  EXPECT_EQ(runs[1].out, runs[0].out);
  for (const char* end : {"-1.png", ".png"}) {
    SCOPED_TRACE(end);
    const display::Result<display::IndexedImage> shown = sys::ReadPng(TempFile("clase"s + end)),
                                                 sheet = sys::ReadPng(TempFile("hoja"s + end));
    ASSERT_TRUE(shown) << shown.failure().message;
    ASSERT_TRUE(sheet) << sheet.failure().message;
    EXPECT_EQ(shown->height, 400);
    EXPECT_TRUE(testing_support::SamePicture(*shown, *sheet, TempFile("clase"s + end)));
  }
}

// --hide-readouts goes only with --headless and --screenshot; anywhere else it is refused before
// anything starts or is written.
TEST_F(CliTest, HiddenReadoutsGoOnlyWithAHeadlessScreenshot) {
  const std::string png = TempFile("hoja.png"), record = TempFile("record");
  const std::string only_headless = "osciloscopio: --hide-readouts solo vale con --headless\n";
  const std::string only_screenshot =
      "osciloscopio: --hide-readouts solo vale con --screenshot, que guarda las "
      "im\u00e1genes\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
    bool usage;  // the usage lines follow the complaint
  } cases[] = {
      {{"--window", "--hide-readouts", "--screenshot", png}, only_headless, false},
      {{"--hide-readouts", "--terminal", "--screenshot", png}, only_headless, false},
      // No front-end named: the window or the terminal, or none that can run here.
      {{"--hide-readouts", "--screenshot", png, "--keys", "<Esc>"}, only_headless, false},
      {{"--headless", "--keys", "<Esc>", "--hide-readouts", "--record", record},
       only_screenshot,
       true},
      {{"--hide-readouts", "--window"}, only_screenshot, true},
      {{"--terminal", "--hide-readouts"}, only_screenshot, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::remove(png.c_str());
    std::remove(record.c_str());
    const Finished run = Osciloscopio(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    EXPECT_EQ(run.err.find("Uso: osciloscopio") != std::string::npos, c.usage) << run.err;
    struct stat written {};
    EXPECT_NE(stat(png.c_str(), &written), 0) << "the picture was written";
    EXPECT_NE(stat(record.c_str(), &written), 0) << "the recording was written";
  }
}

TEST_F(CliTest, BadScriptsAreRefusedBeforeTheStart) {
  const std::string png = TempFile("screen.png");
  const std::string script = TempFile("script");
  std::ofstream(script) << "F500<Enter>\nT2<Entre>\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--headless", "--keys", "<Nope>", "--screenshot", png},
       "osciloscopio: --keys, byte 1: nombre de tecla desconocido: <Nope>"},
      {{"--headless", "--keys", "F2<Enterr", "--screenshot", png},
       "osciloscopio: --keys, byte 3: "},
      {{"--headless", "--keys", "T5 \u20ac<Enter>", "--screenshot", png},
       "osciloscopio: --keys, byte 4: el car\u00e1cter \u00ab\u20ac\u00bb (U+20AC) no existe en "
       "la p\u00e1gina de c\u00f3digos 437"},
      {{"--headless", "--keys-file", script, "--screenshot", png},
       "osciloscopio: " + script +
           ", l\u00ednea 2, columna 3 (byte 15): nombre de tecla "
           "desconocido: <Entre>"},
      {{"--headless", "--keys-file", TempFile("missing"), "--screenshot", png},
       "osciloscopio: no se puede leer el guion " + TempFile("missing") + ": "},
      // A <Foto> needs a --screenshot name to number its pictures from.
      {{"--headless", "--keys", "F5<Enter><Foto>"},
       "osciloscopio: --keys, byte 10: <Foto> guarda la pantalla solo con --headless "
       "--screenshot ARCHIVO.png, en ARCHIVO-1.png, ARCHIVO-2.png\u2026\n"
       "  F5<Enter><Foto>\n"
       "           ^\n"},
      {{"--headless", "--keys", "<foto>", "--screenshot", "-"},
       "osciloscopio: --keys, byte 1: <foto> guarda la pantalla solo con --headless"},
      {{"--window", "--keys", "<Foto>"}, "osciloscopio: --keys, byte 1: <Foto> guarda"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Finished run = Osciloscopio(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(png), "") << "the program started";
  }
}

TEST_F(CliTest, TheRefusalShowsTheScriptAroundTheFault) {
  const Finished run = Osciloscopio({"--headless", "--keys", "F1.5<Enter>\u00d1<Nope>T"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("\n  F1.5<Enter>\u00d1<Nope>T\n"
                         "              ^\n"),
            std::string::npos)
      << run.err;
}

TEST_F(CliTest, AKeyFileOverSeveralLines) {
  const std::string script = TempFile("script");
  // <F1> would run the help program, and the shell complain on the standard error when there is
  // none; <F2> has no command.
  std::ofstream(script) << "xy<Up>\r\n<Down>\n<F2>\n";
  const Finished run = Osciloscopio({"--headless", "--keys-file", script});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, RecordedKeysReplayTheSession) {
  const std::string script = "F1.5<Enter>x<lt>\u00b5\u00f1<Up><F12><Esc>";
  const std::string record = TempFile("record");
  const Finished run = Osciloscopio({"--headless", "--keys", script, "--record", record});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto recorded = display::ParseKeyScript(ReadFile(record));
  ASSERT_TRUE(recorded.ok()) << recorded.failure().message;
  EXPECT_EQ(*recorded, *display::ParseKeyScript(script));
  // One line per Enter.
  EXPECT_EQ(ReadFile(record).substr(0, 12), "F1.5<Enter>\n");
}

TEST_F(CliTest, UsageErrorsHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_part, err_part;
    bool usage = false;  // the usage lines follow the complaint
  } cases[] = {
      {{"--bogus"}, 2, "", "opci\u00f3n desconocida: --bogus", true},
      {{"--keys"}, 2, "", "--keys necesita un valor", true},
      {{"--keys", "a", "--keys-file", "b"}, 2, "", "--keys y --keys-file", true},
      {{"--headless", "--window"}, 2, "", "--headless, --window y --terminal", true},
      // A file that cannot be written is the I/O status, not a usage error.
      {{"--record", "/no/such/folder/record", "--headless"}, 1, "", "/no/such/folder/record"},
      {{"--scale", "17"}, 2, "", "--scale necesita un n\u00famero entero de 1 a 16", true},
      {{"--screenshot", "x.png", "--terminal"}, 2, "", "--screenshot solo vale con --headless"},
      // The picture is PNG, whatever the name says.
      {{"--headless", "--screenshot", "x.jpg"},
       2,
       "",
       "--screenshot x.jpg: la imagen se guarda en PNG; d\u00e9 un nombre acabado en .png"},
      {{"--headless", "--screenshot", "png"}, 2, "", "acabado en .png"},
      {{"--help"}, 0, "--keys-file ARCHIVO", ""},
      {{"--version"}, 0, "osciloscopio ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Finished run = Osciloscopio(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find(c.out_part), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Uso: osciloscopio") != std::string::npos, c.usage);
  }
}

// What --help prints and what follows a usage error, word for word: the front-ends' lines come
// from the table of front-ends, the rest from the options.
TEST_F(CliTest, TheHelpAndTheUsageWordForWord) {
  const std::string usage =
      "Uso: osciloscopio [--headless | --window | --terminal] [--keys GUION | --keys-file "
      "ARCHIVO]\n"
      "                  [--screenshot ARCHIVO.png] [--scale N] [--fullscreen] [--record ARCHIVO]\n"
      "                  [--hide-readouts] [--help] [--version]\n";
  const Finished help = Osciloscopio({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out,
      "Simulador de osciloscopio de un canal.\n\n" + usage +
          "\n"
          "  --headless             sin ventana ni terminal: las teclas salen del guion\n"
          "  --window               en una ventana del escritorio\n"
          "  --terminal             en el terminal\n"
          "  --keys GUION           teclea el guion al empezar (por ejemplo 'F2500<Enter>')\n"
          "  --keys-file ARCHIVO    lo mismo, con el guion tomado de un archivo\n"
          "  --screenshot ARCHIVO   al acabar una sesi\u00f3n --headless, guarda la pantalla en "
          "PNG\n"
          "                         (el nombre acaba en .png; con - la escribe por la salida\n"
          "                         est\u00e1ndar), y cada <Foto> del guion, numerada\n"
          "  --scale N              ventana, o imagen de --headless, de N veces 640 x 480\n"
          "  --fullscreen           ventana a pantalla completa\n"
          "  --record ARCHIVO       guarda las teclas pulsadas como guion\n"
          "  --hide-readouts        deja en blanco las lecturas de frecuencia y amplitud\n"
          "                         en las im\u00e1genes de --screenshot (hojas de ejercicios)\n"
          "  --help                 muestra esta ayuda\n"
          "  --version              muestra la versi\u00f3n\n"
          "\n"
          "Teclas: flechas arriba y abajo (voltios por divisi\u00f3n), izquierda y derecha\n"
          "(tiempo por divisi\u00f3n), F (frecuencia), T (tensi\u00f3n), F1 (ayuda: cualquier "
          "tecla\n"
          "pasa de p\u00e1gina, ReP\u00e1g vuelve, Esc o Q la deja), Esc (salir).\n"
          "En la ventana: Alt+Intro o F11 (pantalla completa), Impr Pant o Ctrl+S (guarda\n"
          "la pantalla en osciloscopio-AAAAMMDD-HHMMSS.png en la carpeta actual).\n"
          "\n"
          "M\u00e1rgenes: frecuencia de 1 a 200000 Hz; tensi\u00f3n de m\u00e1s de 0 hasta 150 Vpp "
          "(un\n"
          "n\u00famero fuera de ellos no cambia nada). Las 12 sensibilidades, por divisi\u00f3n:\n"
          "  20 V  10 V  5 V  2 V  1 V  500 mV  200 mV  100 mV  50 mV  20 mV  10 mV  5 mV\n"
          "Las 18 bases de tiempos, por divisi\u00f3n:\n"
          "  500 ms  200 ms  100 ms  50 ms  20 ms  10 ms  5 ms  2 ms  1 ms  500 \u00b5s\n"
          "  200 \u00b5s  100 \u00b5s  50 \u00b5s  20 \u00b5s  10 \u00b5s  5 \u00b5s  500 ns  200 "
          "ns\n"
          "(tras 5 \u00b5s viene 500 ns: no hay 2 \u00b5s ni 1 \u00b5s por divisi\u00f3n).\n"
          "Al empezar: 200 mV/div, 100 \u00b5s/div, 1 kHz y 1 Vpp.\n"
          "\n"
          "Nombres del guion, en may\u00fasculas o min\u00fasculas: <Esc> <Enter> <BS> <Tab> <Up>\n"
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
          "al acabar, 2 Vpp a 500 mV/div en clase.png.\n");
  EXPECT_EQ(help.err, "");
  const Finished bogus = Osciloscopio({"--headless", "--terminal"});
  EXPECT_EQ(bogus.status, 2);
  EXPECT_EQ(bogus.out, "");
  EXPECT_EQ(bogus.err,
            "osciloscopio: elija solo una de --headless, --window y --terminal\n" + usage);
}

// What --help tells of the ranges and of the script's names comes from the instrument's tables
// and the key table: every sensitivity and time base in its order, every other spelling.
TEST_F(CliTest, TheHelpTellsTheInstrumentsRangesAndEveryOtherSpelling) {
  const Finished help = Osciloscopio({"--help"});
  app::FillRangeTables();
  const auto row = [](auto first, auto last) {
    std::string text;
    for (auto label = first; label != last; ++label) {
      text += "  ";
      for (const char c : *label) {
        if (c != ' ' || text.back() != ' ') {
          display::AppendUtf8(text, display::kCp437ToUnicode[static_cast<std::uint8_t>(c)]);
        }
      }
    }
    return text + "\n";
  };
  const auto& volts = app::VoltLabel;
  const auto& times = app::TimeLabel;
  EXPECT_NE(help.out.find(":\n" + row(volts.begin(), volts.end()) + "Las 18 bases"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find(":\n" + row(times.begin(), times.begin() + 10) +
                          row(times.begin() + 10, times.end()) + "(tras 5"),
            std::string::npos)
      << help.out;
  for (const display::KeyNameAlias& alias : display::kKeyNameAliases) {
    EXPECT_NE(help.out.find("<" + std::string(alias.name) + ">"), std::string::npos) << alias.name;
  }
}

}  // namespace
