// The help pages as the web page shows them, cell for cell against the help program itself on a
// terminal, as the window shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "display/graphics/font.h"
#include "display/text/utf8.h"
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

// The page's help is the program's in the page's words: the same pages with the same rows, every
// line within 80 columns of code page 437, and nothing said of the window's keys or folder; on a
// touch screen, nothing of the keys it lacks.
TEST(WebHelpPages, TellOfThePageInTheProgramsRows) {
  const auto program = help::HelpPages();
  const struct {
    bool touch;
    std::vector<std::string_view> told, untold;
  } cases[] = {
      {false,
       {"F1    Esta ayuda", "Esc o Q salen", "Impr Pant o el botón «Guardar imagen»", "(o f)"},
       {"En la ventana", "Ctrl+S", "carpeta actual", "F11"}},
      {true,
       {"el botón «Ayuda» pasa de página", "toca el recuadro [Esc]", "«Guardar imagen» guarda",
        "Los recuadros rojos", "toca Intro"},
       {"F1", "Esc o Q", "Impr Pant", "Ctrl+S", "carpeta actual", "retroceso", "(o f)", "(o t)",
        "Las teclas recuadradas", "pulsa Intro"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.touch ? "touch" : "keyboard");
    const auto pages = frontends::WebHelpPages(c.touch);
    ASSERT_EQ(pages.size(), program.size());
    std::string all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p].heading, program[p].heading);
      EXPECT_EQ(pages[p].lines.size(), program[p].lines.size());
      for (std::string_view line : pages[p].lines) {
        SCOPED_TRACE(std::string(line));
        int columns = 0;
        for (std::size_t at = 0; at < line.size(); ++columns) {
          const display::Utf8Character character = display::DecodeUtf8(line, at);
          ASSERT_GT(character.length, 0u);
          EXPECT_TRUE(display::UnicodeToCp437(character.code_point).has_value());
          at += character.length;
        }
        EXPECT_LE(columns, help::kColumns);
        all += std::string(line) + "\n";
      }
    }
    for (std::string_view words : c.told) EXPECT_NE(all.find(words), std::string::npos) << words;
    for (std::string_view words : c.untold) EXPECT_EQ(all.find(words), std::string::npos) << words;
  }
}

}  // namespace

// A screen reader is told a help page's text, not its layout: no blank line, no spaces that line
// it up, the prompt last.
TEST(WebHelpScreen, APageInWordsIsItsLinesTrimmedAndThePrompt) {
  const std::vector<help::Page> pages = {{"  Título ", {"", "  uno  ", "   ", "dos"}},
                                         {"Otra", {}}};
  EXPECT_EQ(frontends::HelpPageInWords(pages, 0),
            "Título\nuno\ndos\nPágina 1 de 2 · Cualquier tecla: página siguiente · Esc o Q: salir");
  EXPECT_EQ(frontends::HelpPageInWords(pages, 1),
            "Otra\nPágina 2 de 2 · Fin de la ayuda · Cualquier tecla: salir");
}
