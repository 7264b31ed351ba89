#include "display/input/key_script.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace display {

namespace {

// '<' opens a key name, so the script writes the character itself as <lt>.
constexpr std::string_view kLessThanName = "lt";
constexpr std::string_view kLessThan = "<";
// The names built of a prefix and a letter, a digit or a number.
constexpr std::string_view kAltPrefix = "Alt-";
constexpr std::string_view kCtrlPrefix = "Ctrl-";
constexpr std::string_view kScanPrefix = "Scan-";

// What some editors write first in a file of UTF-8 text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// No name is longer: one that is, is unknown whatever follows, and is quoted this far.
constexpr std::size_t kLongestName = 16;
// How much of the script is read at a time, and how much of it is kept before the key being
// read, for the message about it.
constexpr std::size_t kChunk = std::size_t{64} << 10;
// The first read is small, and each read after it as large as all read before it, up to kChunk:
// a script of a few keys (most are) costs a few kilobytes of buffer, not a whole chunk.
constexpr std::size_t kFirstChunk = std::size_t{4} << 10;
constexpr std::uint64_t kHistory = 256;
// Characters of context shown on each side of the offending place.
constexpr std::size_t kContext = 30;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithName(std::string_view name, std::string_view prefix) {
  return name.size() > prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Upper-case hexadecimal, zero-padded to at least `digits`.
std::string Hex(char32_t value, int digits) {
  std::string text;
  for (auto rest = static_cast<std::uint32_t>(value); rest != 0 || digits > 0;
       rest >>= 4, --digits) {
    text.insert(text.begin(), "0123456789ABCDEF"[rest & 15]);
  }
  return text;
}

// How many bytes the UTF-8 character that starts with this byte has; 1 for a byte that starts
// none, which the decoder then refuses on its own.
std::size_t SequenceLength(char lead) {
  const auto byte = static_cast<std::uint8_t>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

std::string CharacterMessage(char32_t c) {
  if (c < 0x20 || c == 0x7F) {
    std::string message = "el car\u00e1cter de control U+" + Hex(c, 4) + " no se puede teclear";
    // The key that types it, where it has a name, to point the script's author at it.
    const std::string form = KeyScriptForm(std::string(1, static_cast<char>(c)));
    if (form.starts_with('<')) message += ": escriba " + form;
    return message;
  }
  std::string shown;
  AppendUtf8(shown, c);
  return "el car\u00e1cter \u00ab" + shown + "\u00bb (U+" + Hex(c, 4) +
         ") no existe en la p\u00e1gina de c\u00f3digos 437";
}

// The names a script may use, F2 to F11 left to the reader, and the other spellings of the key
// table left to the documentation but for <Space>, the one name of a character.
std::string KnownNames() {
  std::string names;
  for (const NamedKeyEntry& named : kNamedKeys) {
    if (named.script_name.empty()) continue;
    if (named.key > NamedKey::kF1 && named.key < NamedKey::kF12) continue;
    if (!names.empty()) names += named.key == NamedKey::kF12 ? "\u2026" : " ";
    names += "<" + std::string(named.script_name) + ">";
  }
  return names + ", <Space>, <Alt-X> y <Ctrl-X> (X una letra; con Alt tambi\u00e9n una cifra), " +
         "<Scan-N> (N de 0 a 255), <" + std::string(kLessThanName) + "> y <" +
         std::string(kPictureName) + "> (guarda la pantalla)";
}

// The scan code of a <Scan-N> name's number: 0 to 255 in decimal.
std::optional<std::uint8_t> ScanCodeNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The key string that <name> stands for, if any.
std::optional<std::string> KeyOfName(std::string_view name) {
  if (SameName(name, kLessThanName)) return std::string(kLessThan);
  for (const NamedKeyEntry& named : kNamedKeys) {
    if (!named.script_name.empty() && SameName(name, named.script_name)) {
      return std::string(named.string());
    }
  }
  for (const KeyNameAlias& alias : kKeyNameAliases) {
    if (SameName(name, alias.name)) return std::string(alias.key);
  }
  if (StartsWithName(name, kAltPrefix) && name.size() == kAltPrefix.size() + 1) {
    return AltKey(name.back());
  }
  if (StartsWithName(name, kCtrlPrefix) && name.size() == kCtrlPrefix.size() + 1) {
    const char letter = Lower(name.back());
    if (letter >= 'a' && letter <= 'z') return CtrlKey(letter);
    return std::nullopt;
  }
  if (StartsWithName(name, kScanPrefix)) {
    const std::optional<std::uint8_t> scan_code = ScanCodeNumber(name.substr(kScanPrefix.size()));
    if (scan_code) return ExtendedKey(*scan_code);
  }
  return std::nullopt;
}

}  // namespace

Result<std::size_t> StringSource::Read(char* into, std::size_t size) {
  const std::size_t n = std::min(size, text_.size());
  std::memcpy(into, text_.data(), n);
  text_.remove_prefix(n);
  return n;
}

// One character of the script as the message shows it: bytes that are not UTF-8 and control
// characters show as '?', one character each, so that the mark below stands under the right one.
struct KeyScriptReader::Shown {
  std::string text;
  std::size_t length;  // bytes
};

KeyScriptReader::KeyScriptReader(ScriptSource& source, std::uint64_t limit, PictureRule pictures)
    : source_(source), limit_(limit), pictures_(std::move(pictures)) {}

bool KeyScriptReader::Ensure(std::size_t bytes) {
  while (buffer_.size() - at_ < bytes && !ended_ && !too_long_ && !unreadable_) Refill();
  return buffer_.size() - at_ >= bytes;
}

void KeyScriptReader::Refill() {
  // What the message may show: the line of the key being read, as far back as kHistory.
  const std::uint64_t keep = std::max(line_start_, token_ - std::min(token_, kHistory));
  if (keep > base_) {
    const std::size_t drop = static_cast<std::size_t>(std::min<std::uint64_t>(keep - base_, at_));
    buffer_.erase(0, drop);
    base_ += drop;
    at_ -= drop;
  }
  // One byte past the limit is read, to tell a script of exactly that length from a longer one.
  const std::uint64_t read = base_ + buffer_.size();
  const std::uint64_t chunk = std::clamp<std::uint64_t>(read, kFirstChunk, kChunk);
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit_ + 1 - read));
  const std::size_t old = buffer_.size();
  buffer_.resize(old + want);
  const Result<std::size_t> n = source_.Read(buffer_.data() + old, want);
  buffer_.resize(old + (n ? *n : 0));
  if (!n) {
    unreadable_ = n.failure();
  } else if (*n == 0) {
    ended_ = true;
  } else if (base_ + buffer_.size() > limit_) {
    too_long_ = true;
  }
}

