// Commands on a pseudo-terminal of their own, read back as text cells: stand-in commands, and the
// help program as the window shows it.
#include "system/pty_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "display/errors.h"
#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/text/utf8.h"
#include "frontends/terminal/keys.h"
#include "help/help_pages.h"

namespace {

using std::string_literals::operator""s;

// The code page 437 bytes of a UTF-8 text, '?' for a character without one.
std::string Cp437(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const display::Utf8Character c = display::DecodeUtf8(text, at);
    out += static_cast<char>(display::UnicodeToCp437(c.code_point).value_or('?'));
    at += c.length;
  }
  return out;
}

class PtyHostTest : public testing::Test {
 protected:
  // Pumps the host until `done` holds for its screen or ten seconds have passed.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      host_.Pump(10);
      host_.CopyTo(screen_);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
  }
  bool PumpUntilEnded() {
    const bool ended = PumpUntil([this] { return host_.Ended(); });
    host_.CopyTo(screen_);
    return ended;
  }
  bool PumpUntilShown(int row, std::string_view text) {
    return PumpUntil([&] { return Row(row).find(text) != std::string::npos; });
  }

  // The characters of a row, trailing blanks dropped.
  std::string Row(int row) const {
    std::string text;
    for (int column = 1; column <= display::TextScreen::kColumns; ++column)
      text += static_cast<char>(screen_.text.at(row, column).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Each cell's attribute, as two hex digits, from (row, column) on.
  std::string Attributes(int row, int column, int count) const {
    std::string text;
    for (int c = column; c < column + count; ++c) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const int attribute = screen_.text.at(row, c).attribute;
      text += std::string{kHex[attribute >> 4], kHex[attribute & 15], ' '};
    }
    return text;
  }
  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= display::TextScreen::kRows; ++row) text += Row(row) + "\n";
    return text;
  }

  sys::PtyHost host_;
  display::Screen screen_;
};

TEST_F(PtyHostTest, AStandInsColouredTextAndLettersBecomeCellsWithTheirAttributes) {
  ASSERT_TRUE(
      host_
          .Start(
              // Named colours, bold, reverse video, a 256-colour blue, an RGB yellow, a bright
              // background; then letters of code page 437, one without, and the size of the
              // controlling terminal.
              "printf '\\033[31mrojo\\033[0m \\033[1;32mverde\\033[0m \\033[7minverso\\033[0m "
              "\\033[38;5;21ma\\033[38;2;255;255;0mb\\033[0m \\033[44;33mc\\033[104md\\033[0m\\n'; "
              "printf '\\303\\261\\303\\221\\303\\241 \\302\\265\\302\\260 \\342\\202\\254 "
              "\\342\\226\\210\\342\\206\\221\\n'; stty size </dev/tty; read -r key")
          .ok());
  ASSERT_TRUE(PumpUntilShown(3, "25 80")) << Screen();
  EXPECT_EQ(Row(1), "rojo verde inverso ab cd");
  EXPECT_EQ(Attributes(1, 1, 4), "04 04 04 04 ");
  EXPECT_EQ(Attributes(1, 5, 7), "07 0A 0A 0A 0A 0A 07 ");
  EXPECT_EQ(Attributes(1, 12, 7), "70 70 70 70 70 70 70 ");
  EXPECT_EQ(Attributes(1, 19, 7), "07 01 0E 07 16 16 07 ");
  // ñ Ñ á, µ °, the euro sign that code page 437 lacks, the full block and an arrow.
  EXPECT_EQ(Row(2), "\xA4\xA5\xA0 \xE6\xF8 ? \xDB\x18");
  EXPECT_EQ(Attributes(2, 1, 3), "07 07 07 ");
  // The shell waits for a line with the cursor at the start of the row after the size.
  EXPECT_TRUE(screen_.cursor_visible);
  EXPECT_EQ(screen_.cursor_row, 4);
  EXPECT_EQ(screen_.cursor_column, 1);
}

