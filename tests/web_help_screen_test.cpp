// The help pages as the web page shows them, cell for cell against the help program itself on a
// terminal, as the window shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "frontends/web/help_screen.h"
#include "help/help_pages.h"
#include "system/pty_host.h"

namespace {

// The cells that differ, as "row,column" with both characters and attributes; empty when none.
std::string Difference(const display::TextScreen& got, const display::TextScreen& want) {
  std::string out;
  for (int row = 1; row <= display::TextScreen::kRows; ++row) {
    for (int column = 1; column <= display::TextScreen::kColumns; ++column) {
      const display::TextCell a = got.at(row, column), b = want.at(row, column);
      if (a == b) continue;
      out += std::to_string(row) + "," + std::to_string(column) + ": " +
             std::to_string(a.character) + "/" + std::to_string(a.attribute) + " instead of " +
             std::to_string(b.character) + "/" + std::to_string(b.attribute) + "\n";
      if (out.size() > 400) return out;
    }
  }
  return out;
}

TEST(PutHelpPage, EveryPageIsTheHelpProgramsOnATerminal) {
  const auto pages = help::HelpPages();
  sys::PtyHost terminal;
  ASSERT_TRUE(terminal.Start(OSC_HELP_BINARY).ok());
  display::Screen screen;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE(page);
    // Until the terminal shows the whole page.
    display::TextScreen expected;
    frontends::PutHelpPage(pages, page, expected);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      terminal.Pump(10);
      terminal.CopyTo(screen);
      if (Difference(screen.text, expected).empty()) break;
    }
    EXPECT_EQ(Difference(screen.text, expected), "");
    terminal.SendKey(page % 2 == 0 ? " " : std::string{'\0', 'M'});
  }
}

}  // namespace
