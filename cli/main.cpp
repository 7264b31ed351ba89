// The command line: options, the choice of front-end, the run and the exit status.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "cli/key_input.h"
#include "cli/options.h"
#include "display/errors.h"
#include "display/image/picture.h"
#include "display/program.h"
#include "display/services.h"
#include "display/text/text_dump.h"
#include "frontends/headless/headless.h"
#include "frontends/recording.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"
#include "system/png_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void Complain(const std::string& text) { std::fprintf(stderr, "osciloscopio: %s\n", text.c_str()); }

// What a front-end is started with.
struct Start {
  const cli::Options& options;
  std::deque<std::string> keys;  // from --keys or --keys-file
};

// Makes a front-end, or returns nothing with `error` set when it cannot run here.
using MakeFrontend = std::unique_ptr<display::Frontend> (*)(Start& start, std::string& error);

std::unique_ptr<display::Frontend> MakeHeadless(Start& start, std::string&) {
  return std::make_unique<display::HeadlessFrontend>(std::move(start.keys));
}

std::unique_ptr<display::Frontend> MakeTerminal(Start& start, std::string& error) {
  auto terminal = std::make_unique<display::TerminalFrontend>(std::move(start.keys));
  error = terminal->Open();
  if (!error.empty()) return nullptr;
  return terminal;
}

std::unique_ptr<display::Frontend> MakeWindow(Start& start, std::string& error) {
  return display::WindowFrontend::Open(
      {start.options.scale, start.options.fullscreen, std::move(start.keys)}, error);
}

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

struct FrontendEntry {
  cli::FrontendChoice choice;
  MakeFrontend make;
  bool (*available)();  // whether the default may take it here; null: only when named
};

constexpr FrontendEntry kFrontends[] = {
    {cli::FrontendChoice::kHeadless, MakeHeadless, nullptr},
    {cli::FrontendChoice::kWindow, MakeWindow, display::WindowAvailable},
    {cli::FrontendChoice::kTerminal, MakeTerminal, TerminalAvailable},
};

// The front-end when none is named: the first that can run here.
cli::FrontendChoice DefaultFrontend() {
  for (const FrontendEntry& entry : kFrontends) {
    if (entry.available != nullptr && entry.available()) return entry.choice;
  }
  return cli::FrontendChoice::kDefault;
}

const FrontendEntry* FindFrontend(cli::FrontendChoice choice) {
  for (const FrontendEntry& entry : kFrontends) {
    if (entry.choice == choice) return &entry;
  }
  return nullptr;
}

// Runs the instrument on the front-end, which is gone (window closed, terminal restored) when
// this returns, so that what follows is written to the user's own terminal.
display::Outcome Run(std::unique_ptr<display::Frontend> frontend, std::FILE* record) {
  std::unique_ptr<cli::RecordingFrontend> recorder;
  display::Frontend* runs = frontend.get();
  if (record != nullptr) {
    recorder = std::make_unique<cli::RecordingFrontend>(*frontend, record);
    runs = recorder.get();
  }
  try {
    return display::RunProgram(*runs, app::RunInstrument);
  } catch (const std::bad_alloc&) {
    return {display::Ending::kFatalError, display::kOutOfMemory};
  }
}

// Reports how the run ended and gives the exit status.
int Finish(const cli::Options& options, const display::Outcome& outcome) {
  const display::Screen& screen = display::services().screen;
  int status = 0;
  if (options.screenshot) {
    const display::Status saved =
        display::WritePng(*options.screenshot, display::RenderScreen(screen));
    if (!saved) {
      Complain(saved.failure().message);
      status = kExitFailure;
    }
  }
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

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<cli::Options> options =
      cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    Complain(error);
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
  display::Result<std::deque<std::string>> keys = cli::LoadKeys(*options);
  if (!keys) {
    Complain(keys.failure().message);
    return kExitUsage;
  }
  const cli::FrontendChoice choice =
      options->frontend == cli::FrontendChoice::kDefault ? DefaultFrontend() : options->frontend;
  if (options->screenshot && choice != cli::FrontendChoice::kHeadless) {
    Complain("--screenshot solo vale con --headless");
    return kExitUsage;
  }
  const FrontendEntry* entry = FindFrontend(choice);
  if (entry == nullptr) {
    Complain("no hay pantalla ni terminal: use --headless");
    return kExitFailure;
  }
  Start start{*options, std::move(*keys)};
  std::unique_ptr<display::Frontend> frontend = entry->make(start, error);
  if (!frontend) {
    Complain(error);
    return kExitFailure;
  }
  std::FILE* record = nullptr;
  if (options->record) {
    record = std::fopen(options->record->c_str(), "we");
    if (record == nullptr) {
      Complain("no se puede escribir " + *options->record + ": " + std::strerror(errno));
      return kExitUsage;
    }
  }
  int status = 0;
  try {
    status = Finish(*options, Run(std::move(frontend), record));
  } catch (const display::FrontendClosed& closed) {
    status = closed.exit_status;
  }
  if (record != nullptr) {
    const bool failed = std::ferror(record) != 0;
    if (std::fclose(record) != 0 || failed) {
      Complain("no se pudo escribir " + *options->record);
      status = kExitFailure;
    }
  }
  return status;
}