TEST_F(PtyHostTest, KeysReachTheCommandAsTerminalBytesAndItsEndIsSeen) {
  // The line read comes back in hexadecimal; Backspace takes back the "x" before it.
  ASSERT_TRUE(
      host_.Start("IFS= read -r line; printf '%s' \"$line\" | od -An -tx1 | tr -d '\\n'").ok());
  const std::string keys[] = {"\0H"s, "\0;"s, "\0\x86"s, "\xA4", "\0-"s, "\x1B",
                              "\x01", "a",    "x",       "\x08", "\r"};
  for (const std::string& key : keys) host_.SendKey(key);
  ASSERT_TRUE(PumpUntilEnded()) << Screen();
  // Up, F1, F12, ñ in UTF-8, Alt+X, Esc, Ctrl+A, "a"; the terminal echoed the line before.
  EXPECT_EQ(Row(2), " 1b 5b 41 1b 4f 50 1b 5b 32 34 7e c3 b1 1b 78 1b 01 61") << Screen();
}

// A wait on the terminal's readiness sleeps while the command writes nothing, ends when it writes,
// and is not asked for once the command's side is closed, where the terminal would be ready for
// ever with nothing in it.
TEST_F(PtyHostTest, ItsReadinessTellsWhenTheCommandHasWritten) {
  ASSERT_TRUE(host_.Start("IFS= read -r line; echo \"[$line]\"").ok());
  pollfd terminal = host_.Readiness();
  ASSERT_GE(terminal.fd, 0);
  EXPECT_EQ(terminal.events, POLLIN);
  EXPECT_EQ(poll(&terminal, 1, 200), 0) << "ready though the command wrote nothing";
  host_.SendKey("a");
  host_.SendKey("\r");
  terminal = host_.Readiness();
  EXPECT_EQ(poll(&terminal, 1, 10000), 1);
  EXPECT_NE(terminal.revents & POLLIN, 0);
  ASSERT_TRUE(PumpUntilEnded()) << Screen();
  EXPECT_EQ(Row(2), "[a]") << Screen();
  EXPECT_EQ(host_.Readiness().fd, -1);
}

// What the window types on a command's terminal is what the terminal front-end reads back: every
// named key and Alt with every letter, each sent alone between commas and decoded alone.
TEST_F(PtyHostTest, EveryKeyTypedReadsBackAsItselfThroughTheTerminalDecoder) {
  // Raw bytes, in hexadecimal once a second has passed without any.
  ASSERT_TRUE(host_
                  .Start("stty raw -echo min 0 time 10; printf 'listo:'; "
                         "od -An -tx1 -v | tr -d ' \\n'; printf ':fin'")
                  .ok());
  ASSERT_TRUE(PumpUntilShown(1, "listo:")) << Screen();
  std::vector<std::string> keys;
  keys.reserve(display::kNamedKeys.size() + ('z' - 'a' + 1));
  for (const display::NamedKeyEntry& entry : display::kNamedKeys) keys.emplace_back(entry.string());
  for (char letter = 'a'; letter <= 'z'; ++letter) keys.push_back(*display::AltKey(letter));
  for (const std::string& key : keys) {
    host_.SendKey(key);
    host_.SendKey(",");
  }
  ASSERT_TRUE(PumpUntilEnded()) << Screen();
  std::string shown;
  for (int row = 1; row <= display::TextScreen::kRows; ++row) shown += Row(row);
  ASSERT_TRUE(shown.starts_with("listo:") && shown.ends_with(":fin")) << shown;
  const std::string hex = shown.substr(6, shown.size() - 10);

  std::vector<std::string> read(1);
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    const char byte = static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    if (byte == ',') {
      read.emplace_back();
    } else {
      read.back() += byte;
    }
  }
  ASSERT_EQ(read.size(), keys.size() + 1) << hex;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(keys[i]) + " typed as " + testing::PrintToString(read[i]));
    frontends::KeyDecoder decoder;
    std::vector<frontends::TerminalEvent> events;
    decoder.Feed(read[i], events);
    decoder.Flush(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, frontends::TerminalEvent::Kind::kKey);
    EXPECT_EQ(events[0].key, keys[i]);
  }
}

