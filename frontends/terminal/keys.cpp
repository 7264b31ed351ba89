#include "frontends/terminal/keys.h"

#include <cstdint>
#include <optional>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace frontends {

using display::AltKey;
using display::DecodeUtf8;
using display::FunctionKey;
using display::KeyString;
using display::NamedKey;
using display::UnicodeToCp437;
using display::Utf8Character;

namespace {

// ESC, which starts every sequence a terminal sends, and is the Esc key when alone.
constexpr char kEscape = '\x1b';
// Longest escape sequence and longest terminal string taken in; anything longer is noise.
constexpr std::size_t kMaxSequence = 64;
constexpr std::size_t kMaxString = 1 << 16;

struct FinalKey {
  char final;
  NamedKey key;
};

// The letters that end the cursor and editing key sequences in both their CSI and SS3 forms.
constexpr FinalKey kFinalKeys[] = {
    {'A', NamedKey::kUp},   {'B', NamedKey::kDown}, {'C', NamedKey::kRight}, {'D', NamedKey::kLeft},
    {'H', NamedKey::kHome}, {'F', NamedKey::kEnd},  {'P', NamedKey::kF1},    {'Q', NamedKey::kF2},
    {'R', NamedKey::kF3},   {'S', NamedKey::kF4},
};

struct TildeKey {
  int number;
  NamedKey key;
};

// CSI n ~, the VT220 editing and function keys (with rxvt's 7 and 8 for Home and End).
constexpr TildeKey kTildeKeys[] = {
    {1, NamedKey::kHome}, {7, NamedKey::kHome}, {2, NamedKey::kIns},  {3, NamedKey::kDel},
    {4, NamedKey::kEnd},  {8, NamedKey::kEnd},  {5, NamedKey::kPgUp}, {6, NamedKey::kPgDn},
    {11, NamedKey::kF1},  {12, NamedKey::kF2},  {13, NamedKey::kF3},  {14, NamedKey::kF4},
    {15, NamedKey::kF5},  {17, NamedKey::kF6},  {18, NamedKey::kF7},  {19, NamedKey::kF8},
    {20, NamedKey::kF9},  {21, NamedKey::kF10}, {23, NamedKey::kF11}, {24, NamedKey::kF12},
};

// SS3 j .. y: the keypad's own characters in application mode.
constexpr std::string_view kSs3Keypad = "*+,-./0123456789";

std::optional<NamedKey> KeyOfFinal(char final) {
  for (const FinalKey& entry : kFinalKeys) {
    if (entry.final == final) return entry.key;
  }
  return std::nullopt;
}

std::optional<NamedKey> KeyOfTilde(int number) {
  for (const TildeKey& entry : kTildeKeys) {
    if (entry.number == number) return entry.key;
  }
  return std::nullopt;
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

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7e; }
bool IsParameter(unsigned char c) { return c >= 0x30 && c <= 0x3f; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2f; }

// Returned by a step whose bytes may be the start of something longer.
constexpr std::size_t kWait = 0;

// One step of decoding: takes what starts `rest` and returns the number of bytes used, or kWait.
// With `complete` nothing more will come, and no step waits.
class Step {
 public:
  Step(std::string_view rest, bool complete, std::vector<TerminalEvent>& events)
      : rest_(rest), complete_(complete), events_(events) {}

  std::size_t Take() {
    if (rest_[0] == kEscape) return Escape();
    if (byte(0) < 0x80) return Ascii();
    return Utf8();
  }

 private:
  // ESC alone, ESC ESC, or ESC and what follows: a sequence, a terminal string, an Alt form.
  std::size_t Escape() {
    if (rest_.size() == 1) {
      if (!complete_) return kWait;
      AddKey(NamedKey::kEsc);
      return 1;
    }
    switch (rest_[1]) {
      case '[':
        return rest_.size() > 2 && rest_[2] == '[' ? LinuxConsoleKey() : Csi();
      case 'O':
        return Ss3();
      case 'P':
      case ']':
      case '_':
      case '^':
      case 'X':
        return TerminalString();
      case kEscape:
        AddKey(NamedKey::kEsc);
        return 1;
      default:
        AddAltKey(rest_[1]);
        return 2;
    }
  }

  // The Linux console's F1-F5: ESC [ [ A .. E.
  std::size_t LinuxConsoleKey() {
    if (rest_.size() < 4) return complete_ ? rest_.size() : kWait;
    if (rest_[3] >= 'A' && rest_[3] <= 'E') AddKey(FunctionKey(rest_[3] - 'A' + 1));
    return 4;
  }

  // ESC [, parameter bytes, intermediate bytes and a final byte.
  std::size_t Csi() {
    std::size_t i = 2;
    while (i < rest_.size() && IsParameter(byte(i))) ++i;
    const std::size_t params_end = i;
    while (i < rest_.size() && IsIntermediate(byte(i))) ++i;
    if (i == rest_.size()) return complete_ || i > kMaxSequence ? rest_.size() : kWait;
    // Anything else than a final byte breaks the sequence off; decoding goes on from there.
    if (!IsFinal(byte(i))) return i;
    DecodeCsi(rest_.substr(2, params_end - 2), rest_.substr(params_end, i - params_end), rest_[i]);
    return i + 1;
  }

