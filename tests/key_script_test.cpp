#include "display/input/key_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <vector>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace {

using namespace std::string_literals;
using Keys = std::deque<display::KeyStep>;

constexpr display::PictureRequest kFoto;

Keys Parse(std::string_view script) {
  display::Result<Keys, display::KeyScriptError> keys = display::ParseKeyScript(script);
  if (keys) return *keys;
  ADD_FAILURE() << "byte " << keys.failure().offset << ": " << keys.failure().message;
  return Keys{};
}

TEST(ParseKeyScript, CharactersAndNamedKeys) {
  struct Case {
    std::string script;
    Keys keys;
  } cases[] = {
      {"", {}},
      {"xyz<Left>", {"x", "y", "z", "\0K"s}},
      {"F500<Enter>", {"F", "5", "0", "0", "\r"}},
      // Names are read without regard to case.
      {"<esc><ENTER><bs><TaB><lt><LT>", {"\x1b", "\r", "\b", "\t", "<", "<"}},
      {"<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del>",
       {"\0H"s, "\0P"s, "\0K"s, "\0M"s, "\0G"s, "\0O"s, "\0I"s, "\0Q"s, "\0R"s, "\0S"s}},
      {"<F1><F2><F9><F10><F11><F12>", {"\0;"s, "\0<"s, "\0C"s, "\0D"s, "\0\x85"s, "\0\x86"s}},
      // A '>' on its own is typed as itself.
      {"a>b", {"a", ">", "b"}},
      // Code page 437 letters; the micro sign and the Greek mu are both byte 0xE6.
      {"Tensi\u00f3n \u00f1 \u00b5\u03bc \u2588",
       {"T", "e", "n", "s", "i", "\xA2", "n", " ", "\xA4", " ", "\xE6", "\xE6", " ", "\xDB"}},
      // The glyphs of the low codes stand for those bytes.
      {"\u263a\u266a\u2302", {"\x01", "\x0D", "\x7F"}},
      // Line ends type nothing.
      {"a\nb\r\nc\r<Enter>\n", {"a", "b", "c", "\r"}},
      // Alt with a letter or a digit, Ctrl with a letter, any extended key by its scan code.
      {"<Alt-X><alt-x><ALT-Z><Alt-1><Alt-0>",
       {"\0\x2D"s, "\0\x2D"s, "\0\x2C"s, "\0\x78"s, "\0\x81"s}},
      {"<Ctrl-A><ctrl-z><Ctrl-M>", {"\x01", "\x1A", "\r"}},
      {"<Scan-0><Scan-15><scan-072><Scan-255>", {"\0\0"s, "\0\x0F"s, "\0H"s, "\0\xFF"s}},
      // A byte-order mark first, as some editors write it, is no key.
      {"\xEF\xBB\xBF"
       "ab",
       {"a", "b"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\n<Up>", {"\0H"s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Parse(c.script), c.keys);
  }
}

// Editors', terminals' and the Spanish keyboard's names for the keys are read as those keys, in
// any case; a recording still writes each key by the key table's one name.
TEST(ParseKeyScript, OtherSpellingsOfTheKeys) {
  struct Case {
    std::string script;
    Keys keys;
  } cases[] = {
      {"f500<Return>", {"f", "5", "0", "0", "\r"}},
      {"<CR><cr><Intro><INTRO>", {"\r", "\r", "\r", "\r"}},
      {"<Escape><escape>", {"\x1b", "\x1b"}},
      {"<Backspace><BSpace><Retroceso>", {"\b", "\b", "\b"}},
      {"<PageUp><RePag><PageDown><AvPag>", {"\0I"s, "\0I"s, "\0Q"s, "\0Q"s}},
      {"<Insert><Delete><Supr><Inicio><Fin>", {"\0R"s, "\0S"s, "\0S"s, "\0G"s, "\0O"s}},
      {"<Shift-Tab><shift-tab>", {"\0\x0F"s, "\0\x0F"s}},
      {"a<Space>b<spc><Espacio>", {"a", " ", "b", " ", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Parse(c.script), c.keys);
  }
  for (const display::KeyNameAlias& alias : display::kKeyNameAliases) {
    SCOPED_TRACE(alias.name);
    EXPECT_EQ(Parse("<" + std::string(alias.name) + ">"), Keys{std::string(alias.key)});
    EXPECT_EQ(display::KeyScriptForm(alias.key).find(alias.name), std::string::npos);
  }
  EXPECT_EQ(display::KeyScriptForm(" "), " ");
}

// No two names mean two things: the key table's names, their other spellings, <lt> and <Foto>
// differ in more than case, and none starts like a name with a letter or a number after it.
TEST(ParseKeyScript, EveryNameOfTheTableIsItsOwn) {
  const auto lower = [](std::string_view name) {
    std::string text(name);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::vector<std::string> names = {"lt", lower(display::kPictureName)};
  for (const display::NamedKeyEntry& entry : display::kNamedKeys) {
    if (!entry.script_name.empty()) names.push_back(lower(entry.script_name));
  }
  for (const display::KeyNameAlias& alias : display::kKeyNameAliases) {
    names.push_back(lower(alias.name));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_LE(names[i].size(), 16u);
    for (const std::string_view prefix : {"alt-", "ctrl-", "scan-"}) {
      EXPECT_FALSE(names[i].starts_with(prefix));
    }
    for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
  }
}

// <Foto> is no key: the reader gives it as a step of its own, a picture, wherever it stands.
TEST(ParseKeyScript, AFotoIsAStepOfItsOwn) {
  EXPECT_EQ(Parse("<Foto>F5<Enter><foto>\n<FOTO>x<Foto>"),
            (Keys{kFoto, "F", "5", "\r", kFoto, kFoto, "x", kFoto}));
  EXPECT_TRUE(display::IsPicture(Parse("<Foto>").front()));
  for (const display::NamedKeyEntry& entry : display::kNamedKeys) {
    const std::string form = display::KeyScriptForm(entry.string());
    SCOPED_TRACE(form);
    EXPECT_FALSE(display::IsPicture(Parse(form).front()));
  }
}

TEST(ParseKeyScript, EveryCharacterOfTheFontIsAccepted) {
  for (std::size_t i = 0; i < display::kUnicodeToCp437Size; ++i) {
    const display::UnicodeToCp437Entry& entry = display::kUnicodeToCp437[i];
    // '<' opens a key name; it is written <lt>.
    if (entry.code_point == U'<') continue;
    std::string script;
    display::AppendUtf8(script, entry.code_point);
    SCOPED_TRACE(static_cast<unsigned>(entry.code_point));
    EXPECT_EQ(Parse(script), Keys{std::string(1, static_cast<char>(entry.byte))});
  }
}

TEST(ParseKeyScript, BadScriptsAreRefusedAtTheirPlace) {
  struct Case {
    std::string script;
    std::size_t offset;
    std::string message_part;
  } cases[] = {
      {"<Nope>", 0, "desconocido: <Nope>"},
      {"xyz<Nope>", 3, "<Nope>"},
      {"ab<>", 2, "desconocido: <>"},
      {"ab<Left", 2, "<lt>"},
      {"a < b", 2, "<lt>"},
      {"<F1 >", 0, "<lt>"},
      {"<Left<Right>", 0, "<lt>"},
      {"ab\xC3", 2, "UTF-8"},
      {"ab\xC3(", 2, "0xC3"},
      {"\x80", 0, "UTF-8"},
      {"ok\xC0\xAF", 2, "UTF-8"},        // overlong '/'
      {"\xE0\x80\xBC", 0, "UTF-8"},      // overlong '<'
      {"\xED\xA0\x80", 0, "UTF-8"},      // a surrogate
      {"\xF4\x90\x80\x80", 0, "UTF-8"},  // beyond U+10FFFF
      {"\xFF", 0, "UTF-8"},
      {"5 \u20ac", 2, "U+20AC"},  // no code page 437 byte
      {"\u00e9\u6f22", 2, "U+6F22"},
      {"a\tb", 1, "<Tab>"},  // control characters have names instead
      {"\x1b", 0, "<Esc>"},
      {"\x01", 0, "U+0001"},
      {std::string("a\0b", 3), 1, "U+0000"},
      {"\x11", 0, "<Ctrl-Q>"},
      {"<Alt-XY>", 0, "desconocido: <Alt-XY>"},
      // A name of characters no name has is told by its name.
      {"<Alt-!>", 0, "desconocido: <Alt-!>"},
      {"<Ctrl-@>", 0, "desconocido: <Ctrl-@>"},
      {"x<Ctrl-[>", 1, "desconocido: <Ctrl-[>"},
      {"<Alt-\u00f1>", 0, "desconocido: <Alt-\u00f1>"},
      {"<Alt-\xC3>", 0, "<lt>"},
      {"<Alt-\x01>", 0, "<lt>"},
      {"<Alt-a<Up>", 0, "<lt>"},
      // A byte-order mark is one only first.
      {"a\xEF\xBB\xBF", 1, "U+FEFF"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", 3, "U+FEFF"},
      {"\xEF\xBB", 0, "UTF-8"},
      {"<Ctrl-1>", 0, "desconocido: <Ctrl-1>"},
      {"<Scan-256>", 0, "desconocido: <Scan-256>"},
      {"<Scan-1000>", 0, "desconocido: <Scan-1000>"},
      {"<Scan->", 0, "desconocido: <Scan->"},
      {"<Alt->", 0, "desconocido: <Alt->"},
      // However long a name, the message quotes only its start.
      {"ab<" + std::string(1 << 20, 'n') + ">", 2,
       "desconocido: <nnnnnnnnnnnnnnnn\u2026; se conocen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto keys = display::ParseKeyScript(c.script);
    ASSERT_FALSE(keys.ok());
    const display::KeyScriptError& error = keys.failure();
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
    EXPECT_LT(error.message.size(), 400u);
  }
}

TEST(KeyScriptForm, NamesForKeysAndGlyphsForCharacters) {
  EXPECT_EQ(display::KeyScriptForm("x"), "x");
  EXPECT_EQ(display::KeyScriptForm("\0H"s), "<Up>");
  EXPECT_EQ(display::KeyScriptForm("\0\x86"s), "<F12>");
  EXPECT_EQ(display::KeyScriptForm("\r"), "<Enter>");
  EXPECT_EQ(display::KeyScriptForm("\x1b"), "<Esc>");
  EXPECT_EQ(display::KeyScriptForm("<"), "<lt>");
  EXPECT_EQ(display::KeyScriptForm("\xA4"), "\u00f1");
  // Alt with a letter or a digit, Ctrl with a letter, and any other extended key by its scan
  // code (Shift+Tab has no name of its own).
  EXPECT_EQ(display::KeyScriptForm("\0\x2D"s), "<Alt-X>");
  EXPECT_EQ(display::KeyScriptForm("\0\x78"s), "<Alt-1>");
  EXPECT_EQ(display::KeyScriptForm("\0\x81"s), "<Alt-0>");
  EXPECT_EQ(display::KeyScriptForm("\x11"), "<Ctrl-Q>");
  EXPECT_EQ(display::KeyScriptForm("\x0A"), "<Ctrl-J>");
  EXPECT_EQ(display::KeyScriptForm("\0\x0F"s), "<Scan-15>");
  EXPECT_EQ(display::KeyScriptForm("\0\0"s), "<Scan-0>");
  EXPECT_EQ(display::KeyScriptForm("\0\xFF"s), "<Scan-255>");
  // Nothing else is a key string.
  EXPECT_EQ(display::KeyScriptForm(""), "");
  EXPECT_EQ(display::KeyScriptForm("ab"), "");
  EXPECT_EQ(display::KeyScriptForm("\0\x48\x48"s), "");
}

// Every key string there is, one byte or byte 0 and any scan code, can be recorded and replayed.
TEST(KeyScriptForm, ParsesBackToTheSameKeys) {
  std::vector<std::string> keys;
  keys.reserve(512);
  for (int byte = 0; byte < 256; ++byte) keys.emplace_back(1, static_cast<char>(byte));
  for (int scan_code = 0; scan_code < 256; ++scan_code) {
    keys.push_back(display::ExtendedKey(static_cast<std::uint8_t>(scan_code)));
  }
  std::string script;
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    const std::string form = display::KeyScriptForm(key);
    EXPECT_EQ(Parse(form), Keys{key});
    script += form;
  }
  // The forms are self-delimiting, so a whole session's keys read back in one piece.
  EXPECT_EQ(Parse(script), Keys(keys.begin(), keys.end()));
}

// Every key of the key table with a script name is written by it, in any case, and read back as
// its key string; a key without one has no form.
TEST(KeyScriptForm, EveryNamedKeyByItsName) {
  for (const display::NamedKeyEntry& entry : display::kNamedKeys) {
    SCOPED_TRACE(testing::PrintToString(entry.string()));
    if (entry.script_name.empty()) {
      EXPECT_EQ(display::KeyScriptForm(entry.string()),
                "<Scan-" + std::to_string(display::ScanCodeOf(entry.string())) + ">");
      continue;
    }
    const std::string form = "<" + std::string(entry.script_name) + ">";
    EXPECT_EQ(display::KeyScriptForm(entry.string()), form);
    std::string lower = form;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Parse(form + lower),
              (Keys{std::string(entry.string()), std::string(entry.string())}));
  }
}

}  // namespace

// A script handed out a few bytes at a time, as a pipe may; failing after `fail_at` bytes if set.
class Trickle : public display::ScriptSource {
 public:
  Trickle(std::string text, std::size_t piece, std::size_t fail_at = std::string::npos)
      : text_(std::move(text)), piece_(piece), fail_at_(fail_at) {}
  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    if (at_ >= fail_at_) return display::Failure{"no se puede leer el guion s: error de E/S"};
    const std::size_t n = std::min({size, piece_, text_.size() - at_, fail_at_ - at_});
    text_.copy(into, n, at_);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t piece_, at_ = 0, fail_at_;
};

// The keys, or the message, of a script read in pieces of a size.
std::string Checked(const std::string& script, std::size_t piece) {
  Trickle source(script, piece);
  const display::Result<std::uint64_t> keys = display::CheckKeyScript(source, "s");
  return keys ? std::to_string(*keys) + " teclas" : keys.failure().message;
}

TEST(CheckKeyScript, InAnyPiecesTheSameKeysAndTheSameMessage) {
  const std::string long_line(1000, 'x');
  const std::string scripts[] = {
      "F500<Enter>\nT2<Enter>\n",
      "F500<Enter>\nT2<Entre>\n",
      "\u00f1\u00b5<F12>\u2588<Alt-X><Scan-200>\r\n<Ctrl-Q>",
      "ab\xC3",
      "\u00f1\u00f1\u00f1\xE2\x82",
      long_line + "<Nope>" + long_line,
      "a\r\n" + long_line + "\u00f1<Left" + long_line + "\n",
      "<" + long_line + ">",
      "x\u20ac",
      "\xEF\xBB\xBF<Up>x<Ctrl-@>",
      "\xEF\xBB",
      // A name of characters of several bytes each, past the longest name's bytes (the fuzzer's).
      std::string("L66r><F\xEF\xBB\xBF") + "05EYvernver?0L><F05",
      "<\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1\u00f1>",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script.substr(0, 40));
    const std::string whole = Checked(script, script.size() + 1);
    for (const std::size_t piece : {1, 2, 3, 5, 7, 64}) EXPECT_EQ(Checked(script, piece), whole);
    // Read key by key, the same keys as parsed whole.
    const auto parsed = display::ParseKeyScript(script);
    if (!parsed) continue;
    Trickle source(script, 3);
    display::KeyScriptReader reader(source);
    Keys read;
    for (auto key = reader.Next(); key && *key; key = reader.Next()) read.push_back(**key);
    EXPECT_EQ(read, *parsed);
  }
}

TEST(CheckKeyScript, TheMessageShowsTheLineAroundThePlace) {
  const std::string x(1000, 'x'), y(1000, 'y');
  const std::string unknown = "nombre de tecla desconocido: <Nope>; se conocen ";
  struct Case {
    std::string script, head, context, mark;
  } cases[] = {
      {"F1.5<Enter>\u00d1<Nope>T", "s, byte 14: ", "F1.5<Enter>\u00d1<Nope>T",
       std::string(12, ' ') + "^"},
      // Far into a line: thirty characters each side, the rest cut off.
      {x + "<Nope>" + y,
       "s, byte 1001: ", "\u2026" + x.substr(0, 30) + "<Nope>" + y.substr(0, 25) + "\u2026",
       std::string(31, ' ') + "^"},
      // A line end before the place or at the end of its line gives the line and the column,
      // however far on that end is.
      {"a\r\n" + x + "<Nope>", "s, l\u00ednea 2, columna 1001 (byte 1004): ",
       "\u2026" + x.substr(0, 30) + "<Nope>", std::string(31, ' ') + "^"},
      {"<Nope>" + std::string(200000, 'y') + "\nz",
       "s, l\u00ednea 1, columna 1 (byte 1): ", "<Nope>" + y.substr(0, 25) + "\u2026", "^"},
      // Bytes that are not UTF-8 and control characters show as '?'.
      {"<Nope>\u00f1\t\xC3(", "s, byte 1: ",
       "<Nope>\u00f1??"
       "(",
       "^"},
      // A byte-order mark first counts as its bytes but shows as nothing.
      {"\xEF\xBB\xBF<Nope>", "s, byte 4: ", "<Nope>", "^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const std::string message = Checked(c.script, 64);
    ASSERT_EQ(message.rfind(c.head + unknown, 0), 0u) << message;
    EXPECT_NE(message.find("\n  " + c.context + "\n  " + c.mark), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.rfind('\n')), "\n  " + c.mark);
  }
}

// A place is told by its byte and its column counted from 1, as editors count.
TEST(CheckKeyScript, PlacesAreCountedFromOne) {
  const struct {
    std::string script, head;
  } cases[] = {
      {"<Entr>", "s, byte 1: "},
      {"f500<Entr>", "s, byte 5: "},
      // A byte is a byte: the \u00f1 takes two.
      {"\u00f1<Entr>", "s, byte 3: "},
      {"ab\ncd<Entr>", "s, l\u00ednea 2, columna 3 (byte 6): "},
      {"<Entr>\n", "s, l\u00ednea 1, columna 1 (byte 1): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Checked(c.script, 64).rfind(c.head + "nombre de tecla desconocido: <Entr>", 0), 0u)
        << Checked(c.script, 64);
  }
}

// Where no picture can be saved, a script is refused at its first <Foto>, with the reason;
// elsewhere each <Foto> counts as a step.
TEST(CheckKeyScript, AFotoIsRefusedWhereNoPictureCanBeSaved) {
  for (const std::size_t piece : {1, 5, 64}) {
    Trickle refused("ab\n<Up><foto>c<Foto>", piece);
    const display::Result<std::uint64_t> keys =
        display::CheckKeyScript(refused, "s", {"no vale aqu\u00ed"});
    ASSERT_FALSE(keys);
    EXPECT_EQ(keys.failure().message,
              "s, l\u00ednea 2, columna 5 (byte 8): <foto> no vale aqu\u00ed\n  <Up><foto>c<Foto>\n"
              "      ^");
    Trickle allowed("ab\n<Up><foto>c<Foto>", piece);
    const display::Result<std::uint64_t> steps = display::CheckKeyScript(allowed, "s");
    ASSERT_TRUE(steps);
    EXPECT_EQ(*steps, 6u);
  }
}

// Endless input is refused once it passes the limit, and a source that fails is reported as it
// says.
TEST(CheckKeyScript, EndlessOrUnreadableInput) {
  class Endless : public display::ScriptSource {
   public:
    display::Result<std::size_t> Read(char* into, std::size_t size) override {
      std::fill_n(into, size, 'a');
      return size;
    }
  } endless;
  const display::Result<std::uint64_t> keys = display::CheckKeyScript(endless, "s");
  ASSERT_FALSE(keys);
  EXPECT_EQ(keys.failure().message, "s: el guion pasa de 64 MiB, lo m\u00e1s largo que se lee");

  // A limit of ten bytes: ten keys are a script, eleven too long.
  for (const auto& [script, ok] : {std::pair{"0123456789", true}, {"0123456789a", false}}) {
    display::StringSource source(script);
    display::KeyScriptReader reader(source, 10);
    std::size_t read = 0;
    auto key = reader.Next();
    for (; key && *key; key = reader.Next()) ++read;
    EXPECT_EQ(key.ok(), ok) << script;
    EXPECT_EQ(read, 10u);
    if (!ok) {
      EXPECT_EQ(key.failure().kind, display::KeyScriptError::Kind::kTooLong);
    }
  }

  Trickle failing("abc<Up>def", 2, 5);
  const display::Result<std::uint64_t> unreadable = display::CheckKeyScript(failing, "s");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.failure().message, "no se puede leer el guion s: error de E/S");
}

// A checked script read again hands out the keys it was checked to have, counting down; a source
// that no longer reads as checked ends the keys at its first fault.
TEST(ScriptReplay, TheCheckedKeysOneByOne) {
  display::ScriptReplay replay(std::make_unique<Trickle>("a<Up>\nb", 1), 3);
  EXPECT_EQ(replay.Left(), 3u);
  EXPECT_EQ(replay.Next(), display::KeyStep("a"));
  EXPECT_EQ(replay.Next(), display::KeyStep("\0H"s));
  EXPECT_EQ(replay.Left(), 1u);
  EXPECT_EQ(replay.Next(), display::KeyStep("b"));
  EXPECT_EQ(replay.Next(), std::nullopt);
  EXPECT_EQ(replay.Left(), 0u);

  display::ScriptReplay changed(std::make_unique<Trickle>("ab<Nope>cd", 4), 6);
  EXPECT_EQ(changed.Next(), display::KeyStep("a"));
  EXPECT_EQ(changed.Next(), display::KeyStep("b"));
  EXPECT_EQ(changed.Next(), std::nullopt);
  EXPECT_EQ(changed.Left(), 0u);
  EXPECT_EQ(changed.Next(), std::nullopt);
}

// A replay whose keys end before their count tells why: its source's own failure, or that the
// script is no longer the one checked.
TEST(ScriptReplay, KeysThatEndEarlyTellWhy) {
  struct Case {
    std::unique_ptr<display::ScriptSource> source;
    std::uint64_t keys;
    std::string fault;  // empty: none
  } cases[] = {
      {std::make_unique<Trickle>("ab", 1), 2, ""},
      {std::make_unique<Trickle>("ab<Nope>cd", 4), 6,
       "el guion ha cambiado desde que se comprob\u00f3: nombre de tecla desconocido: <Nope>"},
      {std::make_unique<Trickle>("ab", 1), 3,
       "el guion ha cambiado desde que se comprob\u00f3: acaba antes"},
      {std::make_unique<Trickle>("abcd", 1, 2), 4, "no se puede leer el guion s: error de E/S"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.fault);
    display::ScriptReplay replay(std::move(c.source), c.keys);
    while (replay.Next()) {
    }
    const std::optional<display::Failure> fault = replay.Fault();
    if (c.fault.empty()) {
      EXPECT_FALSE(fault);
    } else {
      ASSERT_TRUE(fault);
      EXPECT_EQ(fault->message.substr(0, c.fault.size()), c.fault);
    }
  }
}
