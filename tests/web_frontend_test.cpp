// The web front-end on a page of the test's own: the instrument's screens as headless gives them,
// the help pages, the waits, the frames and the key buffer.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/instrument.h"
#include "app/readouts.h"
#include "display/errors.h"
#include "display/image/picture.h"
#include "display/input/key_script.h"
#include "display/program.h"
#include "display/services.h"
#include "frontends/web/help_screen.h"
#include "frontends/web/practice.h"
#include "frontends/web/web.h"
#include "help/help_pages.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

using namespace std::string_literals;

// A page whose user does one thing each time the program sleeps waiting for a key (types a key,
// taps the picture), and whose clock moves only by the program's sleeps. When nothing is left to
// do the session is over, as a headless one is when its script runs out.
class TestPage : public frontends::Page {
 public:
  using Action = std::function<void(frontends::WebFrontend&)>;
  struct Asleep {
    double milliseconds;
    bool until_key;
  };
  struct Said {
    std::string words;
    bool entering;
    bool operator==(const Said&) const = default;
  };

  explicit TestPage(const std::deque<std::string>& keys = {}) {
    for (const std::string& key : keys) {
      actions_.push_back([key](frontends::WebFrontend& frontend) { frontend.Type(key); });
    }
  }
  explicit TestPage(std::deque<Action> actions) : actions_(std::move(actions)) {}
  void Attach(frontends::WebFrontend& frontend) { frontend_ = &frontend; }

  void Show(const std::vector<std::uint8_t>& rgba, int width, int height) override {
    frames.push_back({rgba, width, height});
  }
  void Say(const std::string& words, bool entering) override { said.push_back({words, entering}); }
  void SaveScreen() override { saved_after.push_back(frames.size()); }
  void Sleep(double milliseconds, bool until_key) override {
    sleeps.push_back({milliseconds, until_key});
    if (milliseconds >= 0) now_ += milliseconds;
    if (!until_key) {
      ASSERT_GE(milliseconds, 0) << "a sleep that nothing ends";
      return;
    }
    if (actions_.empty()) throw display::SessionEnded{};
    const Action action = std::move(actions_.front());
    actions_.pop_front();
    action(*frontend_);
  }
  double Now() override { return now_; }
  bool Touch() override { return touch; }
  void HelpShown(bool shown) override { help_shown.push_back({shown, frames.size()}); }

  bool touch = false;
  // Each HelpShown, with the number of frames shown by then.
  std::vector<std::pair<bool, std::size_t>> help_shown;

  struct Frame {
    std::vector<std::uint8_t> rgba;
    int width, height;
  };
  std::vector<Frame> frames;
  std::vector<Asleep> sleeps;
  std::vector<Said> said;
  std::vector<std::size_t> saved_after;  // each picture saved: the number of frames shown before

 private:
  std::deque<Action> actions_;
  frontends::WebFrontend* frontend_ = nullptr;
  double now_ = 1000;
};

std::deque<std::string> Keys(std::string_view script) {
  auto steps = display::ParseKeyScript(script);
  EXPECT_TRUE(steps.ok()) << (steps.ok() ? "" : steps.failure().message);
  std::deque<std::string> keys;
  if (!steps) return keys;
  for (display::KeyStep& step : *steps) keys.push_back(std::get<std::string>(std::move(step)));
  return keys;
}

// The canvas's bytes for a screen: RGB and an opaque alpha.
std::vector<std::uint8_t> Rgba(const display::Screen& screen) {
  const std::vector<std::uint8_t> rgb = display::ToRgb(display::RenderScreen(screen));
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  }
  return rgba;
}

display::Outcome RunWeb(TestPage& page, std::deque<std::string> script = {}) {
  frontends::WebFrontend frontend(page, std::move(script));
  page.Attach(frontend);
  return display::RunProgram(frontend, app::RunInstrument);
}

// The keys of `script` typed on the page give the screen and the ending of `headless_script`
// run headless.
void ExpectHeadlessScreen(const std::string& script, const std::string& headless_script) {
  SCOPED_TRACE(script);
  const display::Outcome headless = testing_support::RunSession(Keys(headless_script));
  const std::vector<std::uint8_t> expected = Rgba(display::services().screen);

  TestPage page(Keys(script));
  const display::Outcome web = RunWeb(page);
  EXPECT_EQ(web.ending, headless.ending);
  ASSERT_FALSE(page.frames.empty());
  EXPECT_TRUE(page.frames.back().rgba == expected) << "the last frame differs";
  EXPECT_TRUE(Rgba(display::services().screen) == expected) << "the screen differs";
}