TEST_F(PtyHostTest, AMissingCommandShowsTheShellsComplaint) {
  ASSERT_TRUE(host_.Start("orden_que_no_existe_7311").ok());
  ASSERT_TRUE(PumpUntilEnded());
  EXPECT_NE(Row(1).find("orden_que_no_existe_7311"), std::string::npos) << Screen();
}

TEST_F(PtyHostTest, AMissingInterpreterIsAnErrorNumber) {
  const display::Status started = host_.Start("true", "/no/such/folder/sh");
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.failure().error, display::kFileNotFound);
  EXPECT_TRUE(host_.Ended());
}

TEST_F(PtyHostTest, ACommandStillRunningIsHungUpOnAndReaped) {
  pid_t pid = 0;
  {
    sys::PtyHost host;
    ASSERT_TRUE(host.Start("echo $$; exec sleep 60").ok());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid == 0 && std::chrono::steady_clock::now() < deadline) {
      host.Pump(10);
      host.CopyTo(screen_);
      pid = std::atoi(Row(1).c_str());
    }
    ASSERT_GT(pid, 1);
  }
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// Waits for the host with Wait, until `done` holds for its screen or ten seconds have passed; how
// many times it woke, or -1 when the time ran out.
int WaitsUntil(sys::PtyHost& host, display::Screen& screen, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int wakes = 0;; ++wakes) {
    host.CopyTo(screen);
    if (done()) return wakes;
    if (std::chrono::steady_clock::now() > deadline) return -1;
    host.Wait(deadline);
  }
}

// How many times Wait wakes over `span` while nothing happens.
int WakesOver(sys::PtyHost& host, std::chrono::milliseconds span, std::span<pollfd> others = {}) {
  int wakes = 0;
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    host.Wait(until, others);
    ++wakes;
  }
  return wakes;
}

TEST_F(PtyHostTest, WaitSleepsWhileTheCommandWaitsAndWakesForWhatItWrites) {
  ASSERT_TRUE(host_.Start("echo listo; read -r line; echo \"eco: $line\"; read -r line").ok());
  ASSERT_GE(WaitsUntil(host_, screen_, [&] { return Row(1) == "listo"; }), 0) << Screen();
  // Waiting for a line, the command writes nothing: the wait ends only at its deadline.
  EXPECT_LE(WakesOver(host_, std::chrono::milliseconds(500)), 2);
  host_.SendKey("hola\r");
  EXPECT_GE(WaitsUntil(host_, screen_, [&] { return Row(3) == "eco: hola"; }), 0) << Screen();
  EXPECT_FALSE(host_.Ended());
}

TEST_F(PtyHostTest, WaitOutlastsTheTerminalsHangUpUntilTheCommandEnds) {
  // The command lets go of its terminal, which hangs up, and ends a while later.
  ASSERT_TRUE(host_.Start("exec </dev/null >/dev/null 2>&1; sleep 0.5").ok());
  const int wakes = WaitsUntil(host_, screen_, [&] { return host_.Ended(); });
  EXPECT_GE(wakes, 0);
  // The hang-up, the end, and no more: no wake-ups in steps while it runs on.
  EXPECT_LE(wakes, 3);
}

TEST_F(PtyHostTest, WaitEndsForTheOwnersDescriptorsAndTellsWhichIsReady) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_TRUE(host_.Start("echo listo; read -r line").ok());
  ASSERT_GE(WaitsUntil(host_, screen_, [&] { return Row(1) == "listo"; }), 0) << Screen();
  pollfd others[2] = {{pipe_fds[0], POLLIN, 0}, {pipe_fds[1], 0, 0}};
  EXPECT_LE(WakesOver(host_, std::chrono::milliseconds(300), others), 2);
  EXPECT_EQ(others[0].revents, 0);
  ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
  host_.Wait(std::chrono::steady_clock::now() + std::chrono::seconds(10), others);
  EXPECT_EQ(others[0].revents, POLLIN);
  EXPECT_EQ(others[1].revents, 0);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(PtyHostTest, WaitReturnsAtOnceBeforeStartAndAfterTheEnd) {
  EXPECT_FALSE(host_.Wait(sys::kNoDeadline));
  ASSERT_TRUE(host_.Start("true").ok());
  ASSERT_GE(WaitsUntil(host_, screen_, [&] { return host_.Ended(); }), 0);
  host_.Wait(sys::kNoDeadline);
  EXPECT_TRUE(host_.Ended());
}

