#pragma once

// The display and input services: the operations the instrument draws, prints, reads keys, waits
// and runs commands with. Nothing here knows where the pixels go or where keys come from.

#include <cstdint>
#include <string>
#include <string_view>

// The key table: what the key strings of ReadKey are, by name.
#include "display/input/keys.h"

namespace display {

// Display modes. Both reset the display state; the graphics surface starts black.
// In display/services.cpp.
void SetGraphicsMode();
void SetTextMode();

// Graphics surface, 640 x 480 pixels of colours 0..15. Colours are reduced to their low four bits.
// Screen pixel coordinates for the viewport; logical coordinates (through the window, if one is
// set) for the drawing calls. A drawing call in text mode is a fatal error 5.
// In display/graphics/primitives.cpp.
void SetViewport(int x1, int y1, int x2, int y2, int border);
void SetWindow(float x1, float y1, float x2, float y2);
void DrawBox(float x1, float y1, float x2, float y2, int colour);
void FillBox(float x1, float y1, float x2, float y2, int colour);
void LineTo(float x, float y, int colour);
void SetPoint(float x, float y, int colour);
std::int16_t ReadPoint(float x, float y);
void PaintRegion(float x, float y, int paint, int border);

// Turtle command strings, drawn from the pen (the last point referenced) in the pen colour.
// In display/graphics/turtle.cpp.
void DrawTurtle(std::string_view commands);

// Text on either display: 80 x 30 cells of 8 x 16 pixels in graphics mode, 80 x 25 in text mode.
// Strings are code page 437 bytes; every byte prints its glyph. In display/text/text.cpp,
// PrintFormatted in display/text/number_format.cpp.
void SetCursor(int row, int column);
void SetTextColour(int colour);
void PrintText(std::string_view text);
void NewLine();
void PrintFormatted(std::string_view picture, float value);

// Keys: empty when none is waiting, else a key string: one byte for a character, byte 0 and the
// scan code for an extended key (the named ones in kNamedKeys). Returns at once.
// In display/input/keyboard.cpp.
std::string ReadKey();

// Prints the prompt, edits a line of at most 255 bytes until Enter and returns its numeric value.
// In display/text/number_entry.cpp.
float InputNumber(std::string_view prompt);

// Waits for the tick clock of 18.20648193359375 ticks a second; 0 to 86400 seconds.
// In display/tick_clock.cpp.
void Delay(float seconds);

// Runs a command line through the command interpreter and waits for it to end.
// In display/command.cpp.
void RunCommand(std::string_view command);

// The screen for the front-ends that show it otherwise than pixel for pixel; no call changes a
// pixel, and a new display mode forgets what each said. DescribeScreen says in words (code page
// 437) what the program shows, for a screen reader or a status line. AddKeyBox makes the graphics
// screen's box with top-left pixel (x, y), width x height pixels, stand for the key string `key`:
// a tap or a click inside it types that key. SetTraceColour names the colour of the graphics
// screen's trace (its low four bits), which stays in front of the lines it crosses where the
// picture is shown shrunk. In display/services.cpp.
void DescribeScreen(std::string_view words);
void AddKeyBox(int x, int y, int width, int height, std::string_view key);
void SetTraceColour(int colour);

// Ends the program, leaving the text screen as it stands. In display/program.cpp, beside the
// runner that its end unwinds to.
[[noreturn]] void EndProgram();

// String operations on byte strings. Substring counts from 1. In display/text/strings.cpp.
std::string Substring(std::string_view text, int start, int count);
std::string CharacterFromCode(int code);
// The field that PrintFormatted prints for the value, as a string. In
// display/text/number_format.cpp.
std::string FormattedText(std::string_view picture, float value);

}  // namespace display
