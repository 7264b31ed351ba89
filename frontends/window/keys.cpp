#include "frontends/window/keys.h"

#include <optional>
#include <string_view>

#include "display/graphics/font.h"
#include "display/text/utf8.h"

namespace display {
namespace {

std::string Extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

struct ScanCode {
  SDL_Scancode scancode;
  int pc;  // the PC scan code that follows byte 0
};

// Keys without a character, the same whatever NumLock.
constexpr ScanCode kSpecialKeys[] = {
    {SDL_SCANCODE_UP, 72},     {SDL_SCANCODE_DOWN, 80},     {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_RIGHT, 77},  {SDL_SCANCODE_HOME, 71},     {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_PAGEUP, 73}, {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83}, {SDL_SCANCODE_F1, 59},       {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},     {SDL_SCANCODE_F4, 62},       {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},     {SDL_SCANCODE_F7, 65},       {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},     {SDL_SCANCODE_F10, 68},      {SDL_SCANCODE_F11, 133},
    {SDL_SCANCODE_F12, 134},
};

// The keypad with NumLock off: its digits are the cursor keys. With NumLock on they type digits
// through text input.
constexpr ScanCode kKeypadKeys[] = {
    {SDL_SCANCODE_KP_8, 72},      {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_6, 77},      {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_9, 73},      {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
};

template <std::size_t N>
std::optional<int> Find(const ScanCode (&table)[N], SDL_Scancode scancode) {
  for (const ScanCode& entry : table) {
    if (entry.scancode == scancode) return entry.pc;
  }
  return std::nullopt;
}

// Keys that type a control character.
std::optional<char> ControlCharacter(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    default:
      return std::nullopt;
  }
}

// The PC scan codes of the letter keys, a to z, which Alt+letter gives after byte 0.
constexpr int kLetterScanCode[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

WindowKey Key(std::string key) { return {WindowKey::Action::kKey, {std::move(key)}}; }

}  // namespace

WindowKey KeyMapper::Map(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) {
    if (press_taken_) {
      press_taken_ = false;
      return {};
    }
    WindowKey result{WindowKey::Action::kKey, {}};
    const std::string_view text = event.text.text;
    for (std::size_t at = 0; at < text.size();) {
      const Utf8Character c = DecodeUtf8(text, at);
      if (c.length == 0) break;  // not UTF-8: nothing more can be read from it
      at += c.length;
      // A character that code page 437 cannot show cannot be typed.
      if (const auto byte = UnicodeToCp437(c.code_point)) {
        result.keys.emplace_back(1, static_cast<char>(*byte));
      }
    }
    if (result.keys.empty()) return {};
    return result;
  }
  if (event.type != SDL_KEYDOWN) return {};

  press_taken_ = false;
  const SDL_Keysym& keysym = event.key.keysym;
  const SDL_Scancode scancode = keysym.scancode;
  const bool repeat = event.key.repeat != 0;
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on most layouts, which types characters (@, #, [) through text input.
  const bool alt = (keysym.mod & KMOD_LALT) != 0;

  if (scancode == SDL_SCANCODE_F11 ||
      ((keysym.mod & KMOD_ALT) != 0 &&
       (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER))) {
    if (repeat) return {};
    return {WindowKey::Action::kToggleFullscreen, {}};
  }
  if (scancode == SDL_SCANCODE_PRINTSCREEN) {
    if (repeat) return {};
    return {WindowKey::Action::kPrintScreen, {}};
  }
  if (const auto code = Find(kSpecialKeys, scancode)) return Key(Extended(*code));
  if ((keysym.mod & KMOD_NUM) == 0) {
    if (const auto code = Find(kKeypadKeys, scancode)) return Key(Extended(*code));
  }
  if (const auto character = ControlCharacter(scancode)) return Key(std::string(1, *character));
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z && ctrl != alt) {
    // The letter may come again as text input for this same press.
    press_taken_ = true;
    const int letter = keysym.sym - SDLK_a;
    return Key(ctrl ? std::string(1, static_cast<char>(1 + letter))
                    : Extended(kLetterScanCode[letter]));
  }
  return {};
}

}  // namespace display