// The help program as the window shows it.
class HelpOnPtyTest : public PtyHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start(OSC_HELP_BINARY).ok());
    ASSERT_TRUE(PumpUntilShown(25, "1 de ")) << Screen();
  }
};

TEST_F(HelpOnPtyTest, PagesHaveABoldHeadingARuleAndAReversedPromptOnRow25) {
  EXPECT_EQ(Row(1), Cp437("Ayuda del osciloscopio: las teclas"));
  EXPECT_EQ(Attributes(1, 1, 2), "0F 0F ");
  EXPECT_EQ(Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(Row(25).rfind(Cp437(" Página 1 de "), 0), 0u) << Row(25);
  EXPECT_EQ(Attributes(25, 1, 1), "70 ");
  EXPECT_EQ(Attributes(25, 80, 1), "70 ");
  EXPECT_FALSE(screen_.cursor_visible);
  for (int row = 1; row <= display::TextScreen::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Row(row).find('?'), std::string::npos);
  }
}

TEST_F(HelpOnPtyTest, AWaitSleepsWhileAPageIsShown) {
  EXPECT_LE(WakesOver(host_, std::chrono::milliseconds(500)), 2);
  host_.SendKey(" ");
  EXPECT_GE(WaitsUntil(host_, screen_, [&] { return Row(25).find("2 de ") != std::string::npos; }),
            0)
      << Screen();
}

TEST_F(HelpOnPtyTest, AnyKeyTurnsThePageAndEscLeaves) {
  host_.SendKey("\0M"s);
  ASSERT_TRUE(PumpUntilShown(25, "2 de ")) << Screen();
  EXPECT_EQ(Row(1), Cp437("Voltios por división y tiempo por división"));
  host_.SendKey(" ");
  ASSERT_TRUE(PumpUntilShown(25, "3 de ")) << Screen();
  host_.SendKey("\x1B");
  ASSERT_TRUE(PumpUntilEnded()) << Screen();
  // The terminal's own screen again, as it was before the help, and its cursor.
  EXPECT_EQ(Screen(), std::string(display::TextScreen::kRows, '\n'));
  EXPECT_TRUE(screen_.cursor_visible);
}

// PgUp reaches the help as the terminal's escape sequence, which is no Esc that leaves.
TEST_F(HelpOnPtyTest, PgUpGoesBackAPageAndOnTheFirstStaysThere) {
  const std::string page_up = std::string(display::KeyString(display::NamedKey::kPgUp));
  host_.SendKey(page_up);
  host_.SendKey(" ");
  ASSERT_TRUE(PumpUntilShown(25, "2 de ")) << Screen();
  host_.SendKey(" ");
  ASSERT_TRUE(PumpUntilShown(25, "3 de ")) << Screen();
  host_.SendKey(page_up);
  ASSERT_TRUE(PumpUntilShown(25, "2 de ")) << Screen();
  EXPECT_EQ(Row(1), Cp437("Voltios por división y tiempo por división"));
  host_.SendKey(page_up);
  ASSERT_TRUE(PumpUntilShown(25, "1 de ")) << Screen();
  EXPECT_FALSE(host_.Ended());
  host_.SendKey("\x1B");
  ASSERT_TRUE(PumpUntilEnded()) << Screen();
}

TEST_F(HelpOnPtyTest, QLeavesAndAKeyOnTheLastPageEnds) {
  host_.SendKey("q");
  ASSERT_TRUE(PumpUntilEnded()) << Screen();

  sys::PtyHost again;
  ASSERT_TRUE(again.Start(OSC_HELP_BINARY).ok());
  for (std::size_t page = 0; page < help::HelpPages().size(); ++page) again.SendKey("\r");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!again.Ended() && std::chrono::steady_clock::now() < deadline) again.Pump(10);
  EXPECT_TRUE(again.Ended());
}

}  // namespace
