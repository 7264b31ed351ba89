/*
 * Ties each front-end's name to its availability check and its opener in one constant table, and
 * answers lookups from it. A caller picks a row, by name or by having the checks run in table
 * order, and then calls that row's open. Rows are handed out as pointers into the table, so they
 * last the whole run.
 */
#include "frontends/frontends.h"

#include <unistd.h>

#include <algorithm>

#include "frontends/headless/headless.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/loader.h"

namespace frontends {

using display::Done;
using display::Failure;
using display::Frontend;
using display::Result;
using display::Status;

namespace {

using Opened = Result<std::unique_ptr<Frontend>>;

Opened OpenHeadless(const FrontendSettings&) {
  return std::unique_ptr<Frontend>(std::make_unique<HeadlessFrontend>());
}

Status TerminalAvailable() {
  // Redirecting either one, as in a pipe, makes the check fail.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return Done{};
  return Failure{""};
}

Opened OpenTerminal(const FrontendSettings&) {
  auto terminal = std::make_unique<TerminalFrontend>();
  // On failure this returns early, and the unique_ptr destroys the terminal.
  OSC_TRY(terminal->Open());
  return std::unique_ptr<Frontend>(std::move(terminal));
}

// Order is preference: the window comes before the terminal, and headless, with its null check, is
// taken only by name.
constexpr FrontendEntry kFrontends[] = {
    {"headless", "sin ventana ni terminal: las teclas salen del guion", nullptr, OpenHeadless},
    {"window", "en una ventana del escritorio", WindowAvailable, OpenWindow},
    {"terminal", "en el terminal", TerminalAvailable, OpenTerminal},
};

}  // namespace

std::span<const FrontendEntry> Frontends() { return kFrontends; }

const FrontendEntry* FindFrontend(std::string_view name) {
  const auto* found = std::find_if(std::begin(kFrontends), std::end(kFrontends),
                                   [&](const FrontendEntry& entry) { return entry.name == name; });
  return found != std::end(kFrontends) ? found : nullptr;
}

const FrontendEntry* DefaultFrontend(std::vector<std::string>& passed_over) {
  for (const FrontendEntry& entry : kFrontends) {
    if (entry.available == nullptr) continue;
    const Status available = entry.available();
    if (available) return &entry;
    if (!available.failure().message.empty()) passed_over.push_back(available.failure().message);
  }
  return nullptr;
}

}  // namespace frontends
