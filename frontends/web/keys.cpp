#include "frontends/web/keys.h"

#include <array>
#include <optional>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace frontends {

using display::AltKey;
using display::CtrlKey;
using display::DecodeUtf8;
using display::FunctionKey;
using display::KeyString;
using display::NamedKey;
using display::UnicodeToCp437;
using display::Utf8Character;

namespace {

struct BrowserNamedKey {
  std::string_view browser;  // KeyboardEvent.key
  NamedKey key;
};

// The named keys of KeyboardEvent.key; F11 is missing on purpose: it is the browser's full screen.
constexpr std::array<BrowserNamedKey, 25> kBrowserKeys{{
    {"ArrowUp", NamedKey::kUp},
    {"ArrowDown", NamedKey::kDown},
    {"ArrowLeft", NamedKey::kLeft},
    {"ArrowRight", NamedKey::kRight},
    {"Home", NamedKey::kHome},
    {"End", NamedKey::kEnd},
    {"PageUp", NamedKey::kPgUp},
    {"PageDown", NamedKey::kPgDn},
    {"Insert", NamedKey::kIns},
    {"Delete", NamedKey::kDel},
    {"Escape", NamedKey::kEsc},
    {"Enter", NamedKey::kEnter},
    {"Backspace", NamedKey::kBackspace},
    {"Tab", NamedKey::kTab},
    {"F1", FunctionKey(1)},
    {"F2", FunctionKey(2)},
    {"F3", FunctionKey(3)},
    {"F4", FunctionKey(4)},
    {"F5", FunctionKey(5)},
    {"F6", FunctionKey(6)},
    {"F7", FunctionKey(7)},
    {"F8", FunctionKey(8)},
    {"F9", FunctionKey(9)},
    {"F10", FunctionKey(10)},
    {"F12", FunctionKey(12)},
}};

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
  if (event.released) {
    PageKey saved;
    saved.save_screen = event.key == "PrintScreen";
    return saved;
  }
  if (event.meta) return {};
  // AltGr types characters; on some systems it reports itself as Ctrl and Alt together.
  const bool ctrl = event.ctrl && !event.alt_graph;
  const bool alt = event.alt && !event.alt_graph;
  for (const BrowserNamedKey& named : kBrowserKeys) {
    if (event.key != named.browser) continue;
    if (ctrl || alt || (named.key == NamedKey::kTab && event.shift)) return {};
    return {std::string(KeyString(named.key)), true};
  }
  if (ctrl != alt) {
    const std::optional<int> letter = Letter(event);
    if (!letter) return {};
    const char name = static_cast<char>('a' + *letter);
    return {ctrl ? CtrlKey(name) : *AltKey(name), false};
  }
  if (ctrl) return {};
  if (const std::optional<std::uint8_t> byte = Character(event.key)) {
    return {std::string(1, static_cast<char>(*byte)), true};
  }
  return {};
}

}  // namespace frontends