std::optional<KeyScriptError> KeyScriptReader::Stalled() const {
  if (unreadable_) {
    return KeyScriptError{static_cast<std::size_t>(Here()), unreadable_->message,
                          KeyScriptError::Kind::kUnreadable};
  }
  if (too_long_) {
    return KeyScriptError{
        static_cast<std::size_t>(limit_),
        "el guion pasa de " + std::string(kMaxKeyScriptSize) + ", lo m\u00e1s largo que se lee",
        KeyScriptError::Kind::kTooLong};
  }
  return std::nullopt;
}

KeyScriptError KeyScriptReader::BadPlace(std::string message) const {
  return {static_cast<std::size_t>(token_), std::move(message), KeyScriptError::Kind::kBadPlace};
}

void KeyScriptReader::SkipByteOrderMark() {
  // Its bytes still count in the places of messages, as the file's bytes.
  if (Here() == 0 && Ensure(kByteOrderMark.size()) &&
      std::string_view(buffer_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    at_ = kByteOrderMark.size();
    line_start_ = Here();
  }
}

Result<std::optional<KeyStep>, KeyScriptError> KeyScriptReader::Next() {
  SkipByteOrderMark();
  for (;;) {
    token_ = Here();
    if (!Ensure(1) || Here() >= limit_) {
      if (std::optional<KeyScriptError> stalled = Stalled()) return *stalled;
      return std::optional<KeyStep>{};
    }
    const char c = buffer_[at_];
    // Line ends only lay a script out over several lines; Enter is written <Enter>. A CR LF pair
    // ends one line.
    if (c == '\n' || c == '\r') {
      if (c == '\r' || !after_cr_) ++line_;
      after_cr_ = c == '\r';
      ++at_;
      line_start_ = Here();
      column_ = 0;
      continue;
    }
    after_cr_ = false;
    if (c == '<') return ReadName();
    if (!Ensure(SequenceLength(c))) {
      if (std::optional<KeyScriptError> stalled = Stalled()) return *stalled;
    }
    const std::string_view ahead(buffer_.data() + at_,
                                 std::min<std::size_t>(buffer_.size() - at_, 4));
    const Utf8Character decoded = DecodeUtf8(ahead, 0);
    if (decoded.length == 0) {
      return BadPlace("UTF-8 no v\u00e1lido: byte 0x" + Hex(static_cast<std::uint8_t>(c), 2));
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp437(decoded.code_point);
    if (!byte) return BadPlace(CharacterMessage(decoded.code_point));
    at_ += decoded.length;
    ++column_;
    return std::optional<KeyStep>(std::string(1, static_cast<char>(*byte)));
  }
}

namespace {

// A <Foto> step, given as a copy: a temporary made here is taken by GCC 12 with the sanitizers for
// a string read uninitialised, when it is moved into the result.
const std::optional<KeyStep> kPictureStep(PictureRequest{});

}  // namespace

Result<std::optional<KeyStep>, KeyScriptError> KeyScriptReader::ReadName() {
  // '<', the longest name and one more character, and '>'.
  Ensure(kLongestName + 3);
  std::size_t length = 0;
  while (at_ + 1 + length < buffer_.size() && length <= kLongestName &&
         IsNameCharacter(buffer_[at_ + 1 + length])) {
    ++length;
  }
  if (length > kLongestName) {
    return BadPlace("nombre de tecla desconocido: <" + buffer_.substr(at_ + 1, kLongestName) +
                    "\u2026; se conocen " + KnownNames());
  }
  const std::size_t close = at_ + 1 + length;
  if (close >= buffer_.size() || buffer_[close] != '>') {
    if (close >= buffer_.size()) {
      if (std::optional<KeyScriptError> stalled = Stalled()) return *stalled;
    }
    if (const std::optional<std::string> name = OddName()) {
      return BadPlace("nombre de tecla desconocido: <" + *name + ">; se conocen " + KnownNames());
    }
    return BadPlace(
        "\u00ab<\u00bb sin nombre de tecla cerrado por \u00ab>\u00bb; para teclear \u00ab<\u00bb "
        "escriba <lt>");
  }
  const std::string name = buffer_.substr(at_ + 1, length);
  if (SameName(name, kPictureName)) {
    if (pictures_.refused) return BadPlace("<" + name + "> " + *pictures_.refused);
    at_ = close + 1;
    column_ += length + 2;
    return kPictureStep;
  }
  std::optional<std::string> key = KeyOfName(name);
  if (!key) {
    return BadPlace("nombre de tecla desconocido: <" + name + ">; se conocen " + KnownNames());
  }
  at_ = close + 1;
  column_ += length + 2;
  return std::optional<KeyStep>(std::move(*key));
}

std::optional<std::string> KeyScriptReader::OddName() {
  // A name of other characters than a name's (<Ctrl-@>, <Alt-\u00f1>) is still told by its name:
  // printable UTF-8 up to a '>' close enough to be the end of a name. Its characters may be of up
  // to four bytes each: all it may hold is read first, so that the verdict does not depend on how
  // much of the script a read brought.
  Ensure(1 + (kLongestName + 1) * 4 + 1);
  const std::size_t at = at_ + 1;
  std::size_t characters = 0;
  for (std::size_t i = at; i < buffer_.size() && characters <= kLongestName; ++characters) {
    if (buffer_[i] == '>') {
      if (i == at) return std::nullopt;
      return buffer_.substr(at, i - at);
    }
    const std::string_view ahead(buffer_.data() + i, std::min<std::size_t>(buffer_.size() - i, 4));
    const Utf8Character c = DecodeUtf8(ahead, 0);
    if (c.length == 0 || c.code_point <= 0x20 || c.code_point == 0x7F || c.code_point == '<') {
      return std::nullopt;
    }
    i += c.length;
  }
  return std::nullopt;
}

KeyScriptReader::Shown KeyScriptReader::ShowAt(std::size_t at) {
  const std::string_view ahead(buffer_.data() + at, std::min<std::size_t>(buffer_.size() - at, 4));
  const Utf8Character c = DecodeUtf8(ahead, 0);
  if (c.length == 0) return {"?", 1};
  if (c.code_point < 0x20 || c.code_point == 0x7F) return {"?", c.length};
  Shown shown{"", c.length};
  AppendUtf8(shown.text, c.code_point);
  return shown;
}

std::string KeyScriptReader::TextBefore(std::size_t& mark) {
  // The line before the place, from its start or from as far back as it was kept.
  const bool cut = line_start_ < base_;
  std::vector<std::string> before;
  for (std::size_t i = static_cast<std::size_t>((cut ? base_ : line_start_) - base_); i < at_;) {
    Shown shown = ShowAt(i);
    before.push_back(std::move(shown.text));
    i += shown.length;
  }
  const std::size_t first = before.size() > kContext ? before.size() - kContext : 0;
  const bool more_before = cut || first > 0;
  std::string text = more_before ? "\u2026" : "";
  for (std::size_t i = first; i < before.size(); ++i) text += before[i];
  mark = before.size() - first + (more_before ? 1 : 0);
  return text;
}

bool KeyScriptReader::AppendTextAfter(std::string& text) {
  for (std::size_t shown = 0;; ++shown) {
    Ensure(4);
    if (at_ >= buffer_.size()) return false;
    if (buffer_[at_] == '\n' || buffer_[at_] == '\r') return true;
    if (shown == kContext + 1) {
      text += "\u2026";
      return false;
    }
    const Shown c = ShowAt(at_);
    text += c.text;
    at_ += c.length;
  }
}

bool KeyScriptReader::FindLineEnd() {
  for (;;) {
    token_ = line_start_ = Here();
    if (!Ensure(1)) return false;
    const auto end = std::find_if(buffer_.begin() + static_cast<std::ptrdiff_t>(at_), buffer_.end(),
                                  [](char c) { return c == '\n' || c == '\r'; });
    at_ = buffer_.size();
    if (end != buffer_.end()) return true;
  }
}

std::string KeyScriptReader::Describe(const KeyScriptError& error, std::string_view where) {
  if (error.kind == KeyScriptError::Kind::kUnreadable) return error.message;
  if (error.kind == KeyScriptError::Kind::kTooLong) {
    return std::string(where) + ": " + error.message;
  }
  // The place is where the reader stopped: token_, in the buffer at at_. Its byte and column are
  // counted from 1, as editors count.
  const std::uint64_t line = line_, column = column_ + 1, byte = error.offset + std::uint64_t{1};
  std::size_t mark = 0;
  std::string text = TextBefore(mark);
  bool line_ended = AppendTextAfter(text);
  // Line and column where the script has several lines: a line end before the place, or at the
  // end of its line, which is read on to.
  if (line == 1 && !line_ended) line_ended = FindLineEnd();

  std::string message(where);
  if (line > 1 || line_ended) {
    message += ", l\u00ednea " + std::to_string(line) + ", columna " + std::to_string(column) +
               " (byte " + std::to_string(byte) + ")";
  } else {
    message += ", byte " + std::to_string(byte);
  }
  return message + ": " + error.message + "\n  " + text + "\n  " + std::string(mark, ' ') + "^";
}

Result<std::uint64_t> CheckKeyScript(ScriptSource& source, std::string_view where,
                                     PictureRule pictures, std::uint64_t* picture_count) {
  KeyScriptReader reader(source, kMaxKeyScriptBytes, std::move(pictures));
  std::uint64_t marks = 0;
  for (std::uint64_t steps = 0;; ++steps) {
    const Result<std::optional<KeyStep>, KeyScriptError> step = reader.Next();
    if (!step) return Failure{reader.Describe(step.failure(), where)};
    if (!*step) {
      if (picture_count != nullptr) *picture_count = marks;
      return steps;
    }
    marks += IsPicture(**step) ? 1 : 0;
  }
}

Result<std::deque<KeyStep>, KeyScriptError> ParseKeyScript(std::string_view script) {
  StringSource source(script);
  KeyScriptReader reader(source, script.size());
  std::deque<KeyStep> steps;
  for (;;) {
    OSC_ASSIGN_OR_RETURN(std::optional<KeyStep> step, reader.Next());
    if (!step) return steps;
    steps.push_back(std::move(*step));
  }
}

std::string KeyScriptForm(std::string_view key) {
  if (key == kLessThan) return "<" + std::string(kLessThanName) + ">";
  if (const std::optional<NamedKey> named = FindNamedKey(key)) {
    const std::string_view name = EntryOf(*named).script_name;
    if (!name.empty()) return "<" + std::string(name) + ">";
  }
  if (const std::optional<char> letter = CtrlLetterOf(key)) {
    return "<" + std::string(kCtrlPrefix) + Upper(*letter) + ">";
  }
  if (const std::optional<char> c = AltCharacterOf(key)) {
    return "<" + std::string(kAltPrefix) + Upper(*c) + ">";
  }
  if (IsExtended(key)) {
    return "<" + std::string(kScanPrefix) + std::to_string(ScanCodeOf(key)) + ">";
  }
  if (key.size() != 1) return "";
  std::string form;
  AppendUtf8(form, kCp437ToUnicode[static_cast<std::uint8_t>(key[0])]);
  return form;
}

std::optional<KeyStep> KeyList::Next() {
  if (keys_.empty()) return std::nullopt;
  KeyStep step = std::move(keys_.front());
  keys_.pop_front();
  return step;
}

std::optional<KeyStep> ScriptReplay::Next() {
  if (left_ == 0) return std::nullopt;
  Result<std::optional<KeyStep>, KeyScriptError> step = reader_.Next();
  if (!step || !*step) {
    left_ = 0;
    // A source's own failure names it; anything else means the script is not the one checked.
    if (!step && step.failure().kind == KeyScriptError::Kind::kUnreadable) {
      fault_ = Failure{step.failure().message};
    } else {
      fault_ = Failure{"el guion ha cambiado desde que se comprob\u00f3: " +
                       (step ? std::string("acaba antes") : step.failure().message)};
    }
    return std::nullopt;
  }
  --left_;
  return std::move(*step);
}

}  // namespace display
