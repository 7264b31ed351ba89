// The command line: options, the choice of front-end, the run and the exit status.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "cli/key_input.h"
#include "cli/options.h"
#include "display/errors.h"
#include "display/image/picture.h"
#include "display/program.h"
#include "display/result.h"
#include "display/services.h"
#include "display/text/text_dump.h"
#include "frontends/frontends.h"
#include "frontends/recording.h"
#include "frontends/scripted_keys.h"
#include "system/png_file.h"

namespace {

constexpr int kExitFailure = 1;  // the program could not run, or a file could not be written
constexpr int kExitUsage = 2;    // a bad option or key script

void Complain(const std::string& text) { std::fprintf(stderr, "osciloscopio: %s\n", text.c_str()); }

// The keys of --keys or --keys-file, none when neither is given.
// The front-end named, or the first that can run here; null when none can.
const display::FrontendEntry* ChosenFrontend(const cli::Options& options) {
  return options.frontend != nullptr ? options.frontend : display::DefaultFrontend();
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The file of --record, opened before the front-end takes the screen, so that a complaint about
// it is seen.
display::Result<File> OpenRecord(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (file == nullptr)
    return display::Failure{"no se puede escribir " + path + ": " + std::strerror(errno)};
  return File(file);
}

// Whether every key recorded reached the file.
bool CloseRecord(File file) {
  const bool failed = std::ferror(file.get()) != 0;
  return std::fclose(file.release()) == 0 && !failed;
}

// Runs the instrument on the front-end with the script typed first and every key read recorded,
// if asked. The front-end is gone (window closed, terminal restored) when this returns, so that
// what follows is written to the user's own terminal.
display::Outcome Run(std::unique_ptr<display::Frontend> frontend, std::deque<std::string> keys,
                     std::FILE* record) {
  display::ScriptedKeys scripted(*frontend, std::move(keys));
  std::optional<display::RecordingFrontend> recorder;
  display::Frontend* runs = &scripted;
  if (record != nullptr) runs = &recorder.emplace(scripted, record);
  try {
    return display::RunProgram(*runs, app::RunInstrument);
  } catch (const std::bad_alloc&) {
    return {display::Ending::kFatalError, display::kOutOfMemory};
  }
}

// The screen the run ended on, as --screenshot asks; false, with a complaint, when it cannot be
// written.
bool SaveScreenshot(const std::string& path) {
  const display::Status saved =
      display::WritePng(path, display::RenderScreen(display::services().screen));
  if (!saved) Complain(saved.failure().message);
  return saved.ok();
}

// Reports how the run ended and gives the exit status.
int Finish(const cli::Options& options, const display::Outcome& outcome) {
  if (outcome.ending == display::Ending::kClosed) return outcome.exit_status;
  const display::Screen& screen = display::services().screen;
  int status = 0;
  if (options.screenshot && !SaveScreenshot(*options.screenshot)) status = kExitFailure;
  // The closing notice stays on the screen after the program has ended: it goes to the standard
  // output, whatever showed it.
  if (outcome.ending == display::Ending::kEndProgram && screen.mode == display::Mode::kText) {
    const std::string text = display::TextScreenAsUtf8(screen.text, isatty(STDOUT_FILENO) == 1);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
  if (outcome.ending == display::Ending::kFatalError) {
    Complain("error " + std::to_string(outcome.error) + ": " + display::ErrorText(outcome.error));
    status = kExitFailure;
  }
  return status;
}

// Everything after the options: the script, the front-end and the record file, the run and its
// end.
int RunSession(const cli::Options& options) {
  display::Result<std::deque<std::string>> keys = cli::LoadKeys(options);
  if (!keys) {
    Complain(keys.failure().message);
    return kExitUsage;
  }
  const display::FrontendEntry* chosen = ChosenFrontend(options);
  if (options.screenshot && (chosen == nullptr || chosen->name != "headless")) {
    Complain("--screenshot solo vale con --headless");
    return kExitUsage;
  }
  if (chosen == nullptr) {
    Complain("no hay pantalla ni terminal: use --headless");
    return kExitFailure;
  }
  File record;
  if (options.record) {
    display::Result<File> opened = OpenRecord(*options.record);
    if (!opened) {
      Complain(opened.failure().message);
      return kExitFailure;
    }
    record = std::move(*opened);
  }
  display::Result<std::unique_ptr<display::Frontend>> frontend = chosen->open(options.settings);
  if (!frontend) {
    Complain(frontend.failure().message);
    return kExitFailure;
  }
  int status = Finish(options, Run(std::move(*frontend), std::move(*keys), record.get()));
  if (record && !CloseRecord(std::move(record))) {
    Complain("no se pudo escribir " + *options.record);
    status = kExitFailure;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const display::Result<cli::Options> options =
      cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    Complain(options.failure().message);
    std::fputs(cli::UsageText().c_str(), stderr);
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(cli::HelpText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("osciloscopio %s\n", OSC_VERSION);
    return 0;
  }
  return RunSession(*options);
}
