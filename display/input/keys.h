#pragma once

// The one key table. A key string, as ReadKey gives it, is one byte for a character (code page
// 437, or a control character) or byte 0 and then the PC scan code of an extended key: the cursor
// block, the function keys, Alt with a letter or a digit. The key script, the instrument, the
// number entry and every front-end take names, scan codes and control characters from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace display {

// The keys with a name of their own, in the order of kNamedKeys. F1 to F12 follow one another.
enum class NamedKey : std::uint8_t {
  kEsc,
  kEnter,
  kBackspace,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kShiftTab,
};

// One named key: its name in a key script and its key string, kept in the entry so that the
// string can be handed out as a view of the table.
struct NamedKeyEntry {
  NamedKey key;
  // Written <script_name>; empty: the key script writes the key by its scan code, <Scan-N>.
  std::string_view script_name;
  char bytes[2];
  std::size_t size;

  constexpr std::string_view string() const { return {bytes, size}; }
};

namespace key_table {

// A key that types a control character.
constexpr NamedKeyEntry Control(NamedKey key, std::string_view name, char character) {
  return {key, name, {character, '\0'}, 1};
}

// A key without a character: byte 0, then the scan code.
constexpr NamedKeyEntry Extended(NamedKey key, std::string_view name, std::uint8_t scan_code) {
  return {key, name, {'\0', static_cast<char>(scan_code)}, 2};
}

}  // namespace key_table

inline constexpr std::array<NamedKeyEntry, 27> kNamedKeys{{
    key_table::Control(NamedKey::kEsc, "Esc", 27),
    key_table::Control(NamedKey::kEnter, "Enter", 13),
    key_table::Control(NamedKey::kBackspace, "BS", 8),
    key_table::Control(NamedKey::kTab, "Tab", 9),
    key_table::Extended(NamedKey::kUp, "Up", 72),
    key_table::Extended(NamedKey::kDown, "Down", 80),
    key_table::Extended(NamedKey::kLeft, "Left", 75),
    key_table::Extended(NamedKey::kRight, "Right", 77),
    key_table::Extended(NamedKey::kHome, "Home", 71),
    key_table::Extended(NamedKey::kEnd, "End", 79),
    key_table::Extended(NamedKey::kPgUp, "PgUp", 73),
    key_table::Extended(NamedKey::kPgDn, "PgDn", 81),
    key_table::Extended(NamedKey::kIns, "Ins", 82),
    key_table::Extended(NamedKey::kDel, "Del", 83),
    key_table::Extended(NamedKey::kF1, "F1", 59),
    key_table::Extended(NamedKey::kF2, "F2", 60),
    key_table::Extended(NamedKey::kF3, "F3", 61),
    key_table::Extended(NamedKey::kF4, "F4", 62),
    key_table::Extended(NamedKey::kF5, "F5", 63),
    key_table::Extended(NamedKey::kF6, "F6", 64),
    key_table::Extended(NamedKey::kF7, "F7", 65),
    key_table::Extended(NamedKey::kF8, "F8", 66),
    key_table::Extended(NamedKey::kF9, "F9", 67),
    key_table::Extended(NamedKey::kF10, "F10", 68),
    key_table::Extended(NamedKey::kF11, "F11", 133),
    key_table::Extended(NamedKey::kF12, "F12", 134),
    key_table::Extended(NamedKey::kShiftTab, "", 15),
}};

// The table is indexed by its keys.
static_assert([] {
  for (std::size_t i = 0; i < kNamedKeys.size(); ++i) {
    if (static_cast<std::size_t>(kNamedKeys[i].key) != i) return false;
  }
  return true;
}());

constexpr const NamedKeyEntry& EntryOf(NamedKey key) {
  return kNamedKeys[static_cast<std::size_t>(key)];
}

constexpr std::string_view KeyString(NamedKey key) { return EntryOf(key).string(); }

// Other names a key script takes for a key, as editors, terminals and the Spanish keyboard spell
// it; a recording writes each key by its one name of the table above (or as the character it is).
struct KeyNameAlias {
  std::string_view name;
  std::string_view key;  // the key string
};

