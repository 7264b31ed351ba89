#include "frontends/web/keys.h"

#include <array>
#include <deque>
#include <optional>

#include "display/graphics/font.h"
#include "display/input/key_script.h"
#include "display/text/utf8.h"

namespace display {

namespace {

struct NamedKey {
  std::string_view browser;  // KeyboardEvent.key
  std::string_view script;   // the key script's name for it
};

// The named keys of KeyboardEvent.key, by the key script's names, whose table gives their key
// strings; F11 is missing on purpose: it is the browser's full screen.
constexpr std::array<NamedKey, 25> kNamedKeys{{
    {"ArrowUp", "Up"},   {"ArrowDown", "Down"}, {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
    {"Home", "Home"},    {"End", "End"},        {"PageUp", "PgUp"},    {"PageDown", "PgDn"},
    {"Insert", "Ins"},   {"Delete", "Del"},     {"Escape", "Esc"},     {"Enter", "Enter"},
    {"Backspace", "BS"}, {"Tab", "Tab"},        {"F1", "F1"},          {"F2", "F2"},
    {"F3", "F3"},        {"F4", "F4"},          {"F5", "F5"},          {"F6", "F6"},
    {"F7", "F7"},        {"F8", "F8"},          {"F9", "F9"},          {"F10", "F10"},
    {"F12", "F12"},
}};

// The PC scan codes of the letter keys, a to z, which Alt+letter gives after byte 0.
constexpr int kLetterScanCode[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::string ScriptKey(std::string_view name) {
  KeyScriptError error;
  const std::optional<std::deque<std::string>> keys =
      ParseKeyScript("<" + std::string(name) + ">", error);
  return keys && keys->size() == 1 ? keys->front() : std::string();
}

// The letter a key stands for, 0 to 25: from the character it types where that is a Latin
// letter, else from its place on the keyboard (a Cyrillic layout's Ctrl+С is Ctrl+C).
std::optional<int> Letter(const BrowserKey& event) {
  if (event.key.size() == 1) {
    const char c = event.key[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
  }
  if (event.code.size() == 4 && event.code.starts_with("Key") && event.code[3] >= 'A' &&
      event.code[3] <= 'Z') {
    return event.code[3] - 'A';
  }
  return std::nullopt;
}

// The character of a key that types exactly one, as a code page 437 byte.
std::optional<std::uint8_t> Character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const Utf8Character c = DecodeUtf8(key, 0);
  if (c.length != key.size() || c.code_point < 0x20 || c.code_point == 0x7F) return std::nullopt;
  return UnicodeToCp437(c.code_point);
}

}  // namespace

PageKey MapBrowserKey(const BrowserKey& event) {
  if (event.meta) return {};
  // AltGr types characters; on some systems it reports itself as Ctrl and Alt together.
  const bool ctrl = event.ctrl && !event.alt_graph;
  const bool alt = event.alt && !event.alt_graph;
  for (const NamedKey& named : kNamedKeys) {
    if (event.key != named.browser) continue;
    if (ctrl || alt || (named.browser == "Tab" && event.shift)) return {};
    return {ScriptKey(named.script), true};
  }
  if (ctrl != alt) {
    const std::optional<int> letter = Letter(event);
    if (!letter) return {};
    return {ctrl ? std::string(1, static_cast<char>(1 + *letter))
                 : std::string{'\0', static_cast<char>(kLetterScanCode[*letter])},
            false};
  }
  if (ctrl) return {};
  if (const std::optional<std::uint8_t> byte = Character(event.key)) {
    return {std::string(1, static_cast<char>(*byte)), true};
  }
  return {};
}

}  // namespace display
