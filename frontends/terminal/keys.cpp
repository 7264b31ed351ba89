#include "frontends/terminal/keys.h"

#include <cstdint>
#include <optional>

#include "display/graphics/font.h"
#include "display/text/utf8.h"

namespace display {
namespace {

constexpr char kEsc = '\x1b';
// Longest escape sequence and longest terminal string taken in; anything longer is noise.
constexpr std::size_t kMaxSequence = 64;
constexpr std::size_t kMaxString = 1 << 16;

// PC scan codes of the extended keys.
constexpr int kF1 = 59, kF11 = 133, kF12 = 134, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75,
              kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kBackTab = 15;

std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::string FunctionKey(int n) {
  if (n <= 10) return Extended(kF1 + n - 1);
  return Extended(n == 11 ? kF11 : kF12);
}

void AddKey(std::vector<TerminalEvent>& events, std::string key) {
  events.push_back({TerminalEvent::Kind::kKey, std::move(key), {}});
}

// The Alt form of a character as the PC keyboard gives it: byte 0 and the scan code of the key,
// for letters and digits. Other characters have none.
std::optional<std::string> AltKey(char c) {
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kRowScan[] = {16, 30, 44};
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (int r = 0; r < 3; ++r) {
    const std::size_t at = kRows[r].find(upper);
    if (upper != '\0' && at != std::string_view::npos) {
      return Extended(kRowScan[r] + static_cast<int>(at));
    }
  }
  if (c >= '1' && c <= '9') return Extended(120 + (c - '1'));
  if (c == '0') return Extended(129);
  return std::nullopt;
}

// The key of the letters that end the cursor and editing key sequences in both their CSI and
// SS3 forms.
std::optional<std::string> CursorKey(char final) {
  switch (final) {
    case 'A':
      return Extended(kUp);
    case 'B':
      return Extended(kDown);
    case 'C':
      return Extended(kRight);
    case 'D':
      return Extended(kLeft);
    case 'H':
      return Extended(kHome);
    case 'F':
      return Extended(kEnd);
    case 'P':
      return FunctionKey(1);
    case 'Q':
      return FunctionKey(2);
    case 'R':
      return FunctionKey(3);
    case 'S':
      return FunctionKey(4);
    default:
      return std::nullopt;
  }
}

// CSI n ~, the VT220 editing and function keys (with rxvt's 7 and 8 for Home and End).
std::optional<std::string> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Extended(kHome);
    case 2:
      return Extended(kIns);
    case 3:
      return Extended(kDel);
    case 4:
    case 8:
      return Extended(kEnd);
    case 5:
      return Extended(kPgUp);
    case 6:
      return Extended(kPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
    case 24:
      return FunctionKey(n - 12);
    default:
      return std::nullopt;
  }
}

// The numeric parameters of a control sequence; an empty one is -1.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 1000000) value = 1000000;
    } else if (c == ';') {
      numbers.push_back(value);
      value = -1;
    }
  }
  numbers.push_back(value);
  return numbers;
}

void DecodeCsi(std::string_view params, std::string_view intermediates, char final,
               std::vector<TerminalEvent>& events) {
  const char marker = params.empty() ? '\0' : params.front();
  const bool is_private = marker == '<' || marker == '=' || marker == '>' || marker == '?';
  if (is_private) {
    if (marker == '?' && final == 'c' && intermediates.empty()) {
      events.push_back({TerminalEvent::Kind::kDeviceAttributes, {}, Parameters(params.substr(1))});
    }
    return;
  }
  if (!intermediates.empty()) return;
  const std::vector<int> numbers = Parameters(params);
  std::optional<std::string> key;
  if (final == 't') {
    events.push_back({TerminalEvent::Kind::kWindowReport, {}, numbers});
  } else if (final == '~') {
    key = TildeKey(numbers.front());
  } else if (final == 'Z') {
    key = Extended(kBackTab);
  } else {
    // Modifiers (CSI 1 ; 5 C) are not told apart: the key is the key.
    key = CursorKey(final);
  }
  if (key) AddKey(events, *key);
}

// SS3 forms: the cursor keys and F1-F4 in application mode, and the keypad's own keys.
void DecodeSs3(char final, std::vector<TerminalEvent>& events) {
  if (std::optional<std::string> key = CursorKey(final)) {
    AddKey(events, *key);
    return;
  }
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // SS3 j .. y
  if (final == 'M') {
    AddKey(events, "\r");
  } else if (final == 'X') {
    AddKey(events, "=");
  } else if (final >= 'j' && final <= 'y') {
    AddKey(events, std::string(1, kKeypad[final - 'j']));
  }
}

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

