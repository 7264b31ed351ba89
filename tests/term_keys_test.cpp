/*
 * Checks how terminal input becomes keys and answers, and how the terminal's graphics and colour
 * depth are chosen. The decoder tests feed bytes in pieces to a KeyDecoder, which appends events
 * to a list and keeps an unfinished sequence until more bytes or a Flush arrive. Expected keys are
 * mostly written as key scripts and parsed by Script, so these tests also depend on
 * ParseKeyScript. The choice tests are tables of inputs and the result each must give.
 */
#include <gtest/gtest.h>

#include <deque>

#include "display/input/key_script.h"
#include "frontends/terminal/cells.h"
#include "frontends/terminal/keys.h"
#include "frontends/terminal/terminal.h"

namespace {

using namespace std::string_literals;
using frontends::TerminalEvent;
using Keys = std::vector<std::string>;

// Key strings written as a key script.
Keys Script(std::string_view script) {
  // A script that does not parse fails the test but still returns, with no keys, so the remaining
  // cases run.
  const auto steps = display::ParseKeyScript(script);
  if (!steps) {
    ADD_FAILURE() << steps.failure().message;
    return Keys{};
  }
  Keys keys;
  // std::get throws if a step holds something other than a key string, so the scripts here must
  // consist of keys alone.
  for (const display::KeyStep& step : *steps) keys.push_back(std::get<std::string>(step));
  return keys;
}

// The events of these pieces of input, read one after another; Flush at the end if asked.
std::vector<TerminalEvent> Decode(const std::vector<std::string>& pieces, bool flush) {
  frontends::KeyDecoder decoder;
  std::vector<TerminalEvent> events;
  for (const std::string& piece : pieces) decoder.Feed(piece, events);
  if (flush) decoder.Flush(events);
  // Checked for every input: nothing may be left waiting at the end, so a case that ends in the
  // middle of a sequence has to ask for the flush.
  EXPECT_FALSE(decoder.Pending());
  return events;
}

// Keeps the key events in their order and drops the others, such as the terminal's answers.
Keys KeysOf(const std::vector<TerminalEvent>& events) {
  Keys keys;
  for (const TerminalEvent& event : events) {
    if (event.kind == TerminalEvent::Kind::kKey) keys.push_back(event.key);
  }
  return keys;
}

// Each row is decoded twice, whole and byte by byte, and must give the same keys both times.
// Modifiers on arrows and F1 are expected to be dropped, and sequences that stand for no key must
// vanish without harming the text after them.
TEST(KeyDecoder, SequencesToKeyStrings) {
  struct Case {
    const char* what;
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x1bf" would be read as one escape, not as Esc and the letter f.
    std::string bytes;
    // Extended keys are a zero byte and a code, as in Alt+F, "\0\x21". They are written with the s
    // suffix, since a plain literal would end at the zero.
    Keys keys;
    bool flush = false;  // no more bytes come in time: the pending ones are taken as they stand
  } cases[] = {
      {"letters", "fFtT0.", Script("fFtT0.")},
      {"Enter as CR or LF", "\r\n", Script("<Enter><Enter>")},
      {"Backspace as DEL or BS", "\x7f\b", Script("<BS><BS>")},
      {"Tab", "\t", Script("<Tab>")},
      {"arrows, CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", Script("<Up><Down><Right><Left>")},
      {"arrows, SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", Script("<Up><Down><Right><Left>")},
      {"arrows with modifiers", "\x1b[1;5C\x1b[1;2A", Script("<Right><Up>")},
      {"F1, every form", "\x1bOP\x1b[11~\x1b[[A\x1b[1;2P", Script("<F1><F1><F1><F1>")},
      {"F2-F4, SS3", "\x1bOQ\x1bOR\x1bOS", Script("<F2><F3><F4>")},
      {"F2-F5, CSI ~", "\x1b[12~\x1b[13~\x1b[14~\x1b[15~", Script("<F2><F3><F4><F5>")},
      {"F2-F5, Linux console", "\x1b[[B\x1b[[C\x1b[[D\x1b[[E", Script("<F2><F3><F4><F5>")},
      {"F6-F12", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       Script("<F6><F7><F8><F9><F10><F11><F12>")},
      {"Home and End, every form", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       Script("<Home><End><Home><End><Home><End><Home><End>")},
      {"Ins, Del, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Script("<Ins><Del><PgUp><PgDn>")},
      {"keypad in application mode", "\x1bOM\x1bOp\x1bOk", Script("<Enter>0+")},
      {"Shift+Tab", "\x1b[Z", {"\0\x0f"s}},
      {"a lone Esc, once no more comes", "\x1b", Script("<Esc>"), true},
      {"two Esc", "\x1b\x1b", Script("<Esc><Esc>"), true},
      {"Esc and a letter: Alt",
       "\x1b"
       "f\x1b"
       "7",
       {"\0\x21"s, "\0\x7e"s}},
      {"Esc and O with nothing after: Alt+O", "\x1bO", {"\0\x18"s}, true},
      {"an unfinished sequence is dropped", "\x1b[1;", {}, true},
      {"UTF-8 letters", "Tensi\u00f3n \u00f1\u00b5\u03bc",
       Script("Tensi\u00f3n \u00f1\u00b5\u03bc")},
      {"a character code page 437 lacks", "\u20ac!", Script("!")},
      {"bytes that are not UTF-8",
       "\xff"
       "a\xc3(\xc3",
       Script("a("), true},
      {"sequences of no key", "\x1b[200~\x1b[I\x1b[?1;2$yx", Script("x")},
      {"a sequence broken off by another", "\x1b[1\x1b[A", Script("<Up>")},
      {"terminal strings", "\x1b]11;rgb:0/0/0\a\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\y", Script("y")},
      {"Ctrl+C as a byte", "\x03", {"\x03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeysOf(Decode({c.bytes}, c.flush)), c.keys);
    // The same bytes read one at a time: a split sequence is decoded whole.
    std::vector<std::string> bytes;
    // Built with a length of 1, as Feed takes strings and not single characters.
    for (char b : c.bytes) bytes.push_back(std::string(1, b));
    EXPECT_EQ(KeysOf(Decode(bytes, c.flush)), c.keys);
  }
}

// One decoder and one event list are kept throughout, so each check sees all the keys since the
// start.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  frontends::KeyDecoder decoder;
  std::vector<TerminalEvent> events;
  // After these pieces the decoder holds "\x1b[11", which could still become several sequences, so
  // it must stay pending at each step.
  for (const char* piece : {"\x1b", "[", "1", "1"}) {
    decoder.Feed(piece, events);
    EXPECT_TRUE(decoder.Pending()) << piece;
  }
  // The "~" completes F1, and \xc3 opens a two-byte UTF-8 letter in the same piece: the finished
  // key must come out while the half letter waits.
  decoder.Feed("~\xc3", events);
  EXPECT_EQ(KeysOf(events), Script("<F1>"));
  EXPECT_TRUE(decoder.Pending());  // half a letter
  // \xc3 and \xb3 together make U+00F3.
  decoder.Feed("\xb3", events);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(KeysOf(events), Script("<F1>\u00f3"));
}

// Answers arrive in the same stream as typed keys. The q typed just before the device attributes
// must come out as a key, in its place between two answers, and each answer must keep its text or
// its numbers.
TEST(KeyDecoder, AnswersOfTheTerminal) {
  const std::vector<TerminalEvent> events =
      Decode({"\x1b_Gi=31;OK\x1b\\", "\x1b[6;16;8t", "\x1b[?2;0;1000;1000S",
              "q\x1b[?64;1;2;4;6;9;15;18;21;22c"},
             false);
  const std::vector<TerminalEvent> expected = {
      {TerminalEvent::Kind::kGraphicsReply, "i=31;OK", {}},
      {TerminalEvent::Kind::kWindowReport, "", {6, 16, 8}},
      {TerminalEvent::Kind::kGraphicsAttributes, "", {2, 0, 1000, 1000}},
      {TerminalEvent::Kind::kKey, "q", {}},
      {TerminalEvent::Kind::kDeviceAttributes, "", {64, 1, 2, 4, 6, 9, 15, 18, 21, 22}},
  };
  EXPECT_EQ(events, expected);
}

// The first attribute is the terminal's class and the rest are its features. Feature 4 gives sixel
// even when kitty graphics are there too, as {62, 4} shows; kitty is chosen only without it, and
// half blocks when neither is offered. An empty list must be accepted.
TEST(TerminalChoice, GraphicsFromTheAnswers) {
  using frontends::TerminalGraphics;
  struct Case {
    std::vector<int> attributes;
    bool kitty;
    TerminalGraphics graphics;
  } cases[] = {
      {{63, 1, 2, 4, 6, 9, 15, 22}, false, TerminalGraphics::kSixel},  // a VT340 emulation
      {{62, 4}, true, TerminalGraphics::kSixel},
      {{62, 22}, true, TerminalGraphics::kKitty},
      {{1, 2}, false, TerminalGraphics::kHalfBlocks},  // a VT100 with advanced video
      {{4}, false, TerminalGraphics::kHalfBlocks},     // 4 as the class is no feature
      {{}, false, TerminalGraphics::kHalfBlocks},      // no answer in time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    EXPECT_EQ(frontends::ChooseGraphics({c.attributes, c.kitty, 0, 0}), c.graphics);
  }
}

// Either variable can give direct colour: "24bit" does so even though "screen" names no depth, and
// "xterm-direct" does so with an empty first value. A value such as "yes" counts for nothing, so
// the terminal's name decides, and a name without a depth falls back to 16 colours.
TEST(TerminalChoice, ColoursFromTheEnvironment) {
  using frontends::ColourDepth;
  struct Case {
    const char* colorterm;
    const char* term;
    ColourDepth depth;
  } cases[] = {
      {"truecolor", "xterm", ColourDepth::kDirect},
      {"24bit", "screen", ColourDepth::kDirect},
      {"", "xterm-direct", ColourDepth::kDirect},
      {"", "xterm-256color", ColourDepth::k256},
      {"", "tmux-256color", ColourDepth::k256},
      {"", "linux", ColourDepth::k16},
      {"", "xterm", ColourDepth::k16},
      {"yes", "vt340", ColourDepth::k16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colorterm) + " " + c.term);
    EXPECT_EQ(frontends::ChooseColourDepth(c.colorterm, c.term), c.depth);
  }
}

}  // namespace
