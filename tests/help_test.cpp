// AYUDA, the help program: its pages, its keys and the program run without a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/readouts.h"
#include "app/state.h"
#include "display/display.h"
#include "display/graphics/font.h"
#include "display/services.h"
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

// The rounded readout the pages quote is the panel's own for the value typed.
TEST(HelpPages, TheRoundedReadoutTheyQuoteIsThePanels) {
  const std::string text = Collapsed(help::PlainText(help::HelpPages()));
  EXPECT_NE(text.find("con 1.5 Vpp el panel dice «2 Vpp»"), std::string::npos);
  display::SetGraphicsMode();
  app::SetInitialState();
  app::FillRangeTables();
  app::AmplitudeVpp = 1.5f;
  app::DescribeSettings();
  const std::string& words = display::services().screen.words.description;
  EXPECT_TRUE(words.ends_with("; tensi\xA2n 2 Vpp")) << words;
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

TEST(HelpKeys, EscQAndCtrlCLeavePgUpGoesBackEveryOtherKeyTurnsThePage) {
  constexpr Request kNext = Request::kNext, kLeave = Request::kLeave,
                    kPrevious = Request::kPrevious;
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
      {"\x1B[5~", {kPrevious}},
      {"\x1B[5~\x1B[5~q", {kPrevious, kPrevious, kLeave}},
      {"\x1B[6~", {kNext}},  // PgDn
      {"\x1B[5", {kNext}},   // PgUp cut off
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

// PgUp shows the screen before, and on the first one writes nothing; a resize after it keeps the
// page it went back to.
TEST(HelpPager, PgUpGoesBackAScreenAndOnTheFirstWritesNothing) {
  const auto pages = help::HelpPages();
  constexpr Request kNext = Request::kNext, kPrevious = Request::kPrevious,
                    kResized = Request::kResized, kLeave = Request::kLeave;
  const help::TerminalSize wide{80, 25}, narrow{40, 12};
  const std::vector<help::Screenful> narrow_screens = help::Screens(pages, narrow);
  ASSERT_EQ(narrow_screens[1].page, 0u);  // the first page takes more than one narrow screen
  std::size_t page_2 = 0;
  while (narrow_screens[page_2].page != 1) ++page_2;
  const struct {
    help::TerminalSize size;
    std::vector<Request> requests;
    std::vector<std::size_t> screens;  // the screens written, in order
  } cases[] = {
      {wide, {kPrevious, kLeave}, {0}},
      {wide, {kPrevious, kPrevious, kNext, kLeave}, {0, 1}},
      {wide, {kNext, kNext, kPrevious, kPrevious, kPrevious, kNext, kLeave}, {0, 1, 2, 1, 0, 1}},
      // Back from the last page, and any key there still ends.
      {wide, {kNext, kNext, kNext, kNext, kPrevious, kNext, kNext}, {0, 1, 2, 3, 4, 3, 4}},
      {narrow, {kNext, kPrevious, kLeave}, {0, 1, 0}},
      {narrow, {kPrevious, kNext, kLeave}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.screens));
    std::size_t read = 0;
    std::vector<std::string> written;
    const std::size_t shown = help::ShowPages(
        pages, [&] { return c.requests.at(read++); },
        [&](std::string_view text) { written.emplace_back(text); }, [&] { return c.size; });
    std::vector<std::string> expected;
    for (std::size_t screen : c.screens)
      expected.push_back(help::TerminalPage(pages, screen, c.size));
    EXPECT_EQ(read, c.requests.size());
    EXPECT_EQ(shown, expected.size());
    EXPECT_EQ(written, expected);
  }
  // Back to the second page, then narrower: the second page from its start.
  std::size_t read = 0;
  const std::vector<Request> requests = {kNext, kNext, kPrevious, kResized, kLeave};
  std::vector<std::string> written;
  help::ShowPages(
      pages, [&] { return requests.at(read++); },
      [&](std::string_view text) { written.emplace_back(text); },
      [&] { return read > 3 ? narrow : wide; });
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(written[3], help::TerminalPage(pages, 1));
  EXPECT_EQ(written[4], help::TerminalPage(pages, page_2, narrow));
}

// A page as the terminal shows it: its rows, escape sequences taken out.
std::vector<std::string> ShownRows(const std::string& page) {
  std::vector<std::string> rows(1);
  for (std::size_t at = 0; at < page.size();) {
    if (page[at] == '\x1B') {
      at = page.find_first_of("ABCDHJKm", at + 2) + 1;
    } else if (page.compare(at, 2, "\r\n") == 0) {
      rows.emplace_back();
      at += 2;
    } else {
      rows.back() += page[at++];
    }
  }
  return rows;
}

int Characters(std::string_view text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool IsRule(std::string_view row) {
  return row.starts_with("─") && row.find(' ') == std::string_view::npos;
}

// On any terminal at least as large as the smallest, every screen fills its rows and no row is
// wider than the terminal; the prompt is on its last row; and read in order, the screens hold all
// the words of the pages in their order, none lost, none cut.
TEST(HelpPager, EveryScreenFitsTheTerminalAndTheScreensHoldTheWholeText) {
  const auto pages = help::HelpPages();
  std::string all;
  for (const help::Page& page : pages) {
    all.append(page.heading).append("\n");
    for (std::string_view line : page.lines) all.append(line).append("\n");
  }
  for (const help::TerminalSize size :
       {help::TerminalSize{80, 25}, help::TerminalSize{80, 24}, help::TerminalSize{79, 24},
        help::TerminalSize{120, 40}, help::TerminalSize{60, 20}, help::TerminalSize{40, 10},
        help::TerminalSize{33, 7}, help::kSmallestTerminal}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    const std::vector<help::Screenful> screens = help::Screens(pages, size);
    ASSERT_GE(screens.size(), pages.size());
    const int width = std::min(size.columns, help::kColumns);
    std::string shown;
    for (std::size_t s = 0; s < screens.size(); ++s) {
      SCOPED_TRACE("screen " + std::to_string(s + 1));
      const std::vector<std::string> rows = ShownRows(help::TerminalPage(pages, s, size));
      ASSERT_EQ(static_cast<int>(rows.size()), std::min(size.rows, help::kPageRows + 1));
      for (const std::string& row : rows) EXPECT_LE(Characters(row), width) << row;
      const std::string& prompt = rows.back();
      EXPECT_EQ(Characters(prompt), width) << prompt;
      EXPECT_TRUE(prompt.starts_with(" Página " + std::to_string(screens[s].page + 1) + " de 5") ||
                  prompt.starts_with(" " + std::to_string(screens[s].page + 1) + "/5"))
          << prompt;
      for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        if (!IsRule(rows[r])) shown.append(rows[r]).append("\n");
      }
    }
    EXPECT_EQ(Collapsed(shown), Collapsed(all));
  }
}

// At 80 x 25 and on any larger terminal the pages look as they are written: one screen each.
TEST(HelpPager, AtEightyByTwentyFiveOrMoreEachPageIsOneScreenAsWritten) {
  const auto pages = help::HelpPages();
  for (const help::TerminalSize size : {help::TerminalSize{80, 25}, help::TerminalSize{200, 60}}) {
    ASSERT_EQ(help::Screens(pages, size).size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(help::TerminalPage(pages, p, size), help::TerminalPage(pages, p));
      EXPECT_EQ(help::PageRows(pages[p], size.columns).size(), 2 + pages[p].lines.size());
    }
  }
}

// Smaller than the smallest, the terminal shows only that it is too small, within its size.
TEST(HelpPager, ATerminalTooSmallForAPageSaysSo) {
  for (const help::TerminalSize size : {help::TerminalSize{31, 25}, help::TerminalSize{80, 4},
                                        help::TerminalSize{10, 5}, help::TerminalSize{1, 1}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    EXPECT_TRUE(help::Screens(help::HelpPages(), size).empty());
    const std::vector<std::string> rows = ShownRows(help::TooSmallPage(size));
    EXPECT_LE(static_cast<int>(rows.size()), size.rows);
    for (const std::string& row : rows) EXPECT_LE(Characters(row), size.columns) << row;
    EXPECT_EQ(rows.front().rfind(std::string("Terminal").substr(0, size.columns), 0), 0u);
  }
  const std::vector<std::string> wide = ShownRows(help::TooSmallPage({80, 4}));
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0],
            "Terminal demasiado pequeño para la ayuda (mínimo 32 x 5): agrándelo o pulse Esc");
}

