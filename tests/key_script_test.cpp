#include "display/input/key_script.h"

#include <gtest/gtest.h>

#include <cctype>

#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"

namespace {

using namespace std::string_literals;
using Keys = std::deque<std::string>;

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Parse(c.script), c.keys);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto keys = display::ParseKeyScript(c.script);
    ASSERT_FALSE(keys.ok());
    const display::KeyScriptError& error = keys.failure();
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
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
  // An extended key that the script has no name for (Shift+Tab) has no form.
  EXPECT_EQ(display::KeyScriptForm("\0\x0F"s), "");
  EXPECT_EQ(display::KeyScriptForm(""), "");
}

TEST(KeyScriptForm, ParsesBackToTheSameKeys) {
  Keys keys;
  for (int byte = 0; byte < 256; ++byte) keys.emplace_back(1, static_cast<char>(byte));
  for (const std::string_view name :
       {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1",
        "F2", "F3",   "F4",   "F5",    "F6",   "F7",  "F8",   "F9",   "F10", "F11", "F12"}) {
    keys.push_back(Parse("<" + std::string(name) + ">").at(0));
  }
  std::string script;
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    const std::string form = display::KeyScriptForm(key);
    EXPECT_EQ(Parse(form), Keys{key});
    script += form;
  }
  // The forms are self-delimiting, so a whole session's keys read back in one piece.
  EXPECT_EQ(Parse(script), keys);
}

// Every key of the key table with a script name is written by it, in any case, and read back as
// its key string; a key without one has no form.
TEST(KeyScriptForm, EveryNamedKeyByItsName) {
  for (const display::NamedKeyEntry& entry : display::kNamedKeys) {
    SCOPED_TRACE(testing::PrintToString(entry.string()));
    if (entry.script_name.empty()) {
      EXPECT_EQ(display::KeyScriptForm(entry.string()), "");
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