// Decodes the start of `rest`, returning the number of bytes used, or 0 when the bytes may be
// the start of something longer. With `complete` nothing more will come and the result is never
// 0.
std::size_t Decode(std::string_view rest, bool complete, std::vector<TerminalEvent>& events) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
  const unsigned char first = byte(0);
  if (first == kEsc) {
    if (rest.size() == 1) {
      if (!complete) return 0;
      AddKey(events, "\x1b");
      return 1;
    }
    const char second = rest[1];
    if (second == '[') {
      std::size_t i = 2;
      if (i < rest.size() && rest[i] == '[') {
        // The Linux console's F1-F5: ESC [ [ A .. E.
        if (rest.size() < 4) return complete ? rest.size() : 0;
        if (rest[3] >= 'A' && rest[3] <= 'E') AddKey(events, FunctionKey(rest[3] - 'A' + 1));
        return 4;
      }
      while (i < rest.size() && byte(i) >= 0x30 && byte(i) <= 0x3f) ++i;
      const std::size_t params_end = i;
      while (i < rest.size() && byte(i) >= 0x20 && byte(i) <= 0x2f) ++i;
      if (i == rest.size()) {
        if (complete || i > kMaxSequence) return rest.size();
        return 0;
      }
      // Anything else than a final byte breaks the sequence off; decoding goes on from there.
      if (!IsFinal(byte(i))) return i;
      DecodeCsi(rest.substr(2, params_end - 2), rest.substr(params_end, i - params_end), rest[i],
                events);
      return i + 1;
    }
    if (second == 'O') {
      std::size_t i = 2;
      while (i < rest.size() && ((rest[i] >= '0' && rest[i] <= '9') || rest[i] == ';')) ++i;
      if (i == rest.size()) {
        if (!complete && i <= kMaxSequence) return 0;
        if (rest.size() == 2) {
          if (std::optional<std::string> alt = AltKey('O')) AddKey(events, *alt);
        }
        return rest.size();
      }
      if (!IsFinal(byte(i))) return i;
      DecodeSs3(rest[i], events);
      return i + 1;
    }
    if (second == 'P' || second == ']' || second == '_' || second == '^' || second == 'X') {
      // A terminal string (an answer to a question, or noise), up to ST or, for OSC, BEL.
      for (std::size_t i = 2; i < rest.size(); ++i) {
        if (rest[i] == '\a' && second == ']') return i + 1;
        if (rest[i] != kEsc) continue;
        if (i + 1 == rest.size()) break;
        if (rest[i + 1] != '\\') return i;  // broken off by a new sequence
        const std::string_view text = rest.substr(2, i - 2);
        if (second == '_' && !text.empty() && text.front() == 'G') {
          events.push_back({TerminalEvent::Kind::kGraphicsReply, std::string(text.substr(1)), {}});
        }
        return i + 2;
      }
      if (!complete && rest.size() <= kMaxString) return 0;
      if (complete && rest.size() == 2) {
        if (std::optional<std::string> alt = AltKey(second)) AddKey(events, *alt);
      }
      return rest.size();
    }
    if (second == kEsc) {
      AddKey(events, "\x1b");
      return 1;
    }
    if (std::optional<std::string> alt = AltKey(second)) AddKey(events, *alt);
    return 2;
  }
  if (first == 0x7f || first == '\b') {
    AddKey(events, "\b");
    return 1;
  }
  if (first == '\r' || first == '\n') {
    AddKey(events, "\r");
    return 1;
  }
  if (first == 0) return 1;  // Ctrl+Space: no key of its own here
  if (first < 0x80) {
    AddKey(events, std::string(1, static_cast<char>(first)));
    return 1;
  }
  // UTF-8: the character's code page 437 byte; characters without one give no key.
  const Utf8Character character = DecodeUtf8(rest, 0);
  if (character.length == 0) {
    // Cut short by the end of what has come: the next read may complete it.
    const std::size_t expected = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    bool cut_short = !complete && first >= 0xc2 && first <= 0xf4 && rest.size() < expected;
    for (std::size_t i = 1; cut_short && i < rest.size(); ++i) cut_short = (byte(i) & 0xc0) == 0x80;
    return cut_short ? 0 : 1;  // else not UTF-8: the byte is dropped
  }
  if (std::optional<std::uint8_t> cp437 = UnicodeToCp437(character.code_point)) {
    AddKey(events, std::string(1, static_cast<char>(*cp437)));
  }
  return character.length;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<TerminalEvent>& events) {
  pending_.append(bytes);
  std::size_t used = 0;
  while (used < pending_.size()) {
    const std::size_t n = Decode(std::string_view(pending_).substr(used), false, events);
    if (n == 0) break;
    used += n;
  }
  pending_.erase(0, used);
}

void KeyDecoder::Flush(std::vector<TerminalEvent>& events) {
  std::size_t used = 0;
  while (used < pending_.size()) {
    used += Decode(std::string_view(pending_).substr(used), true, events);
  }
  pending_.clear();
}

}  // namespace display
