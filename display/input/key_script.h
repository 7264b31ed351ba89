#pragma once

// Key scripts: UTF-8 characters typed as themselves, named keys in angle brackets such as <Enter>
// or <F1>, <lt> for '<'. Line ends type nothing, so that a script can be laid out over several
// lines. The names are those of the key table (display/input/keys.h) and their other spellings
// there, with <Alt-X> and <Ctrl-X> for X a letter (Alt also with a digit) and <Scan-N> for the
// extended key of any scan code N. <Foto> is no key: it marks a point where the screen is saved,
// which the program never sees.
//
// A script is read as a stream, a piece at a time, in memory of its own that does not grow with
// the script: it is checked whole before anything starts, then read again as the program asks for
// its keys.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/input/key_step.h"
#include "display/result.h"

namespace display {

// The name of a script's <Foto>, which the reader gives as a PictureRequest.
inline constexpr std::string_view kPictureName = "Foto";

// The longest script read, in bytes: a longer one, or endless input, is refused.
inline constexpr std::uint64_t kMaxKeyScriptBytes = std::uint64_t{64} << 20;
inline constexpr std::string_view kMaxKeyScriptSize = "64 MiB";

// Where the bytes of a script come from, a piece at a time.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // Puts up to `size` bytes into `into` and tells how many; 0 only at the end of the script. A
  // failure names the script and the reason.
  virtual Result<std::size_t> Read(char* into, std::size_t size) = 0;
};

// A script held in memory.
class StringSource : public ScriptSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  Result<std::size_t> Read(char* into, std::size_t size) override;

 private:
  std::string_view text_;
};

// Where and why a key script was refused.
struct KeyScriptError {
  enum class Kind {
    kBadPlace,    // the script is wrong at `offset`
    kTooLong,     // it goes on past kMaxKeyScriptBytes
    kUnreadable,  // its source failed; the message is the source's
  };
  std::size_t offset = 0;  // byte offset into the script, from 0
  std::string message;
  Kind kind = Kind::kBadPlace;
};

// Whether a script may hold <Foto>: where the screen it saves has nowhere to go, the reason
// (Spanish, for the message that refuses the script at its first <Foto>).
struct PictureRule {
  std::optional<std::string> refused;
};

// Reads the steps of a script one at a time: its key strings, and its <Foto> marks as pictures.
class KeyScriptReader {
 public:
  explicit KeyScriptReader(ScriptSource& source, std::uint64_t limit = kMaxKeyScriptBytes,
                           PictureRule pictures = {});

  // The next key string or <Foto>; nullopt at the end of the script.
  Result<std::optional<KeyStep>, KeyScriptError> Next();

  // What the user reads of a refusal that Next gave: `where` names the script ("--keys" or the
  // file); a bad place comes with its byte, counted from 1 as editors count, and its line and
  // column where the script has several lines, the script's text around it and a mark under the
  // offending character. Reads on to find the end of that line.
  std::string Describe(const KeyScriptError& error, std::string_view where);

 private:
  struct Shown;
  bool Ensure(std::size_t bytes);
  // At the start, passes over a byte-order mark, which an editor put there: no character.
  void SkipByteOrderMark();
  void Refill();
  KeyScriptError BadPlace(std::string message) const;
  std::optional<KeyScriptError> Stalled() const;
  Result<std::optional<KeyStep>, KeyScriptError> ReadName();
  // The name of the key after the '<' at the place, when it holds characters no name has but
  // reads as one, ended by '>'.
  std::optional<std::string> OddName();
  std::uint64_t Here() const { return base_ + at_; }
  Shown ShowAt(std::size_t at);
  // For Describe: the characters of the place's line before it, at most kContext of them ("…"
  // first when cut), with the column the mark stands at under them; then the place and what
  // follows it on its line, telling whether its line end came; then reading on to the end of the
  // place's line, telling whether there is one.
  std::string TextBefore(std::size_t& mark);
  bool AppendTextAfter(std::string& text);
  bool FindLineEnd();

  ScriptSource& source_;
  std::uint64_t limit_;
  PictureRule pictures_;
  std::string buffer_;       // bytes from base_ on, with some of those already parsed
  std::uint64_t base_ = 0;   // the offset in the script of buffer_[0]
  std::size_t at_ = 0;       // where the parse is in buffer_
  std::uint64_t token_ = 0;  // where the key being parsed starts
  bool ended_ = false;       // the source has no more
  bool too_long_ = false;
  std::optional<Failure> unreadable_;
  // The line of token_ (from 1), where it starts and how many characters precede token_ on it.
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;
  std::uint64_t column_ = 0;
  bool after_cr_ = false;  // the last byte was a CR, so an LF now ends no other line
};

// Checks a whole script, reading it as a stream: the number of its steps (keys and <Foto>), or
// what the user reads of its refusal (see KeyScriptReader::Describe). How many of the steps are
// <Foto> goes to `picture_count` where one is given.
Result<std::uint64_t> CheckKeyScript(ScriptSource& source, std::string_view where,
                                     PictureRule pictures = {},
                                     std::uint64_t* picture_count = nullptr);

// Turns a script held in memory into its steps: key strings, and a picture for each <Foto>.
Result<std::deque<KeyStep>, KeyScriptError> ParseKeyScript(std::string_view script);

// The script form of one key string, so that typed keys can be recorded and replayed: parsing it
// gives the key string back. Every key string of one byte, or of byte 0 and a scan code, has one;
// anything else has none (empty).
std::string KeyScriptForm(std::string_view key);

// The steps of a script handed out one at a time, as it types them: key strings, and pictures
// where it saves the screen.
class KeySequence {
 public:
  virtual ~KeySequence() = default;
  // The next step; nullopt once there are no more.
  virtual std::optional<KeyStep> Next() = 0;
  // How many are still to come.
  virtual std::size_t Left() const = 0;
  // Why the steps ended before their count, if they did: their source failed, or no longer reads
  // as it was checked.
  virtual std::optional<Failure> Fault() const { return std::nullopt; }
};

class KeyList : public KeySequence {
 public:
  explicit KeyList(std::deque<KeyStep> keys) : keys_(std::move(keys)) {}
  std::optional<KeyStep> Next() override;
  std::size_t Left() const override { return keys_.size(); }

 private:
  std::deque<KeyStep> keys_;
};

// A checked script read again, key by key, from its source. Were the source to fail or to differ
// from what was checked, the keys end at its first fault, which Fault tells.
class ScriptReplay : public KeySequence {
 public:
  ScriptReplay(std::unique_ptr<ScriptSource> source, std::uint64_t keys)
      : source_(std::move(source)), reader_(*source_), left_(keys) {}
  std::optional<KeyStep> Next() override;
  std::size_t Left() const override { return static_cast<std::size_t>(left_); }
  std::optional<Failure> Fault() const override { return fault_; }

 private:
  std::unique_ptr<ScriptSource> source_;
  KeyScriptReader reader_;
  std::uint64_t left_;
  std::optional<Failure> fault_;
};

}  // namespace display