// A resize shows the page that was shown again from its start, fitted to the new size; too small,
// the terminal says so until it is large enough again.
TEST(HelpPager, AResizeShowsThePageAgainAtTheNewSize) {
  const auto pages = help::HelpPages();
  const std::vector<help::TerminalSize> sizes = {{80, 25}, {40, 12}, {10, 5}, {80, 25}};
  const std::vector<Request> requests = {Request::kNext, Request::kResized, Request::kResized,
                                         Request::kNext, Request::kResized, Request::kLeave};
  std::size_t size = 0, read = 0;
  std::vector<std::string> written;
  const std::size_t shown = help::ShowPages(
      pages,
      [&] {
        const Request request = requests[read++];
        if (request == Request::kResized) ++size;
        return request;
      },
      [&](std::string_view text) { written.emplace_back(text); }, [&] { return sizes[size]; });
  const std::vector<help::Screenful> narrow = help::Screens(pages, sizes[1]);
  std::size_t page_2 = 0;
  while (narrow[page_2].page != 1) ++page_2;
  const std::vector<std::string> expected = {
      help::TerminalPage(pages, 0),
      help::TerminalPage(pages, 1),
      help::TerminalPage(pages, page_2, sizes[1]),
      help::TooSmallPage(sizes[2]),
      help::TooSmallPage(sizes[2]),  // a key changes nothing while it is too small
      help::TerminalPage(pages, 1),
  };
  EXPECT_EQ(shown, expected.size());
  EXPECT_EQ(written, expected);
}

