// The command line: options, the choice of front-end, the run and the exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "cli/key_input.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "display/errors.h"
#include "display/program.h"
#include "display/result.h"
#include "display/services.h"
#include "display/text/text_dump.h"
#include "frontends/frontends.h"
#include "frontends/recording.h"
#include "frontends/scripted_keys.h"
#include "system/files.h"
#include "system/png_file.h"

namespace {

constexpr int kExitFailure = 1;  // the program could not run, or a file could not be written
constexpr int kExitUsage = 2;    // a bad option or key script

void Complain(const std::string& text) { std::fprintf(stderr, "osciloscopio: %s\n", text.c_str()); }

// The front-end named, or the first that can run here; null when none can. Why one the default
// choice passed over could not be taken is added to `passed_over`.
const frontends::FrontendEntry* ChosenFrontend(const cli::Options& options,
                                               std::vector<std::string>& passed_over) {
  return options.frontend != nullptr ? options.frontend : frontends::DefaultFrontend(passed_over);
}

// Whether --screenshot writes to the standard output: `-`, or another name of the pipe or device
// the standard output is (/dev/stdout), so that nothing else goes there.
bool ScreenshotToStandardOutput(const cli::Options& options) {
  if (!options.screenshot) return false;
  if (cli::NamesStandardStream(options, &cli::Options::screenshot)) return true;
  struct stat named {
  }, output{};
  return !cli::StandardOutputClosed() && stat(options.screenshot->c_str(), &named) == 0 &&
         fstat(STDOUT_FILENO, &output) == 0 && !S_ISREG(named.st_mode) &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

bool RecordToStandardOutput(const cli::Options& options) {
  return cli::NamesStandardStream(options, &cli::Options::record);
}

// Whether `what` can go to the standard output; tells why not when it cannot.
bool StandardOutputOpen(std::string_view what) {
  if (!cli::StandardOutputClosed()) return true;
  Complain("no se puede escribir " + std::string(what) +
           " en la salida est\u00e1ndar: est\u00e1 cerrada");
  return false;
}

// The scale of the pictures of --screenshot and of the script's <Foto> marks.
int PictureScale(const cli::Options& options) {
  return options.settings.scale > 0 ? options.settings.scale : 1;
}

// The files the session writes, opened before the front-end takes the screen; the pictures of
// <Foto>, in the folder of --screenshot, as the script reaches them.
struct Outputs {
  std::optional<sys::OutputFile> screenshot;
  std::optional<cli::Record> record;
  std::optional<cli::ScriptPictures> pictures;
};

// Opens every output file, telling of each one that cannot be written; false if any. The names of
// the script's `pictures` pictures are checked, to be written as the script reaches them.
bool OpenOutputs(const cli::Options& options, std::uint64_t pictures, Outputs& outputs) {
  bool opened = true;
  if (options.screenshot) {
    if (cli::NamesStandardStream(options, &cli::Options::screenshot)) {
      outputs.screenshot.emplace(sys::OutputFile::StandardOutput("la imagen"));
      if (!StandardOutputOpen("la imagen")) opened = false;
    } else if (display::Result<sys::OutputFile> file =
                   sys::OutputFile::Create(*options.screenshot, "la imagen")) {
      outputs.screenshot.emplace(std::move(*file));
    } else {
      Complain(file.failure().message);
      opened = false;
    }
  }
  if (options.screenshot && !cli::PictureRuleOf(options).refused) {
    outputs.pictures.emplace(*options.screenshot, PictureScale(options), options.hide_readouts);
    // The folder is the final picture's, checked as that one was opened; the longest name is the
    // last one's.
    const std::string last = cli::PictureName(*options.screenshot, static_cast<int>(pictures));
    if (const display::Status fits = sys::CheckNewName(last, "la imagen"); pictures > 0 && !fits) {
      Complain(fits.failure().message);
      opened = false;
    }
  }
  if (RecordToStandardOutput(options)) {
    outputs.record.emplace(sys::OutputFile::StandardOutput("el guion"));
    if (!StandardOutputOpen("el guion")) opened = false;
  } else if (options.record) {
    if (display::Result<sys::OutputFile> file =
            sys::OutputFile::Create(*options.record, "el guion")) {
      outputs.record.emplace(std::move(*file));
    } else {
      Complain(file.failure().message);
      opened = false;
    }
  }
  return opened;
}

// How a session went: how the program ended, and why its script stopped before its end if it
// did (the script's file changed while it ran), which stopped the program there.
struct Ran {
  display::Outcome outcome;
  std::optional<display::Failure> script_fault;
  std::optional<display::Failure> frontend_fault;  // what failed that the session went on after
};

// Runs the instrument on the front-end with the script typed first, its <Foto> marks saved and
// every key read recorded, if asked. The front-end is gone (window closed, terminal restored)
// when this returns, so that what follows is written to the user's own terminal.
Ran Run(std::unique_ptr<display::Frontend> frontend, std::unique_ptr<display::KeySequence> keys,
        Outputs& outputs) {
  cli::Record* record = outputs.record ? &*outputs.record : nullptr;
  frontends::ScriptedKeys::TakePicture take_picture;
  if (outputs.pictures) {
    take_picture = [&pictures = *outputs.pictures](const display::Screen& screen) {
      pictures.Take(screen);
    };
  }
  frontends::ScriptedKeys scripted(*frontend, std::move(keys), std::move(take_picture));
  std::optional<frontends::RecordingFrontend> recorder;
  display::Frontend* runs = &scripted;
  if (record != nullptr) {
    runs = &recorder.emplace(scripted, [record](std::string_view form) { record->Append(form); });
  }
  Ran ran{};
  try {
    ran.outcome = display::RunProgram(*runs, app::RunInstrument);
  } catch (const std::bad_alloc&) {
    ran.outcome = {display::Ending::kFatalError, display::kOutOfMemory};
  }
  ran.script_fault = scripted.fault();
  ran.frontend_fault = frontend->Fault();
  return ran;
}

// The screen the run ended on, as --screenshot asks, --scale times its size.
display::Status SaveScreenshot(sys::OutputFile& file, const cli::Options& options) {
  OSC_TRY(sys::WritePng(file,
                        cli::PictureToWrite(display::services().screen, options.hide_readouts),
                        PictureScale(options)));
  OSC_TRY(file.Commit());
  return file.Close();
}

// Tells of each <Foto> picture that could not be written; false if any.
bool PicturesWritten(const Outputs& outputs) {
  if (!outputs.pictures) return true;
  for (const display::Failure& failure : outputs.pictures->failures()) Complain(failure.message);
  return outputs.pictures->failures().empty();
}

// The closing notice stays on the screen after the program has ended: it goes to the standard
// output, whatever showed it, unless the standard output has the picture, which shows it, or
// the recording. False when it cannot be written, which it tells.
bool WriteClosingNotice(const cli::Options& options, const display::Outcome& outcome) {
  const display::Screen& screen = display::services().screen;
  if (outcome.ending != display::Ending::kEndProgram || screen.mode != display::Mode::kText ||
      ScreenshotToStandardOutput(options) || RecordToStandardOutput(options)) {
    return true;
  }
  const bool colours = isatty(STDOUT_FILENO) == 1;
  const std::string text = display::TextScreenAsUtf8(
      screen.text, colours, colours ? cli::StandardOutputColumns() : display::TextScreen::kColumns);
  const display::Status written = cli::WriteStandardOutput(text, "la nota de despedida");
  if (!written) Complain(written.failure().message);
  return written.ok();
}

// Reports how the run ended and gives the exit status.
int Finish(const cli::Options& options, const Ran& ran, Outputs& outputs) {
  const display::Outcome& outcome = ran.outcome;
  // A script stopped half-way leaves the pictures of its <Foto> marks that were taken, but its
  // screenshot and closing notice are not those of the script asked for.
  if (ran.script_fault) {
    PicturesWritten(outputs);
    Complain(ran.script_fault->message);
    return kExitUsage;
  }
  if (outcome.ending == display::Ending::kClosed) return outcome.exit_status;
  int status = PicturesWritten(outputs) ? 0 : kExitFailure;
  if (outputs.screenshot) {
    const display::Status saved = SaveScreenshot(*outputs.screenshot, options);
    if (!saved) {
      Complain(saved.failure().message);
      status = kExitFailure;
    }
  }
  if (!WriteClosingNotice(options, outcome)) status = kExitFailure;
  if (ran.frontend_fault) {
    Complain(ran.frontend_fault->message);
    status = kExitFailure;
  }
  if (outcome.ending == display::Ending::kFatalError) {
    Complain("error " + std::to_string(outcome.error) + ": " + display::ErrorText(outcome.error));
    status = kExitFailure;
  }
  return status;
}

// The checks of the command line made before the keys are read: whether the options go together
// with the front-end `chosen` (none when none can be opened), the standard output and one another.
// Complains of the first that fails.
bool OptionsFit(const cli::Options& options, const frontends::FrontendEntry* chosen) {
  if (const display::Status fits = cli::CheckOnlyWith(options, chosen); !fits) {
    Complain(fits.failure().message);
    return false;
  }
  if (ScreenshotToStandardOutput(options) && !cli::StandardOutputClosed() &&
      isatty(STDOUT_FILENO)) {
    Complain("--screenshot " + *options.screenshot +
             " no escribe la imagen en un terminal: redirija la salida est\u00e1ndar a un "
             "archivo o a otro programa");
    return false;
  }
  if (RecordToStandardOutput(options) && ScreenshotToStandardOutput(options)) {
    Complain("--record - y --screenshot " + *options.screenshot +
             " no pueden escribir los dos en la salida est\u00e1ndar: elija otro archivo");
    return false;
  }
  if (RecordToStandardOutput(options) && chosen != nullptr && chosen->name == "terminal") {
    Complain(
        "--record - no escribe el guion en el terminal en que corre el programa: redirija la "
        "salida est\u00e1ndar a un archivo o a otro programa, o d\u00e9 el nombre de un archivo");
    return false;
  }
  if (const display::Status distinct = cli::CheckDistinctFiles(options); !distinct) {
    Complain(distinct.failure().message);
    return false;
  }
  if (const display::Status named = cli::CheckScreenshotName(options); !named) {
    Complain(named.failure().message);
    return false;
  }
  if (const display::Status direct = cli::CheckOutputLinks(options); !direct) {
    Complain(direct.failure().message);
    return false;
  }
  return true;
}

// Everything after the options: every check of the command line and every output file first,
// then the front-end, the run and its end.
int RunSession(const cli::Options& options) {
  std::vector<std::string> passed_over;
  const frontends::FrontendEntry* chosen = ChosenFrontend(options, passed_over);
  if (!OptionsFit(options, chosen)) return kExitUsage;
  std::uint64_t pictures = 0;
  display::Result<std::unique_ptr<display::KeySequence>> keys =
      cli::LoadKeys(options, cli::PictureRuleOf(options), &pictures);
  if (!keys) {
    Complain(keys.failure().message);
    return kExitUsage;
  }
  if (const display::Status named = cli::CheckPictureNames(options, pictures); !named) {
    Complain(named.failure().message);
    return kExitUsage;
  }
  // Before the one taken instead, or the word that there is none.
  for (const std::string& why : passed_over) Complain(why);
  if (chosen == nullptr) {
    Complain("no hay pantalla ni terminal: use --headless");
    return kExitFailure;
  }
  Outputs outputs;
  if (!OpenOutputs(options, pictures, outputs)) return kExitFailure;
  display::Result<std::unique_ptr<display::Frontend>> frontend = chosen->open(options.settings);
  if (!frontend) {
    Complain(frontend.failure().message);
    return kExitFailure;
  }
  const Ran ran = Run(std::move(*frontend), std::move(*keys), outputs);
  int status = Finish(options, ran, outputs);
  if (outputs.record) {
    if (const display::Status recorded = outputs.record->Finish(); !recorded) {
      Complain(recorded.failure().message);
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace

// The only exception clang-tidy finds here is std::get's std::bad_variant_access, which a Result
// throws when it is read as what it does not hold; every Result is checked before it is read.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  // The system's words for a failure in the user's language; the instrument's numbers stay as
  // they are, whatever the locale says of numbers.
  std::setlocale(LC_MESSAGES, "");
  cli::KeepStandardDescriptors();
  const display::Result<cli::Options> options =
      cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    Complain(options.failure().message);
    std::fputs(cli::UsageText().c_str(), stderr);
    return kExitUsage;
  }
  const auto print = [](const std::string& text, std::string_view what) {
    const display::Status written = cli::WriteStandardOutput(text, what);
    if (!written) Complain(written.failure().message);
    return written ? 0 : kExitFailure;
  };
  if (options->help) return print(cli::HelpText(), "la ayuda");
  if (options->version)
    return print(std::string("osciloscopio ") + OSC_VERSION + "\n", "la versi\u00f3n");
  return RunSession(*options);
}