TEST(WebFrontend, KeysTypedOnThePageGiveTheHeadlessScreens) {
  const char* scripts[] = {
      "",
      "<Left><Left><Left><Left>F2500<Enter>",
      "<Up><Up><Up><Up><Up>T150<Enter>",
      "F999999<Enter>Tx1<BS><BS>-5<Enter>",
      "<Esc>",
  };
  for (const char* script : scripts) ExpectHeadlessScreen(script, script);
}

// The help program, run headless, ends at once: the Esc that leaves its page is not there.
TEST(WebFrontend, TheHelpAndBackGiveTheHeadlessScreenOfF1) {
  ExpectHeadlessScreen("<F1><Esc>", "<F1>");
}

TEST(WebFrontend, AScriptIsTypedBeforeTheKeyboardAndTheHelpReadsItToo) {
  TestPage page(Keys("<Left><Left>F2500<Enter>"));
  RunWeb(page, Keys("<F1> <Esc><Left><Left>"));
  const std::vector<std::uint8_t> web = page.frames.back().rgba;
  testing_support::RunSession(Keys("<Left><Left><Left><Left>F2500<Enter>"));
  EXPECT_TRUE(web == Rgba(display::services().screen));
}

TEST(WebFrontend, F1ShowsTheHelpPagesOnTheTextScreen) {
  const auto pages = frontends::WebHelpPages(false);
  TestPage page(Keys("<F1><Right>x<Esc>"));
  RunWeb(page);
  // The first screen, three help pages, the first screen again; then the session ends.
  ASSERT_EQ(page.frames.size(), 5u);
  display::Screen help;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    frontends::PutHelpPage(pages, i, help.text);
    EXPECT_EQ(page.frames[1 + i].height, 400);
    EXPECT_TRUE(page.frames[1 + i].rgba == Rgba(help));
  }
  EXPECT_EQ(page.frames[4].height, 480);
  EXPECT_TRUE(page.frames[4].rgba == page.frames[0].rgba);
}

// On a touch screen the help's pages are the ones that tell of taps, asked of the page as the
// help starts.
TEST(WebFrontend, OnATouchScreenTheHelpTellsOfTaps) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch);
    TestPage page(Keys("<F1><Esc>"));
    page.touch = touch;
    RunWeb(page);
    ASSERT_EQ(page.frames.size(), 3u);
    display::Screen help;
    frontends::PutHelpPage(frontends::WebHelpPages(touch), 0, help.text);
    EXPECT_TRUE(page.frames[1].rgba == Rgba(help));
  }
}

// The page hears of the help before its first page shows and after its last one, and of
// nothing else.
TEST(WebFrontend, ThePageHearsWhenTheHelpIsShown) {
  TestPage page(Keys("<F1><Right><Esc><Left>"));
  RunWeb(page);
  // The first screen, help pages 1 and 2, the first screen again, Left's new time base.
  ASSERT_EQ(page.frames.size(), 5u);
  const std::vector<std::pair<bool, std::size_t>> expected = {{true, 1}, {false, 3}};
  EXPECT_EQ(page.help_shown, expected);
}

TEST(WebFrontend, EveryHelpPageTurnsAndTheLastKeyLeaves) {
  const auto pages = frontends::WebHelpPages(false);
  std::string script = "<F1>";
  for (std::size_t i = 0; i < pages.size(); ++i) script += "<Enter>";
  TestPage page(Keys(script + "<Left>"));
  RunWeb(page);
  // The first screen, every page, the instrument again, and Left's new time base.
  EXPECT_EQ(page.frames.size(), 1 + pages.size() + 2);
}

// PgUp goes back a page, and on the first one changes nothing, as in the help program.
TEST(WebFrontend, PgUpInTheHelpGoesBackAPageAndOnTheFirstStaysThere) {
  const auto pages = frontends::WebHelpPages(false);
  TestPage page(Keys("<F1><PgUp><Right><Right><PgUp><PgUp><PgUp><Right><Esc>"));
  RunWeb(page);
  // The first screen, help pages 1, 2, 3, 2, 1 and 2, the first screen again.
  const std::size_t shown[] = {0, 1, 2, 1, 0, 1};
  ASSERT_EQ(page.frames.size(), 2 + std::size(shown));
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    SCOPED_TRACE(i);
    display::Screen help;
    frontends::PutHelpPage(pages, shown[i], help.text);
    EXPECT_TRUE(page.frames[1 + i].rgba == Rgba(help));
  }
  EXPECT_TRUE(page.frames.back().rgba == page.frames[0].rgba);
}

