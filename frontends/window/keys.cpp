#include "frontends/window/keys.h"

#include <optional>
#include <string_view>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace frontends {

using display::AltKey;
using display::CtrlKey;
using display::DecodeUtf8;
using display::KeyString;
using display::NamedKey;
using display::UnicodeToCp437;
using display::Utf8Character;

namespace {

struct ScancodeKey {
  SDL_Scancode scancode;
  NamedKey key;
};

// Keys without a character, the same whatever NumLock, and the keys that type a control
// character. F11 is the window's own.
constexpr ScancodeKey kKeys[] = {
    {SDL_SCANCODE_UP, NamedKey::kUp},
    {SDL_SCANCODE_DOWN, NamedKey::kDown},
    {SDL_SCANCODE_LEFT, NamedKey::kLeft},
    {SDL_SCANCODE_RIGHT, NamedKey::kRight},
    {SDL_SCANCODE_HOME, NamedKey::kHome},
    {SDL_SCANCODE_END, NamedKey::kEnd},
    {SDL_SCANCODE_PAGEUP, NamedKey::kPgUp},
    {SDL_SCANCODE_PAGEDOWN, NamedKey::kPgDn},
    {SDL_SCANCODE_INSERT, NamedKey::kIns},
    {SDL_SCANCODE_DELETE, NamedKey::kDel},
    {SDL_SCANCODE_F1, NamedKey::kF1},
    {SDL_SCANCODE_F2, NamedKey::kF2},
    {SDL_SCANCODE_F3, NamedKey::kF3},
    {SDL_SCANCODE_F4, NamedKey::kF4},
    {SDL_SCANCODE_F5, NamedKey::kF5},
    {SDL_SCANCODE_F6, NamedKey::kF6},
    {SDL_SCANCODE_F7, NamedKey::kF7},
    {SDL_SCANCODE_F8, NamedKey::kF8},
    {SDL_SCANCODE_F9, NamedKey::kF9},
    {SDL_SCANCODE_F10, NamedKey::kF10},
    {SDL_SCANCODE_F12, NamedKey::kF12},
    {SDL_SCANCODE_ESCAPE, NamedKey::kEsc},
    {SDL_SCANCODE_RETURN, NamedKey::kEnter},
    {SDL_SCANCODE_KP_ENTER, NamedKey::kEnter},
    {SDL_SCANCODE_BACKSPACE, NamedKey::kBackspace},
    {SDL_SCANCODE_TAB, NamedKey::kTab},
};

// The keypad with NumLock off: its digits are the cursor keys. With NumLock on they type digits
// through text input.
constexpr ScancodeKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_8, NamedKey::kUp},   {SDL_SCANCODE_KP_2, NamedKey::kDown},
    {SDL_SCANCODE_KP_4, NamedKey::kLeft}, {SDL_SCANCODE_KP_6, NamedKey::kRight},
    {SDL_SCANCODE_KP_7, NamedKey::kHome}, {SDL_SCANCODE_KP_1, NamedKey::kEnd},
    {SDL_SCANCODE_KP_9, NamedKey::kPgUp}, {SDL_SCANCODE_KP_3, NamedKey::kPgDn},
    {SDL_SCANCODE_KP_0, NamedKey::kIns},  {SDL_SCANCODE_KP_PERIOD, NamedKey::kDel},
};

template <std::size_t N>
std::optional<NamedKey> Find(const ScancodeKey (&table)[N], SDL_Scancode scancode) {
  for (const ScancodeKey& entry : table) {
    if (entry.scancode == scancode) return entry.key;
  }
  return std::nullopt;
}

WindowKey KeyOf(std::string key) { return {WindowKey::Action::kKey, {std::move(key)}}; }
WindowKey KeyOf(NamedKey key) { return KeyOf(std::string(KeyString(key))); }

// Ctrl+S, by the letter the layout puts on the key as editors have it, with Shift or not; not
// with the left Alt, with which Ctrl+S is no chord of the editors'.
bool IsCtrlS(const SDL_Keysym& keysym) {
  return keysym.sym == SDLK_s && (keysym.mod & KMOD_CTRL) != 0 && (keysym.mod & KMOD_LALT) == 0;
}

// The window's own keys: F11 or Alt+Enter (either Alt) for full screen, PrintScreen or Ctrl+S
// (which no desktop takes for itself) for a picture; a held key's repeats do nothing.
std::optional<WindowKey> WindowAction(const SDL_KeyboardEvent& press) {
  const SDL_Scancode scancode = press.keysym.scancode;
  const bool alt = (press.keysym.mod & KMOD_ALT) != 0;
  WindowKey::Action action = WindowKey::Action::kNone;
  if (scancode == SDL_SCANCODE_F11 ||
      (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER))) {
    action = WindowKey::Action::kToggleFullscreen;
  } else if (scancode == SDL_SCANCODE_PRINTSCREEN || IsCtrlS(press.keysym)) {
    action = WindowKey::Action::kPrintScreen;
  } else {
    return std::nullopt;
  }
  if (press.repeat != 0) return WindowKey{};
  return WindowKey{action, {}};
}

}  // namespace

WindowKey KeyMapper::Map(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) return MapText(event.text);
  if (event.type == SDL_KEYDOWN) return MapPress(event.key);
  return {};
}

WindowKey KeyMapper::MapText(const SDL_TextInputEvent& input) {
  if (press_taken_) {
    press_taken_ = false;
    return {};
  }
  WindowKey result{WindowKey::Action::kKey, {}};
  const std::string_view text = input.text;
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

WindowKey KeyMapper::MapPress(const SDL_KeyboardEvent& press) {
  // The letter of Ctrl+S may come again as text input for this same press.
  press_taken_ = IsCtrlS(press.keysym);
  if (std::optional<WindowKey> action = WindowAction(press)) return *action;
  const SDL_Keysym& keysym = press.keysym;
  if (const auto key = Find(kKeys, keysym.scancode)) return KeyOf(*key);
  if ((keysym.mod & KMOD_NUM) == 0) {
    if (const auto key = Find(kKeypadKeys, keysym.scancode)) return KeyOf(*key);
  }
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on most layouts, which types characters (@, #, [) through text input.
  const bool alt = (keysym.mod & KMOD_LALT) != 0;
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z && ctrl != alt) {
    // The letter may come again as text input for this same press.
    press_taken_ = true;
    const char letter = static_cast<char>('a' + (keysym.sym - SDLK_a));
    return KeyOf(ctrl ? CtrlKey(letter) : *AltKey(letter));
  }
  return {};
}

}  // namespace frontends
