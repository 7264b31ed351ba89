#include "display/input/key_script.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "display/graphics/font.h"
#include "display/text/utf8.h"

namespace display {

namespace {

struct NamedKey {
  std::string_view name;  // as the script writes it; matched without regard to case
  std::string_view key;   // the key string
};

// Extended keys are byte 0 and the PC scan code.
using namespace std::string_view_literals;
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"Esc", "\x1b"sv},    {"Enter", "\r"sv},    {"BS", "\b"sv},       {"Tab", "\t"sv},
    {"Up", "\0\x48"sv},   {"Down", "\0\x50"sv}, {"Left", "\0\x4b"sv}, {"Right", "\0\x4d"sv},
    {"Home", "\0\x47"sv}, {"End", "\0\x4f"sv},  {"PgUp", "\0\x49"sv}, {"PgDn", "\0\x51"sv},
    {"Ins", "\0\x52"sv},  {"Del", "\0\x53"sv},  {"F1", "\0\x3b"sv},   {"F2", "\0\x3c"sv},
    {"F3", "\0\x3d"sv},   {"F4", "\0\x3e"sv},   {"F5", "\0\x3f"sv},   {"F6", "\0\x40"sv},
    {"F7", "\0\x41"sv},   {"F8", "\0\x42"sv},   {"F9", "\0\x43"sv},   {"F10", "\0\x44"sv},
    {"F11", "\0\x85"sv},  {"F12", "\0\x86"sv},  {"lt", "<"sv},
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string Hex(char32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// The named key a control character stands for, to point the script's author at it.
std::string_view NameForControl(char32_t c) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.key.size() == 1 && static_cast<unsigned char>(named.key[0]) == c) return named.name;
  }
  return {};
}

std::string CharacterMessage(char32_t c) {
  if (c < 0x20 || c == 0x7F) {
    std::string message = "el car\u00e1cter de control U+" + Hex(c, 4) + " no se puede teclear";
    const std::string_view name = NameForControl(c);
    if (!name.empty()) message += ": escriba <" + std::string(name) + ">";
    return message;
  }
  std::string shown;
  AppendUtf8(shown, c);
  return "el car\u00e1cter \u00ab" + shown + "\u00bb (U+" + Hex(c, 4) +
         ") no existe en la p\u00e1gina de c\u00f3digos 437";
}

// The names a script may use, F2 to F11 left to the reader.
std::string KnownNames() {
  std::string names;
  for (const NamedKey& named : kNamedKeys) {
    const bool function_key = named.name.size() > 1 && named.name[0] == 'F';
    if (function_key && named.name != "F1" && named.name != "F12") continue;
    if (!names.empty()) names += named.name == "F12" ? "\u2026" : named.name == "lt" ? " y " : " ";
    names += "<" + std::string(named.name) + ">";
  }
  return names;
}

}  // namespace

std::optional<std::deque<std::string>> ParseKeyScript(std::string_view script,
                                                      KeyScriptError& error) {
  std::deque<std::string> keys;
  std::size_t at = 0;
  while (at < script.size()) {
    const char c = script[at];
    // Line ends only lay a script out over several lines; Enter is written <Enter>.
    if (c == '\n' || c == '\r') {
      ++at;
      continue;
    }
    if (c == '<') {
      std::size_t end = at + 1;
      while (end < script.size() && IsNameCharacter(script[end])) ++end;
      if (end == script.size() || script[end] != '>') {
        error = {at,
                 "\u00ab<\u00bb sin nombre de tecla cerrado por \u00ab>\u00bb; para teclear "
                 "\u00ab<\u00bb escriba <lt>"};
        return std::nullopt;
      }
      const std::string_view name = script.substr(at + 1, end - at - 1);
      const NamedKey* found = nullptr;
      for (const NamedKey& named : kNamedKeys) {
        if (SameName(name, named.name)) found = &named;
      }
      if (found == nullptr) {
        error = {at, "nombre de tecla desconocido: <" + std::string(name) + ">; se conocen " +
                         KnownNames()};
        return std::nullopt;
      }
      keys.emplace_back(found->key);
      at = end + 1;
      continue;
    }
    const Utf8Character decoded = DecodeUtf8(script, at);
    if (decoded.length == 0) {
      error = {at, "UTF-8 no v\u00e1lido: byte 0x" + Hex(static_cast<std::uint8_t>(c), 2)};
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp437(decoded.code_point);
    if (!byte) {
      error = {at, CharacterMessage(decoded.code_point)};
      return std::nullopt;
    }
    keys.emplace_back(1, static_cast<char>(*byte));
    at += decoded.length;
  }
  return keys;
}

std::string KeyScriptForm(std::string_view key) {
  for (const NamedKey& named : kNamedKeys) {
    if (key == named.key) return "<" + std::string(named.name) + ">";
  }
  if (key.size() != 1) return "";
  std::string form;
  AppendUtf8(form, kCp437ToUnicode[static_cast<std::uint8_t>(key[0])]);
  return form;
}

}  // namespace display
