/*
 * Turns the help's pages into what a web page shows, as coloured cells of a text screen and as
 * plain words. WebHelpPages supplies the pages, with some of the help program's lines swapped for
 * others by exact match, one set for a keyboard and one for touch. PutHelpPage and HelpPageInWords
 * take such a span and an index, and keep nothing between calls, so the caller holds the current
 * page. Both expect an index below the number of pages and do not check it.
 */
#include "frontends/web/help_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include "display/graphics/font.h"
#include "display/text/utf8.h"
#include "help/pager.h"

namespace frontends {

using display::DecodeUtf8;
using display::TextScreen;
using display::UnicodeToCp437;
using display::Utf8Character;

namespace {

constexpr std::uint8_t kPlain = 0x07;     // light grey on black
constexpr std::uint8_t kBold = 0x0F;      // bold brightens the foreground
constexpr std::uint8_t kReversed = 0x70;  // black on light grey

// Writes UTF-8 text from column 1 of a row, as far as the row reaches.
void PutRow(TextScreen& text, int row, std::string_view line, std::uint8_t attribute) {
  int column = 1;
  for (std::size_t at = 0; at < line.size() && column <= TextScreen::kColumns; ++column) {
    const Utf8Character c = DecodeUtf8(line, at);
    // The column advances by characters and this offset by bytes: "ó" takes two bytes and one
    // cell. A byte that does not decode counts as one, shown as '?', so the loop always moves on.
    at += c.length == 0 ? 1 : c.length;
    const std::uint8_t byte = c.length == 0 ? '?' : UnicodeToCp437(c.code_point).value_or('?');
    text.at(row, column) = {byte, attribute};
  }
}

// The help program's lines that the page tells in words of its own, each as on the page with a
// keyboard (empty: as the program's) and on a touch screen. In the page Ctrl+S is the browser's,
// and a picture is downloaded, not written to the current folder.
struct WebLine {
  std::string_view program, keyboard, touch;
};
// The first text of an entry has to equal the help program's line byte for byte, leading blanks
// included. A line reworded there matches nothing here and stays as the program tells it.
constexpr WebLine kWebLines[] = {
    {"senoidal cuya frecuencia y tensión eliges tú. Las teclas recuadradas en rojo", "",
     "senoidal cuya frecuencia y tensión eliges tú. Los recuadros rojos del panel,"},
    {"en el panel mueven los mandos del osciloscopio y cambian la señal:", "",
     "al tocarlos, mueven los mandos del osciloscopio y cambian la señal:"},
    {"  F1    Esta ayuda: cualquier tecla pasa de página, RePág vuelve, Esc o Q salen.", "",
     "  Ayuda Esta ayuda: el botón «Ayuda» pasa de página, y tras la última sale."},
    {"  Esc   Termina el programa.", "",
     "  Esc   Termina el programa: toca el recuadro [Esc], arriba a la derecha."},
    {"En la ventana, además: Alt+Intro o F11, pantalla completa; Impr Pant o Ctrl+S",
     "En la página, además: Impr Pant o el botón «Guardar imagen» guardan la",
     "En la página, además: el botón «Guardar imagen» guarda la pantalla en un PNG"},
    {"guardan la pantalla en un PNG de la carpeta actual; el título dice su nombre.",
     "pantalla en un PNG que descarga el navegador; «Pantalla completa» la amplía.",
     "que descarga el navegador; «Pantalla completa» la amplía."},
    {"Pulsa F (o f): en la pantalla aparece «Frecuencia: ». Escribe la frecuencia", "",
     "Toca F: en la pantalla aparece «Frecuencia: ». Escribe la frecuencia con las"},
    {"en hercios y pulsa Intro; la tecla de retroceso borra lo último escrito.", "",
     "teclas de números de la página, en hercios, y toca Intro; ← borra lo último."},
    {"Pulsa T (o t): aparece «Tensión: ». Escribe la tensión en voltios pico a pico", "",
     "Toca T: aparece «Tensión: ». Escribe la tensión en voltios pico a pico"},
    {"y pulsa Intro. Vale cualquier número mayor que 0 y hasta 150 Vpp: 1, 150 o", "",
     "y toca Intro. Vale cualquier número mayor que 0 y hasta 150 Vpp: 1, 150 o"},
};

std::vector<help::Page> TellOfThePage(bool touch) {
  std::vector<help::Page> pages(help::HelpPages().begin(), help::HelpPages().end());
  for (help::Page& page : pages) {
    for (std::string_view& line : page.lines) {
      for (const WebLine& web : kWebLines) {
        if (line != web.program) continue;
        if (touch) {
          // Taken without a test for empty, unlike the keyboard text: an entry with no touch text
          // would blank the line.
          line = web.touch;
        } else if (!web.keyboard.empty()) {
          line = web.keyboard;
        }
        // The line now holds its new text, which must not be compared with the entries that
        // follow.
        break;
      }
    }
  }
  return pages;
}

}  // namespace

std::span<const help::Page> WebHelpPages(bool touch) {
  // Both sets are built on the first call, whichever is asked for, and live until the program
  // ends, so the returned spans stay valid.
  static const std::vector<help::Page> kKeyboard = TellOfThePage(false);
  static const std::vector<help::Page> kTouch = TellOfThePage(true);
  return touch ? kTouch : kKeyboard;
}

void PutHelpPage(std::span<const help::Page> pages, std::size_t index, TextScreen& text) {
  text.Fill({' ', kPlain});
  const help::Page& page = pages[index];
  PutRow(text, 1, page.heading, kBold);
  std::string rule;
  for (int i = 0; i < TextScreen::kColumns; ++i) rule += "\u2500";
  PutRow(text, 2, rule, kPlain);
  int row = 3;
  for (std::string_view line : page.lines) {
    // Rows count from the top of the screen, heading and rule included, so at most kPageRows - 2
    // lines are drawn and the rest are dropped.
    if (row > help::kPageRows) break;
    PutRow(text, row++, line, kPlain);
  }
  // PutRow colours just the cells its text reaches, so the whole row is reversed first.
  for (int column = 1; column <= TextScreen::kColumns; ++column) {
    text.at(TextScreen::kRows, column) = {' ', kReversed};
  }
  PutRow(text, TextScreen::kRows, help::Prompt(index, pages.size()), kReversed);
}

std::string HelpPageInWords(std::span<const help::Page> pages, std::size_t index) {
  const help::Page& page = pages[index];
  std::string words;
  const auto add = [&words](std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    line.remove_prefix(first);
    // Both numbers refer to the line already cut at the front: "  F1  " has become "F1  ", size 4,
    // last character at 1, so 2 blanks go.
    line.remove_suffix(line.size() - 1 - line.find_last_not_of(' '));
    if (!words.empty()) words += '\n';
    words += line;
  };
  add(page.heading);
  for (const std::string_view line : page.lines) add(line);
  add(help::Prompt(index, pages.size()));
  return words;
}

}  // namespace frontends