using testing_support::Finished;

// Runs AYUDA with its input from /dev/null and its output into files, killed if it has not ended
// after a few seconds.
Finished Run(const std::string& program, std::vector<std::string> args) {
  Finished run = testing_support::RunProgramFile(
      program, std::move(args),
      testing::TempDir() + "help_test_" +
          testing::UnitTest::GetInstance()->current_test_info()->name(),
      10);
  EXPECT_TRUE(run.started);
  if (run.timed_out) ADD_FAILURE() << program << " did not end";
  return run;
}

Finished RunHelp(std::vector<std::string> args) { return Run(OSC_HELP_BINARY, std::move(args)); }

// The simulator run through env(1), with the environment its arguments give.
Finished RunThroughEnv(std::vector<std::string> args) {
  return Run("/usr/bin/env", std::move(args));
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
  frontends::HeadlessFrontend frontend;
  display::Screen screen;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(testing_support::CommandError(frontend.RunCommand(OSC_HELP_BINARY, screen)), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, help::PlainText(help::HelpPages()));
}

// F1 headless finds the help program beside the simulator with no environment at all, or with
// only the system's folders in PATH.
TEST(HelpProgram, HeadlessF1FindsTheHelpBesideTheProgramOnABareSystem) {
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{"-i"}, std::vector<std::string>{"-i", "PATH=/usr/bin:/bin"}}) {
    SCOPED_TRACE(environment.size());
    std::vector<std::string> args = environment;
    args.insert(args.end(), {OSC_BINARY, "--headless", "--keys", "<F1>"});
    const Finished run = RunThroughEnv(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, help::PlainText(help::HelpPages()));
  }
}

// No help program anywhere: headless, the standard error says so in Spanish, where the help's text
// would have gone, and the session goes on.
TEST(HelpProgram, HeadlessAMissingHelpIsToldOnTheStandardError) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("missing_help_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(OSC_BINARY, folder / "osciloscopio");
  const Finished run =
      RunThroughEnv({"-i", "PATH=/usr/bin:/bin", (folder / "osciloscopio").string(), "--headless",
                     "--keys", "<F1><Right>"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "osciloscopio: no se encuentra el programa AYUDA ni en la carpeta del "
            "simulador (" +
                folder.string() + ") ni en PATH\n");
  std::filesystem::remove_all(folder);
}

TEST(HelpProgram, AnArgumentIsAUsageError) {
  const Finished run = RunHelp({"--todo"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("uso: AYUDA\n", 0), 0u) << run.err;
}

}  // namespace
