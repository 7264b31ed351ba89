#include "display/input/key_script.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace display {

namespace {

// '<' opens a key name, so the script writes the character itself as <lt>.
constexpr std::string_view kLessThanName = "lt";
constexpr std::string_view kLessThan = "<";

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
  for (const NamedKeyEntry& named : kNamedKeys) {
    const std::string_view key = named.string();
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) == c) return named.script_name;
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
  for (const NamedKeyEntry& named : kNamedKeys) {
    if (named.script_name.empty()) continue;
    if (named.key > NamedKey::kF1 && named.key < NamedKey::kF12) continue;
    if (!names.empty()) names += named.key == NamedKey::kF12 ? "\u2026" : " ";
    names += "<" + std::string(named.script_name) + ">";
  }
  return names + " y <" + std::string(kLessThanName) + ">";
}

// The key string that <name> stands for, if any.
std::optional<std::string_view> KeyOfName(std::string_view name) {
  if (SameName(name, kLessThanName)) return kLessThan;
  for (const NamedKeyEntry& named : kNamedKeys) {
    if (!named.script_name.empty() && SameName(name, named.script_name)) return named.string();
  }
  return std::nullopt;
}

}  // namespace

Result<std::deque<std::string>, KeyScriptError> ParseKeyScript(std::string_view script) {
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
        return KeyScriptError{at,
                              "\u00ab<\u00bb sin nombre de tecla cerrado por \u00ab>\u00bb; para "
                              "teclear \u00ab<\u00bb escriba <lt>"};
      }
      const std::string_view name = script.substr(at + 1, end - at - 1);
      const std::optional<std::string_view> key = KeyOfName(name);
      if (!key) {
        return KeyScriptError{at, "nombre de tecla desconocido: <" + std::string(name) +
                                      ">; se conocen " + KnownNames()};
      }
      keys.emplace_back(*key);
      at = end + 1;
      continue;
    }
    const Utf8Character decoded = DecodeUtf8(script, at);
    if (decoded.length == 0) {
      return KeyScriptError{at,
                            "UTF-8 no v\u00e1lido: byte 0x" + Hex(static_cast<std::uint8_t>(c), 2)};
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp437(decoded.code_point);
    if (!byte) {
      return KeyScriptError{at, CharacterMessage(decoded.code_point)};
    }
    keys.emplace_back(1, static_cast<char>(*byte));
    at += decoded.length;
  }
  return keys;
}

std::string KeyScriptForm(std::string_view key) {
  if (key == kLessThan) return "<" + std::string(kLessThanName) + ">";
  if (const std::optional<NamedKey> named = FindNamedKey(key)) {
    const std::string_view name = EntryOf(*named).script_name;
    return name.empty() ? "" : "<" + std::string(name) + ">";
  }
  if (key.size() != 1) return "";
  std::string form;
  AppendUtf8(form, kCp437ToUnicode[static_cast<std::uint8_t>(key[0])]);
  return form;
}

}  // namespace display
