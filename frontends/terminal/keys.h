#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace frontends {

// One thing the terminal sent: a key, or an answer to a question the front-end asked it.
struct TerminalEvent {
  enum class Kind {
    kKey,                 // `key` holds the key string
    kDeviceAttributes,    // primary device attributes (CSI ? ... c); `numbers` holds them
    kWindowReport,        // CSI n ; a ; b t; `numbers` holds n, a, b (6: the cell's height, width)
    kGraphicsAttributes,  // CSI ? item ; status ; values S: a graphics attribute; `numbers`
    kGraphicsReply,       // a graphics protocol reply (APC G ... ST); `key` holds its text
  };
  Kind kind = Kind::kKey;
  std::string key;
  std::vector<int> numbers;
  bool operator==(const TerminalEvent&) const = default;
};

// Turns the bytes a terminal sends in raw mode into key strings: one byte for a character (UTF-8
// mapped to code page 437), byte 0 and the PC scan code for an extended key. Bytes may arrive in
// any pieces; a sequence split across reads is decoded whole. A decoder holds no clock: while
// Pending() is true the caller waits a short while for more bytes and then calls Flush(), which
// is how a lone Esc is told apart from the start of a sequence.
class KeyDecoder {
 public:
  // Decodes what has arrived; complete events are appended to `events`.
  void Feed(std::string_view bytes, std::vector<TerminalEvent>& events);

  // True while the bytes so far may be the start of a longer sequence.
  bool Pending() const { return !pending_.empty(); }

  // No more bytes came in time: what is pending is taken as it stands (a lone Esc is the Esc
  // key, Esc and one character the Alt form of that character); an unfinished sequence is
  // dropped.
  void Flush(std::vector<TerminalEvent>& events);

 private:
  std::string pending_;
};

}  // namespace frontends
