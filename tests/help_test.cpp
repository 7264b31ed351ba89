// AYUDA, the help program: its pages, its keys and the program run without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/state.h"
#include "display/graphics/font.h"
#include "display/text/utf8.h"
#include "frontends/headless/headless.h"
#include "help/help_pages.h"
#include "help/pager.h"
#include "tests/support/testing.h"

namespace {

using help::Request;

// The code page 437 form of a UTF-8 text, line ends kept; '?' for a character without one, so
// that a test sees what the simulator's window would show.
std::string ToCp437(std::string_view text, std::string* missing = nullptr) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const display::Utf8Character c = display::DecodeUtf8(text, at);
    if (c.length == 0) {
      if (missing != nullptr) *missing += "(not UTF-8)";
      out += '?';
      ++at;
      continue;
    }
    const auto byte = c.code_point == '\n' ? '\n' : display::UnicodeToCp437(c.code_point);
    if (!byte && missing != nullptr) missing->append(text.substr(at, c.length));
    out += byte ? static_cast<char>(*byte) : '?';
    at += c.length;
  }
  return out;
}

TEST(HelpPages, EveryPageFitsAnEightyByTwentyFiveTerminalInCodePage437) {
  const auto pages = help::HelpPages();
  ASSERT_FALSE(pages.empty());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    // Heading, rule and lines above the prompt's row.
    EXPECT_LE(2 + static_cast<int>(pages[p].lines.size()), help::kPageRows);
    std::vector<std::string_view> texts{pages[p].heading};
    texts.insert(texts.end(), pages[p].lines.begin(), pages[p].lines.end());
    for (std::string_view text : texts) {
      SCOPED_TRACE(std::string(text));
      std::string missing;
      EXPECT_LE(ToCp437(text, &missing).size(), std::size_t{help::kColumns});
      EXPECT_EQ(missing, "");
      EXPECT_TRUE(text.empty() || text.back() != ' ');
    }
    // The prompt lands on row 25: 24 line ends before it, none after it.
    const std::string page = help::TerminalPage(pages, p);
    std::size_t line_ends = 0;
    for (std::size_t at = page.find("\r\n"); at != std::string::npos;
         at = page.find("\r\n", at + 2))
      ++line_ends;
    EXPECT_EQ(line_ends, std::size_t{help::kPageRows});
    EXPECT_EQ(page.back(), 'm');  // the end of the prompt's reverse video
  }
}

// Runs of blanks and line ends as one blank, so that a listing reads the same however it is
// broken into lines.
std::string Collapsed(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

template <std::size_t N>
std::string Listing(const std::array<std::string, N>& labels) {
  std::string out;
  for (const std::string& label : labels) out += " " + Collapsed(label);
  return Collapsed(out);
}

TEST(HelpPages, ListTheInstrumentsTwelveSensitivitiesAndEighteenTimeBases) {
  app::FillRangeTables();
  const std::string text = Collapsed(ToCp437(help::PlainText(help::HelpPages())));
  EXPECT_NE(text.find(Listing(app::VoltLabel)), std::string::npos) << Listing(app::VoltLabel);
  EXPECT_NE(text.find(Listing(app::TimeLabel)), std::string::npos) << Listing(app::TimeLabel);
}

// What a stretch of typed bytes asks for, key by key.
std::vector<Request> Requests(std::string_view typed) {
  std::vector<Request> requests;
  while (!typed.empty()) {
    const std::size_t length = help::KeyLength(typed);
    requests.push_back(help::Classify(typed.substr(0, length)));
    typed.remove_prefix(length);
  }
  return requests;
}

TEST(HelpKeys, EscQAndCtrlCLeaveEveryOtherKeyTurnsThePage) {
  constexpr Request kNext = Request::kNext, kLeave = Request::kLeave;
  const struct {
    std::string typed;
    std::vector<Request> requests;
  } cases[] = {
      {"\x1B", {kLeave}},
      {"q", {kLeave}},
      {"Q", {kLeave}},
      {"\x03", {kLeave}},
      {" ", {kNext}},
      {"\r", {kNext}},
      {"\x7F", {kNext}},
      {"ñ", {kNext}},
      {"\x1B[A", {kNext}},     // up arrow
      {"\x1BOA", {kNext}},     // up arrow, application cursor keys
      {"\x1BOP", {kNext}},     // F1
      {"\x1B[15~", {kNext}},   // F5
      {"\x1B[1;5C", {kNext}},  // Ctrl+right arrow
      {"\x1B[[A", {kNext}},    // F1 of the Linux console
      {"\x1Bq", {kNext}},      // Alt+Q
      {"\x1B\x1B", {kLeave, kLeave}},
      {" q", {kNext, kLeave}},
      {"\x1B[B\x1B", {kNext, kLeave}},
      {"ññ", {kNext, kNext}},
      {"\x1B[", {kNext}},  // cut off: one key all the same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    EXPECT_EQ(Requests(c.typed), c.requests);
  }
}

TEST(HelpPager, ShowsPagesUntilTheReaderLeavesTheInputEndsOrThePagesRunOut) {
  const auto pages = help::HelpPages();
  const std::size_t all = pages.size();
  const struct {
    std::vector<Request> requests;
    std::size_t shown;
  } cases[] = {
      {{Request::kLeave}, 1},
      {{Request::kEndOfInput}, 1},
      {{Request::kNext, Request::kEndOfInput}, 2},
      {{Request::kNext, Request::kNext, Request::kLeave}, 3},
      {std::vector<Request>(all, Request::kNext), all},  // any key after the last page ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requests.size());
    std::size_t reads = 0;
    std::vector<std::string> written;
    const std::size_t shown = help::ShowPages(
        pages, [&] { return reads < c.requests.size() ? c.requests[reads++] : Request::kLeave; },
        [&](std::string_view text) { written.emplace_back(text); });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(reads, c.shown);
    ASSERT_EQ(written.size(), c.shown);
    for (std::size_t p = 0; p < written.size(); ++p)
      EXPECT_EQ(written[p], help::TerminalPage(pages, p));
  }
}

using testing_support::Finished;

// Runs AYUDA with its input from /dev/null and its output into files, killed if it has not ended
// after a few seconds.
Finished RunHelp(std::vector<std::string> args) {
  Finished run = testing_support::RunProgramFile(
      OSC_HELP_BINARY, std::move(args),
      testing::TempDir() + "help_test_" +
          testing::UnitTest::GetInstance()->current_test_info()->name(),
      10);
  EXPECT_TRUE(run.started);
  if (run.timed_out) ADD_FAILURE() << "AYUDA did not end";
  return run;
}

TEST(HelpProgram, WithoutATerminalItWritesTheWholeTextAndEndsAtOnce) {
  const Finished run = RunHelp({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, help::PlainText(help::HelpPages()));
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
}

// F1 headless: nobody is there to read the pages, and the standard output is kept for the final
// text screen.
TEST(HelpProgram, HeadlessItWritesItsTextToStandardErrorAndEndsAtOnce) {
  display::HeadlessFrontend frontend;
  display::Screen screen;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(frontend.RunCommand(OSC_HELP_BINARY, screen), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, help::PlainText(help::HelpPages()));
}

TEST(HelpProgram, AnArgumentIsAUsageError) {
  const Finished run = RunHelp({"--todo"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("uso: AYUDA\n", 0), 0u) << run.err;
}

}  // namespace