TEST(WebFrontend, WaitsSleepUntilAKeyOrUntilTheirDeadlineNeverPolling) {
  TestPage page(Keys("<Left><Esc>"));
  EXPECT_EQ(RunWeb(page).ending, display::Ending::kEndProgram);
  double delayed = 0;
  int key_waits = 0;
  for (const TestPage::Asleep& sleep : page.sleeps) {
    if (sleep.until_key) {
      // Waiting for a key has no deadline.
      EXPECT_EQ(sleep.milliseconds, -1);
      ++key_waits;
    } else {
      // The notice's steps wait a tick each, about 55 ms; keys do not end them.
      EXPECT_GT(sleep.milliseconds, 0);
      EXPECT_LE(sleep.milliseconds, 56);
      delayed += sleep.milliseconds;
    }
  }
  EXPECT_EQ(key_waits, 2);
  // The notice takes about 30 seconds, as natively.
  EXPECT_GT(delayed, 25'000);
  EXPECT_LT(delayed, 40'000);
}

TEST(WebFrontend, AFrameIsShownOnlyWhenTheScreenChanged) {
  // x has no command, and Down at the end of its table draws the same screen again.
  const std::string script = "xx<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Left>";
  TestPage page(Keys(script));
  RunWeb(page);
  for (std::size_t i = 1; i < page.frames.size(); ++i) {
    EXPECT_FALSE(page.frames[i].rgba == page.frames[i - 1].rgba) << "frame " << i;
  }
  EXPECT_LT(page.frames.size(), 1 + Keys(script).size() - 3);
}

TEST(WebFrontend, KeysWaitInABufferOfFifteenTheNewestDroppedWhenFull) {
  TestPage page;
  frontends::WebFrontend frontend(page, Keys("ab"));
  page.Attach(frontend);
  for (char c = 'A'; c < 'A' + 20; ++c) frontend.Type(std::string(1, c));
  const display::Screen screen;
  // The script first, then the fifteen oldest keys, without a sleep.
  std::string read;
  for (int i = 0; i < 17; ++i) read += frontend.ReadKey(screen);
  EXPECT_EQ(read, "abABCDEFGHIJKLMNO");
  EXPECT_TRUE(page.sleeps.empty());
  EXPECT_THROW(frontend.ReadKey(screen), display::SessionEnded);
}

TEST(WebFrontend, AfterTheEndKeysAreDroppedAndThereIsNoInterpreter) {
  TestPage page;
  frontends::WebFrontend frontend(page);
  page.Attach(frontend);
  display::Screen screen;
  EXPECT_EQ(testing_support::CommandError(frontend.RunCommand("ls", screen)),
            display::kFileNotFound);
  EXPECT_EQ(testing_support::CommandError(frontend.RunCommand("", screen)), display::kFileNotFound);
  frontend.Type("a");
  frontend.End(screen);
  EXPECT_TRUE(frontend.ended());
  frontend.Type("b");
  EXPECT_THROW(frontend.ReadKey(screen), display::SessionEnded);
  // The screen it ended on was shown once.
  EXPECT_EQ(page.frames.size(), 1u);
}

// A tap on the key box of `key` as the screen shows it: at its centre, or `beyond` pixels to the
// right of its right edge; what became of it goes to `typed`.
TestPage::Action TapBox(const std::string& key, std::vector<frontends::Typed>& typed,
                        int beyond = 0, int slack = 0) {
  return [key, &typed, beyond, slack](frontends::WebFrontend& frontend) {
    for (const display::KeyBox& box : display::services().screen.key_boxes) {
      if (box.key != key) continue;
      const double x = beyond == 0 ? box.x + box.width / 2.0 : box.x + box.width - 1 + beyond + 0.5;
      typed.push_back(frontend.Tap(x / 640, (box.y + box.height / 2.0) / 480, slack));
      return;
    }
    ADD_FAILURE() << "no key box for " << display::KeyScriptForm(key);
  };
}

TestPage::Action Type(const std::string& key) {
  return [key](frontends::WebFrontend& frontend) { frontend.Type(key); };
}

TEST(WebFrontend, ATapOnAKeyBoxDoesWhatItsKeyDoes) {
  struct Case {
    std::string box;
    const char* then;    // typed after the tap
    const char* script;  // the same keys typed
  } cases[] = {
      {"\0H"s, "", "<Up>"},
      {"\0P"s, "", "<Down>"},
      {"\0K"s, "", "<Left>"},
      {"\0M"s, "", "<Right>"},
      {"F", "2500<Enter>", "F2500<Enter>"},
      {"T", "5<Enter>", "T5<Enter>"},
      {"\x1b", "", "<Esc>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const display::Outcome headless = testing_support::RunSession(Keys(c.script));
    const std::vector<std::uint8_t> expected = Rgba(display::services().screen);
    std::vector<frontends::Typed> typed;
    std::deque<TestPage::Action> actions{TapBox(c.box, typed)};
    for (std::string& key : Keys(c.then)) actions.push_back(Type(key));
    TestPage page(std::move(actions));
    EXPECT_EQ(RunWeb(page).ending, headless.ending);
    EXPECT_EQ(typed, std::vector<frontends::Typed>{frontends::Typed::kTyped});
    EXPECT_TRUE(page.frames.back().rgba == expected);
  }
}

// Off the boxes a tap types nothing, but within the slack it does; on the help's text screen
// there are no boxes, and once the program has ended taps type nothing.
TEST(WebFrontend, ATapOffTheKeyBoxesTypesNothing) {
  const std::string left = "\0K"s;
  std::vector<frontends::Typed> typed;
  TestPage page(std::deque<TestPage::Action>{
      [&](frontends::WebFrontend& frontend) { typed.push_back(frontend.Tap(0.5, 0.5, 50)); },
      TapBox(left, typed, 3, 2),
      TapBox(left, typed, 3, 3),
      Type("\0;"s),
      [&](frontends::WebFrontend& frontend) {
        typed.push_back(frontend.Tap(320.0 / 640, 455.0 / 480, 50));
      },
  });
  RunWeb(page);
  using frontends::Typed;
  EXPECT_EQ(typed,
            (std::vector<Typed>{Typed::kNothing, Typed::kNothing, Typed::kTyped, Typed::kNothing}));
  // The first screen, Left's, the help's first page.
  ASSERT_EQ(page.frames.size(), 3u);
  EXPECT_EQ(page.frames.back().height, 400);
  testing_support::RunSession(Keys("<Left>"));
  EXPECT_TRUE(page.frames[1].rgba == Rgba(display::services().screen));

  TestPage ended;
  frontends::WebFrontend frontend(ended);
  ended.Attach(frontend);
  const display::Screen screen = display::services().screen;
  frontend.Present(screen);
  frontend.End(screen);
  EXPECT_EQ(frontend.Tap(320.0 / 640, 455.0 / 480, 50), frontends::Typed::kNothing);
}

// The page is told the screen in words whenever they change, and whether a number is typed; the
// help's page while it is shown.
TEST(WebFrontend, TheScreenInWordsGoesToThePageWhenItChanges) {
  TestPage page(Keys("F25<Enter><F1><Esc>"));
  RunWeb(page);
  const std::string first =
      "Sensibilidad 200 mV por división; base de tiempos 100 µs por división; frecuencia 1.0 KHz; "
      "tensión 1 Vpp";
  const std::string typed =
      "Sensibilidad 200 mV por división; base de tiempos 100 µs por división; frecuencia 25 Hz; "
      "tensión 1 Vpp";
  const std::string help = frontends::HelpPageInWords(frontends::WebHelpPages(false), 0);
  EXPECT_EQ(page.said, (std::vector<TestPage::Said>{{first, false},
                                                    {"Frecuencia:", true},
                                                    {"Frecuencia: 2", true},
                                                    {"Frecuencia: 25", true},
                                                    {typed, false},
                                                    {help, false},
                                                    {typed, false}}));
}

// Saved at once when no key waits; behind waiting keys, once the program has acted on them; and
// at the end when it was asked for behind keys the program no longer reads.
TEST(WebFrontend, TheScreenIsSavedAfterTheKeysTypedBeforeIt) {
  TestPage page(std::deque<TestPage::Action>{
      [](frontends::WebFrontend& frontend) { frontend.SaveScreen(); },
      [](frontends::WebFrontend& frontend) {
        frontend.Type("\0K"s);
        frontend.SaveScreen();
        frontend.Type("\0M"s);
      },
  });
  RunWeb(page);
  ASSERT_EQ(page.frames.size(), 3u);
  EXPECT_EQ(page.saved_after, (std::vector<std::size_t>{1, 2}));
  testing_support::RunSession(Keys("<Left>"));
  EXPECT_TRUE(page.frames[1].rgba == Rgba(display::services().screen));

  TestPage ending;
  frontends::WebFrontend frontend(ending);
  ending.Attach(frontend);
  const display::Screen screen;
  frontend.Type("a");
  frontend.SaveScreen();
  frontend.End(screen);
  EXPECT_EQ(ending.saved_after, std::vector<std::size_t>{1});
  frontend.SaveScreen();
  EXPECT_EQ(ending.saved_after, (std::vector<std::size_t>{1, 1}));
}

// Every key the program was given, the link's first and the help's too, written as a key script
// that gives the same screen again.
TEST(WebFrontend, ThePlayedKeysReplayTheSession) {
  TestPage page(Keys("<Left>F1ñ<BS>5<Enter><F1><Esc><lt><Down>"));
  frontends::WebFrontend frontend(page, Keys("<Up> T"));
  page.Attach(frontend);
  display::RunProgram(frontend, app::RunInstrument);
  EXPECT_EQ(frontend.played(), "<Up> T<Left>F1ñ<BS>5<Enter><F1><Esc><lt><Down>");

  TestPage again;
  frontends::WebFrontend replay(again, Keys(frontend.played()));
  again.Attach(replay);
  display::RunProgram(replay, app::RunInstrument);
  EXPECT_TRUE(again.frames.back().rgba == page.frames.back().rgba);
  EXPECT_EQ(replay.played(), frontend.played());
}

// The practice's own keys, for a run of the front-end.
frontends::WebFrontend& Practise(frontends::WebFrontend& frontend,
                                 const frontends::Practice& practice) {
  frontend.StartPractice(frontends::PracticeKeys(practice));
  return frontend;
}

// A practice's keys are typed first and are not among the keys played; F and T are refused from
// the keyboard and from their boxes, and every other key does what it does.
TEST(WebFrontend, APracticeTypesItsKeysFirstAndRefusesFAndT) {
  using frontends::Typed;
  const frontends::Practice practice{{2500, 0}, {15, -1}, 5, 9, 8};
  std::vector<Typed> typed;
  TestPage page(std::deque<TestPage::Action>{
      [&](frontends::WebFrontend& frontend) {
        for (const char* key : {"F", "f", "T", "t"}) typed.push_back(frontend.Type(key));
      },
      TapBox("F", typed),
      TapBox("T", typed),
      [&](frontends::WebFrontend& frontend) { typed.push_back(frontend.Type("\0H"s)); },
      TapBox("\0K"s, typed),
  });
  frontends::WebFrontend frontend(page);
  page.Attach(frontend);
  display::RunProgram(Practise(frontend, practice), app::RunInstrument);
  EXPECT_EQ(typed,
            (std::vector<Typed>{Typed::kRefused, Typed::kRefused, Typed::kRefused, Typed::kRefused,
                                Typed::kRefused, Typed::kRefused, Typed::kTyped, Typed::kTyped}));
  EXPECT_EQ(frontend.played(), "<Up><Left>");
  std::deque<std::string> keys = frontends::PracticeKeys(practice);
  keys.insert(keys.end(), {"\0H"s, "\0K"s});
  testing_support::RunSession(keys);
  EXPECT_TRUE(page.frames.back().rgba == Rgba(display::services().screen));
}

// While a practice is on the words say the sensitivity and the time base alone, and once it is
// over all four settings at once; F and T work again.
TEST(WebFrontend, InAPracticeTheWordsSayNoValueOfTheSignal) {
  using frontends::Typed;
  std::size_t said_before_finishing = 0;
  std::size_t said_after_finishing = 0;
  Typed f_afterwards = Typed::kNothing;
  std::string played_while_practising, played_afterwards;
  TestPage page(std::deque<TestPage::Action>{
      Type("\0H"s),
      [&](frontends::WebFrontend& frontend) {
        said_before_finishing = page.said.size();
        played_while_practising = frontend.played();
        frontend.FinishPractice();
        played_afterwards = frontend.played();
        said_after_finishing = page.said.size();
        f_afterwards = frontend.Type("F");
      },
  });
  frontends::WebFrontend frontend(page);
  page.Attach(frontend);
  display::RunProgram(Practise(frontend, {{2500, 0}, {15, -1}, 5, 7, -1}), app::RunInstrument);
  // Once the values are shown, a link of the session types the practice's keys again.
  EXPECT_EQ(played_while_practising, "<Up>");
  EXPECT_EQ(played_afterwards, "F2500<Enter>T1.5<Enter><Up><Up>");
  const std::string settings = " por divisi\u00f3n; base de tiempos 100 \u00b5s por divisi\u00f3n";
  EXPECT_EQ(
      page.said,
      (std::vector<TestPage::Said>{
          {"Sensibilidad 100 mV" + settings, false},
          {"Sensibilidad 50 mV" + settings, false},
          {"Sensibilidad 50 mV" + settings + "; frecuencia 2.5 KHz; tensi\u00f3n 2 Vpp", false},
          {"Frecuencia:", true},
      }));
  EXPECT_EQ(said_after_finishing, said_before_finishing + 1);
  EXPECT_EQ(f_afterwards, Typed::kTyped);
}

// Nothing on the screen tells a practice's signal but its two readouts, which the page covers,
// and the trace: no digit typed into F or T is left anywhere. Outside the screen area the picture
// is that of the starting settings' arrows alone, the readouts blanked; inside it, the one the
// instrument draws again from its state after the help. From 0.9995 V to below 1 V the amplitude
// reads "%1000 mVpp", two cells wider than its own: its "pp" shows beside them.
TEST(WebFrontend, APracticesSignalShowsOnlyInItsReadoutsAndItsTrace) {
  struct Case {
    frontends::Practice practice;
    bool spills = false;  // the amplitude's readout is wider than its cells
  };
  std::vector<Case> cases = {
      {{{2500, 0}, {15, -1}, 5, 9, 8}},
      {{{1234, -3}, {9999, -8}, 5, 0, 17}},
      {{{2, 5}, {15, 1}, 5, 11, 0}},
      {{{1, 0}, {1, -8}, 5, -1, -1}},
      {{{1000, -3}, {1, 0}, 5, 6, 11}},
      {{{9999, 1}, {9994, -4}, 5, 4, 16}},
      {{{9999, 1}, {9995, -4}, 5, 4, 16}, true},
      {{{9999, 1}, {9999, -4}, 5, 4, 16}, true},
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    cases.push_back({frontends::DrawPractice({{}, {}, 5, -1, -1}, seed * 7919)});
  }
  for (const Case& c : cases) {
    const std::deque<std::string> keys = frontends::PracticeKeys(c.practice);
    SCOPED_TRACE(frontends::EncodePractice(c.practice));

    TestPage page(Keys("<F1><Esc>"));
    frontends::WebFrontend frontend(page);
    page.Attach(frontend);
    display::RunProgram(Practise(frontend, c.practice), app::RunInstrument);
    ASSERT_EQ(page.frames.size(), 3u);
    EXPECT_TRUE(page.frames.front().rgba == page.frames.back().rgba)
        << "the screen after the practice's keys is not the one drawn again from the state";

    auto blanked = [](std::deque<std::string> session) {
      testing_support::RunSession(std::move(session));
      display::IndexedImage image = display::RenderScreen(display::services().screen);
      for (const app::ReadoutCells& cells : {app::kFrequencyCells, app::kAmplitudeCells}) {
        display::BlankCells(image, cells.row, cells.first, cells.last);
      }
      return image;
    };
    const display::IndexedImage shown = blanked(keys);
    // The arrows alone: what follows the two entries, each ended by Enter.
    std::deque<std::string> arrows = keys;
    for (int entries = 0; entries < 2; arrows.pop_front()) entries += arrows.front() == "\r";
    const display::IndexedImage plain = blanked(arrows);
    // The two cells after the amplitude's, apart.
    const app::ReadoutCells beside{app::kAmplitudeCells.row, app::kAmplitudeCells.last + 1,
                                   app::kAmplitudeCells.last + 2};
    int differ = 0;
    int differ_beside = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (shown.at(x, y) == plain.at(x, y)) continue;
        const int row = y / 16 + 1;
        const int column = x / 8 + 1;
        if (row == beside.row && column >= beside.first && column <= beside.last) {
          ++differ_beside;
        } else if (x < 120 || x > 520 || y < 80 || y > 400) {
          ++differ;
        }
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(differ_beside > 0, c.spills);
  }
}

}  // namespace
