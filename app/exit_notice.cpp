#include "app/exit_notice.h"

#include <string_view>

#include "display/display.h"

namespace app {

namespace {

constexpr std::int16_t kGreen = 2;
constexpr std::int16_t kLightGrey = 7;

// The full block of code page 437: the typewriter's carriage.
constexpr std::string_view kBlock = "\xDB";

struct NoticeLine {
  std::int16_t row;
  std::int16_t colour;
  const char* text;  // code page 437: \xA0 a acute, \x82 e acute, \xA1 i acute, \xA2 o acute,
                     // \xA4 n tilde
};

// Rows 2, 9 and 11 stay empty. The longest line, on row 6, ends in column 74, its block in 75.
constexpr NoticeLine kNotice[] = {
    {1, kGreen, "> Programa Simulador de Osciloscopio"},
    {3, kGreen, "> NOTA MUY IMPORTANTE:"},
    {4, kGreen, "> Este programa es de libre distribuci\xA2n: puede copiarlo y repartirlo"},
    {5, kGreen,
     "> entre sus amigos, alumnos y compa\xA4"
     "eros tantas veces como quiera, pero"},
    {6, kGreen, "> siempre completo, con todos sus ficheros y sin variar ninguno de ellos."},
    {7, kGreen, "> No se permite venderlo ni cobrar por \x82l: quien lo reciba podr\xA0, a su"},
    {8, kGreen, "> vez, copiarlo y repartirlo en las mismas condiciones que usted."},
    {10, kGreen,
     "> Env\xA1"
     "e sus preguntas y sugerencias a esta direcci\xA2n:"},
    {12, kLightGrey, "> Departamento de Ciencias"},
    {13, kGreen, "> Apartado 00"},
    {14, kGreen, "> 00000 Lugar"},
    {15, kGreen, "> Ejemplo"},
    {16, kGreen, "> Ficta"},
};

// One tick of the 18.2 Hz clock per step: the whole notice takes about 30 seconds.
constexpr float kStepDelay = 0.06f;

// The rows used end at 16, so the line end never scrolls.
void EndStep() {
  display::NewLine();
  display::Delay(kStepDelay);
}

}  // namespace

void TypeLine(std::int16_t column, std::int16_t row, const std::string& text, std::int16_t colour) {
  display::SetTextColour(colour);
  display::SetCursor(row, column);
  const int length = static_cast<int>(text.size());
  for (int i = 1; i <= length; ++i) {
    display::SetCursor(row, column + i);
    display::PrintText(std::string_view(text).substr(i - 1, 1));
    display::PrintText(kBlock);
    EndStep();
  }
  display::SetCursor(row, column + length + 1);
  display::PrintText(" ");
  EndStep();
}

void ShowExitNotice() {
  display::SetTextMode();
  for (const NoticeLine& line : kNotice) TypeLine(1, line.row, line.text, line.colour);
  display::EndProgram();
}

}  // namespace app