inline constexpr std::array<KeyNameAlias, 20> kKeyNameAliases{{
    {"Escape", KeyString(NamedKey::kEsc)},
    {"Return", KeyString(NamedKey::kEnter)},
    {"CR", KeyString(NamedKey::kEnter)},
    {"Intro", KeyString(NamedKey::kEnter)},
    {"Backspace", KeyString(NamedKey::kBackspace)},
    {"BSpace", KeyString(NamedKey::kBackspace)},
    {"Retroceso", KeyString(NamedKey::kBackspace)},
    {"Inicio", KeyString(NamedKey::kHome)},
    {"Fin", KeyString(NamedKey::kEnd)},
    {"PageUp", KeyString(NamedKey::kPgUp)},
    {"RePag", KeyString(NamedKey::kPgUp)},
    {"PageDown", KeyString(NamedKey::kPgDn)},
    {"AvPag", KeyString(NamedKey::kPgDn)},
    {"Insert", KeyString(NamedKey::kIns)},
    {"Delete", KeyString(NamedKey::kDel)},
    {"Supr", KeyString(NamedKey::kDel)},
    {"Shift-Tab", KeyString(NamedKey::kShiftTab)},
    {"Space", " "},
    {"Spc", " "},
    {"Espacio", " "},
}};

// The named key whose key string `key` is, if any.
constexpr std::optional<NamedKey> FindNamedKey(std::string_view key) {
  for (const NamedKeyEntry& entry : kNamedKeys) {
    if (entry.string() == key) return entry.key;
  }
  return std::nullopt;
}

// Function key n, 1 to 12.
constexpr NamedKey FunctionKey(int n) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n - 1);
}

constexpr bool IsExtended(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }

constexpr std::uint8_t ScanCodeOf(std::string_view extended_key) {
  return static_cast<std::uint8_t>(extended_key[1]);
}

inline std::string ExtendedKey(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

// The scan codes of the letter keys, a to z: Alt with a letter gives byte 0 and its scan code.
inline constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with a digit gives byte 0 and a scan code of its own, in the order of the digit row: 120
// for Alt+1 on to 129 for Alt+0.
inline constexpr std::string_view kDigitRow = "1234567890";
inline constexpr std::uint8_t kAltDigitScanCode = 120;

// The Alt form of a letter (either case) or a digit; other characters have none.
constexpr std::optional<std::uint8_t> AltScanCode(char c) {
  if (c >= 'a' && c <= 'z') return kLetterScanCodes[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z') return kLetterScanCodes[static_cast<std::size_t>(c - 'A')];
  const std::size_t digit = kDigitRow.find(c);
  if (digit == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint8_t>(kAltDigitScanCode + digit);
}

// The key string of Alt with `c`, if it has one.
inline std::optional<std::string> AltKey(char c) {
  if (const std::optional<std::uint8_t> scan_code = AltScanCode(c)) return ExtendedKey(*scan_code);
  return std::nullopt;
}

// The letter, a to z, of an Alt+letter key string.
constexpr std::optional<char> AltLetterOf(std::string_view key) {
  if (!IsExtended(key)) return std::nullopt;
  for (std::size_t i = 0; i < kLetterScanCodes.size(); ++i) {
    if (kLetterScanCodes[i] == ScanCodeOf(key)) return static_cast<char>('a' + i);
  }
  return std::nullopt;
}

// The letter or digit of an Alt key string: a to z, 0 to 9.
constexpr std::optional<char> AltCharacterOf(std::string_view key) {
  if (const std::optional<char> letter = AltLetterOf(key)) return letter;
  if (!IsExtended(key)) return std::nullopt;
  const std::size_t digit = static_cast<std::size_t>(ScanCodeOf(key) - kAltDigitScanCode);
  if (ScanCodeOf(key) < kAltDigitScanCode || digit >= kDigitRow.size()) return std::nullopt;
  return kDigitRow[digit];
}

// Ctrl with a letter, a to z, types control character 1 to 26.
inline std::string CtrlKey(char letter) {
  return std::string(1, static_cast<char>(letter - 'a' + 1));
}

// The letter, a to z, of a key string that Ctrl with a letter types.
constexpr std::optional<char> CtrlLetterOf(std::string_view key) {
  if (key.size() != 1 || key[0] < 1 || key[0] > 26) return std::nullopt;
  return static_cast<char>('a' + key[0] - 1);
}

}  // namespace display