  void DecodeCsi(std::string_view params, std::string_view intermediates, char final) {
    const char marker = params.empty() ? '\0' : params.front();
    if (marker == '<' || marker == '=' || marker == '>' || marker == '?') {
      if (marker == '?' && final == 'c' && intermediates.empty()) {
        events_.push_back(
            {TerminalEvent::Kind::kDeviceAttributes, {}, Parameters(params.substr(1))});
      } else if (marker == '?' && final == 'S' && intermediates.empty()) {
        events_.push_back(
            {TerminalEvent::Kind::kGraphicsAttributes, {}, Parameters(params.substr(1))});
      }
      return;
    }
    if (!intermediates.empty()) return;
    const std::vector<int> numbers = Parameters(params);
    if (final == 't') {
      events_.push_back({TerminalEvent::Kind::kWindowReport, {}, numbers});
    } else if (final == '~') {
      AddKey(KeyOfTilde(numbers.front()));
    } else if (final == 'Z') {
      AddKey(NamedKey::kShiftTab);
    } else {
      // Modifiers (CSI 1 ; 5 C) are not told apart: the key is the key.
      AddKey(KeyOfFinal(final));
    }
  }

  // ESC O, then digits and ';' and a final byte: the cursor keys and F1-F4 in application mode,
  // and the keypad's own keys. ESC O with nothing after, once no more comes, is Alt+O.
  std::size_t Ss3() {
    std::size_t i = 2;
    while (i < rest_.size() && ((rest_[i] >= '0' && rest_[i] <= '9') || rest_[i] == ';')) ++i;
    if (i == rest_.size()) {
      if (!complete_ && i <= kMaxSequence) return kWait;
      if (rest_.size() == 2) AddAltKey('O');
      return rest_.size();
    }
    if (!IsFinal(byte(i))) return i;
    const char final = rest_[i];
    if (const std::optional<NamedKey> key = KeyOfFinal(final)) {
      AddKey(*key);
    } else if (final == 'M') {
      AddKey(NamedKey::kEnter);
    } else if (final == 'X') {
      AddKey("=");
    } else if (final >= 'j' && final <= 'y') {
      AddKey(kSs3Keypad.substr(static_cast<std::size_t>(final - 'j'), 1));
    }
    return i + 1;
  }

  // A terminal string (an answer to a question, or noise), up to ST or, for OSC, BEL. The one
  // kept is a graphics protocol reply, APC G ... ST. ESC and the introducer alone, once no more
  // comes, is the Alt form of the introducer.
  std::size_t TerminalString() {
    const char introducer = rest_[1];
    for (std::size_t i = 2; i < rest_.size(); ++i) {
      if (rest_[i] == '\a' && introducer == ']') return i + 1;
      if (rest_[i] != kEscape) continue;
      if (i + 1 == rest_.size()) break;
      if (rest_[i + 1] != '\\') return i;  // broken off by a new sequence
      const std::string_view text = rest_.substr(2, i - 2);
      if (introducer == '_' && !text.empty() && text.front() == 'G') {
        events_.push_back({TerminalEvent::Kind::kGraphicsReply, std::string(text.substr(1)), {}});
      }
      return i + 2;
    }
    if (!complete_ && rest_.size() <= kMaxString) return kWait;
    if (complete_ && rest_.size() == 2) AddAltKey(introducer);
    return rest_.size();
  }

  // A byte below 0x80: DEL and BS are Backspace, CR and LF Enter, the rest are themselves.
  std::size_t Ascii() {
    const char c = rest_[0];
    if (c == '\x7f' || c == '\b') {
      AddKey(NamedKey::kBackspace);
    } else if (c == '\r' || c == '\n') {
      AddKey(NamedKey::kEnter);
    } else if (c != '\0') {  // Ctrl+Space: no key of its own here
      AddKey(rest_.substr(0, 1));
    }
    return 1;
  }

  // UTF-8: the character's code page 437 byte; characters without one give no key.
  std::size_t Utf8() {
    const Utf8Character character = DecodeUtf8(rest_, 0);
    if (character.length == 0) return CutShort() ? kWait : 1;  // else not UTF-8: dropped
    if (std::optional<std::uint8_t> cp437 = UnicodeToCp437(character.code_point)) {
      AddKey(std::string(1, static_cast<char>(*cp437)));
    }
    return character.length;
  }

  // True when the bytes are the start of a UTF-8 character cut short by the end of what has
  // come: the next read may complete it.
  bool CutShort() const {
    const unsigned char first = byte(0);
    const std::size_t expected = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    if (complete_ || first < 0xc2 || first > 0xf4 || rest_.size() >= expected) return false;
    for (std::size_t i = 1; i < rest_.size(); ++i) {
      if ((byte(i) & 0xc0) != 0x80) return false;
    }
    return true;
  }

  unsigned char byte(std::size_t i) const { return static_cast<unsigned char>(rest_[i]); }

  void AddKey(std::string_view key) {
    events_.push_back({TerminalEvent::Kind::kKey, std::string(key), {}});
  }
  void AddKey(NamedKey key) { AddKey(KeyString(key)); }
  void AddKey(std::optional<NamedKey> key) {
    if (key) AddKey(*key);
  }
  // ESC and a character is Alt with it, where the PC keyboard has such a key.
  void AddAltKey(char c) {
    if (std::optional<std::string> key = AltKey(c)) AddKey(*key);
  }

  std::string_view rest_;
  bool complete_;
  std::vector<TerminalEvent>& events_;
};

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<TerminalEvent>& events) {
  pending_.append(bytes);
  std::size_t used = 0;
  while (used < pending_.size()) {
    const std::size_t n = Step(std::string_view(pending_).substr(used), false, events).Take();
    if (n == kWait) break;
    used += n;
  }
  pending_.erase(0, used);
}

void KeyDecoder::Flush(std::vector<TerminalEvent>& events) {
  std::size_t used = 0;
  while (used < pending_.size()) {
    used += Step(std::string_view(pending_).substr(used), true, events).Take();
  }
  pending_.clear();
}

}  // namespace frontends
