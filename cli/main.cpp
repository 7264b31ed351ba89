// The command line: options, the choice of front-end, the run and the exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "cli/options.h"
#include "display/errors.h"
#include "display/frontends/headless.h"
#include "display/png_file.h"
#include "display/program.h"
#include "display/render.h"
#include "display/services.h"

namespace {

constexpr int kExitUsage = 2;

void Complain(const std::string& text) { std::fprintf(stderr, "osciloscopio: %s\n", text.c_str()); }

int Finish(const display::Outcome& outcome) {
  if (outcome.ending == display::Ending::kFatalError) {
    Complain("error " + std::to_string(outcome.error) + ": " + display::ErrorText(outcome.error));
    return 1;
  }
  return 0;
}

int RunHeadless(const cli::Options& options) {
  display::HeadlessFrontend frontend;
  const display::Outcome outcome = display::RunProgram(frontend, app::RunInstrument);
  if (options.screenshot) {
    const std::string failure =
        display::WritePng(*options.screenshot, display::RenderScreen(display::services().screen));
    if (!failure.empty()) {
      Complain(failure);
      return 1;
    }
  }
  return Finish(outcome);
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
  if (options->screenshot && options->frontend != cli::FrontendChoice::kHeadless) {
    Complain("--screenshot solo vale con --headless");
    return kExitUsage;
  }
  if (options->frontend == cli::FrontendChoice::kHeadless) return RunHeadless(*options);
  Complain("no hay pantalla disponible: use --headless");
  return 1;
}
