#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "app/state.h"
#include "tests/support/probe_frontend.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"
#include "tests/support/text_cells.h"

namespace {

using std::string_literals::operator""s;
using testing_support::CellsShow;
using testing_support::Pixels;
using testing_support::ProbeFrontend;
using testing_support::RunSession;
using testing_support::SameScreen;

const std::string kRight = "\0M"s, kLeft = "\0K"s, kUp = "\0H"s, kDown = "\0P"s, kF1 = "\0;"s,
                  kF2 = "\0<"s, kHome = "\0G"s, kEnter = "\r";

std::deque<std::string> Repeat(const std::string& key, int times) {
  return std::deque<std::string>(times, key);
}

// The keys of a typed entry: the command letter, the characters, Enter.
std::deque<std::string> Entry(char command, std::string_view typed) {
  std::deque<std::string> keys{std::string(1, command)};
  for (char c : typed) keys.emplace_back(1, c);
  keys.push_back(kEnter);
  return keys;
}

std::deque<std::string> Join(std::initializer_list<std::deque<std::string>> parts) {
  std::deque<std::string> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// Entries and readouts print in the text colour in force: the one the last label printed before
// them left, light grey on the panel.
int TextColour() { return display::services().text.colour; }

display::Surface ScreenAfter(std::deque<std::string> keys) {
  EXPECT_EQ(RunSession(std::move(keys)).ending, display::Ending::kSessionEnded);
  return Pixels();
}

// Each arrow prints the label of its own table; the other label stays as the panel printed it.
TEST(ArrowKeys, StepTheTablesAndPrintTheirLabels) {
  struct Case {
    const char* name;
    std::deque<std::string> keys;
    float time_idx, volt_idx;
    int column;
    const char* label;
  } cases[] = {
      {"right x6", Repeat(kRight, 6), 17, 6, 74, "200 ns"},
      {"right x7", Repeat(kRight, 7), 17, 6, 74, "200 ns"},
      {"right x5", Repeat(kRight, 5), 16, 6, 74, "500 ns"},
      {"right x5, left", Join({Repeat(kRight, 5), {kLeft}}), 15, 6, 74, "  5 \xE6s"},
      {"left", {kLeft}, 10, 6, 74, "200 \xE6s"},
      {"left x12", Repeat(kLeft, 12), 0, 6, 74, "500 ms"},
      {"up x5", Repeat(kUp, 5), 11, 11, 2, "  5 mV"},
      {"up x6", Repeat(kUp, 6), 11, 11, 2, "  5 mV"},
      {"down", {kDown}, 11, 5, 2, "500 mV"},
      {"down x6", Repeat(kDown, 6), 11, 0, 2, "  20 V"},
      {"down x7", Repeat(kDown, 7), 11, 0, 2, "  20 V"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSession(c.keys).ending, display::Ending::kSessionEnded);
    EXPECT_EQ(app::TimeIdx, c.time_idx);
    EXPECT_EQ(app::VoltIdx, c.volt_idx);
    EXPECT_EQ(app::SecondsPerDiv, app::TimeValue[app::TableIndex(c.time_idx)]);
    EXPECT_EQ(app::VoltsPerDiv, app::VoltValue[app::TableIndex(c.volt_idx)]);
    EXPECT_TRUE(CellsShow(6, c.column, c.label));
  }
}

TEST(ArrowKeys, AtTheEndOfItsTableAnArrowLeavesTheScreenAsItWas) {
  for (const std::string& key : {kRight, kLeft, kUp, kDown}) {
    const display::Surface at_the_end = ScreenAfter(Repeat(key, 12));
    RunSession(Repeat(key, 13));
    EXPECT_TRUE(SameScreen(at_the_end));
  }
}

TEST(ArrowKeys, FromFiveMicrosecondsTheTimeBaseJumpsTenfold) {
  RunSession(Repeat(kRight, 5));
  const float cycles_at_500_ns = app::Cycles;
  RunSession(Join({Repeat(kRight, 5), {kLeft}}));
  EXPECT_EQ(app::SecondsPerDiv, 0.000005f);
  EXPECT_FLOAT_EQ(app::Cycles, 10 * cycles_at_500_ns);
}

TEST(ArrowKeys, TheSensitivityLeavesThePeriodsAlone) {
  RunSession(Join({Repeat(kRight, 2), Repeat(kUp, 3)}));
  const float cycles = app::Cycles;
  RunSession(Repeat(kRight, 2));
  EXPECT_EQ(app::Cycles, cycles);
}

TEST(Entries, AreAcceptedOnlyWithinTheirRanges) {
  struct Case {
    std::deque<std::string> keys;
    float typed, frequency, amplitude;
    const char* readout;  // printed again whether or not the entry was accepted
  } cases[] = {
      {Entry('F', "1"), 1, 1, 1, "     1 Hz"},
      {Entry('F', "200000"), 200000, 200000, 1, "200.0 KHz"},
      {Entry('F', "0.5"), 0.5f, 1000, 1, "  1.0 KHz"},
      {Entry('F', "200001"), 200001, 1000, 1, "  1.0 KHz"},
      {Entry('F', "-5"), -5, 1000, 1, "  1.0 KHz"},
      {Entry('F', ""), 0, 1000, 1, "  1.0 KHz"},
      {Entry('f', "2500"), 2500, 2500, 1, "  2.5 KHz"},
      {Entry('T', "150"), 150, 1000, 150, " 150 Vpp"},
      {Entry('T', "0.001"), 0.001f, 1000, 0.001f, "  1 mVpp"},
      {Entry('T', "0"), 0, 1000, 1, "   1 Vpp"},
      {Entry('T', "150.5"), 150.5f, 1000, 1, "   1 Vpp"},
      {Entry('T', "-1"), -1, 1000, 1, "   1 Vpp"},
      {Entry('t', "3"), 3, 1000, 3, "   3 Vpp"},
  };
  for (Case& c : cases) {
    std::string typed;
    for (const std::string& key : c.keys) typed += key == kEnter ? "<Enter>" : key;
    SCOPED_TRACE(typed);
    EXPECT_EQ(RunSession(c.keys).ending, display::Ending::kSessionEnded);
    const bool frequency = c.keys.front() == "F" || c.keys.front() == "f";
    EXPECT_EQ(frequency ? app::TypedFrequency : app::TypedAmplitude, c.typed);
    EXPECT_EQ(app::FrequencyHz, c.frequency);
    EXPECT_EQ(app::AmplitudeVpp, c.amplitude);
    // The periods are computed anew only for an accepted frequency.
    EXPECT_EQ(app::Cycles == 0.99999994f, app::FrequencyHz == 1000);
    EXPECT_TRUE(CellsShow(12, frequency ? 71 : 2, c.readout, TextColour()));
  }
}

// An entry too large for single precision reads as infinite at most, which no range admits.
TEST(Entries, BeyondSinglePrecisionAreDropped) {
  RunSession(Join({Entry('F', "1e39"), Entry('T', "1e39"), Entry('T', "-1e39")}));
  EXPECT_EQ(app::FrequencyHz, 1000);
  EXPECT_EQ(app::AmplitudeVpp, 1);
}

TEST(Entries, TheOverflowingMillivoltsLeaveTheirPpUntilThePanelIsDrawnAgain) {
  RunSession(Join({Entry('T', "0.9995"), Entry('T', "0.5")}));
  EXPECT_TRUE(CellsShow(12, 2, "500 mVpppp", TextColour()));
}

TEST(Entries, PromptInsideTheScreenAreaAndTheRedrawPaintsOverIt) {
  struct Case {
    char command;
    const char* typed;
    const char* shown;
  } cases[] = {{'F', "0.5", "Frecuencia: 0.5"}, {'T', "150.5", "Tensi\xA2n: 150.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::deque<std::string> keys = Entry(c.command, c.typed);
    ProbeFrontend frontend(keys);
    frontend.BeforeKey(keys.size() - 1, [&](display::Screen&) {
      EXPECT_TRUE(CellsShow(7, 17, c.shown, TextColour()));
    });
    EXPECT_EQ(display::RunProgram(frontend, app::RunInstrument).ending,
              display::Ending::kSessionEnded);
    // The entry was out of range: the screen area shows the first screen's trace again, with no
    // prompt left.
    const display::Surface after_entry = Pixels();
    RunSession();
    int differing = 0;
    for (int y = 80; y <= 400; ++y) {
      for (int x = 120; x <= 520; ++x) differing += Pixels().at(x, y) != after_entry.at(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

// While it waits for a key the program has said its four settings in words as they then stand;
// while a number is typed, the words are the entry's.
TEST(MainLoop, SaysItsSettingsInWordsAtEveryWait) {
  const std::deque<std::string> keys = Join({{kLeft}, {"F", "2", "5"}, {kEnter, kUp}});
  ProbeFrontend frontend(keys);
  std::vector<std::string> said(keys.size() + 1);
  std::vector<bool> entering(keys.size() + 1);
  for (std::size_t i = 0; i <= keys.size(); ++i) {
    frontend.BeforeKey(i, [&, i](display::Screen& screen) {
      said[i] = display::ScreenInWords(screen);
      entering[i] = screen.words.entering;
    });
  }
  EXPECT_EQ(display::RunProgram(frontend, app::RunInstrument).ending,
            display::Ending::kSessionEnded);
  const std::string first =
      "Sensibilidad 200 mV por división; base de tiempos 100 µs por división; frecuencia 1.0 KHz; "
      "tensión 1 Vpp";
  const std::string left =
      "Sensibilidad 200 mV por división; base de tiempos 200 µs por división; frecuencia 1.0 KHz; "
      "tensión 1 Vpp";
  const std::vector<std::string> expected = {
      first,
      left,
      "Frecuencia:",
      "Frecuencia: 2",
      "Frecuencia: 25",
      ("Sensibilidad 200 mV por división; base de tiempos 200 µs por división; frecuencia 25 Hz; "
       "tensión 1 Vpp"),
      ("Sensibilidad 100 mV por división; base de tiempos 200 µs por división; frecuencia 25 Hz; "
       "tensión 1 Vpp"),
  };
  EXPECT_EQ(said, expected);
  EXPECT_EQ(entering, (std::vector<bool>{false, false, true, true, true, false, false}));
}

// F1 looks for AYUDA through PATH, which points at a folder of the test's own: with a stand-in
// help program in it, or empty.
class HelpFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest runs the tests of this file side by side, so each has a folder of its own.
    folder_ = ::testing::TempDir() + "main_loop_test_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    setenv("PATH", folder_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  // A help program that leaves a file behind and says so.
  void PutStandIn() {
    const std::string program = folder_ + "/AYUDA";
    std::ofstream(program) << "#!/bin/sh\necho ayuda de prueba\n: > \"${0%/*}/ran\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  bool StandInRan() const { return std::filesystem::exists(folder_ + "/ran"); }

  // Settings that change both labels and the frequency, then the overflowing millivolts, whose
  // "pp" stays in columns 10 and 11 after a readout of normal width.
  const std::deque<std::string> settings_ =
      Join({Repeat(kRight, 2), Repeat(kUp, 3), Entry('F', "2500")});
  const std::deque<std::string> overflow_ = Join({Entry('T', "0.9995"), Entry('T', "0.5")});

  // The screen after F1: the command line, the mode it ran in and what the shell said.
  static std::string RunHelp(ProbeFrontend& frontend) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(display::RunProgram(frontend, app::RunInstrument).ending,
              display::Ending::kSessionEnded);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(frontend.commands.size(), 1u);
    if (!frontend.commands.empty()) {
      EXPECT_EQ(frontend.commands[0].line, "AYUDA");
      EXPECT_EQ(frontend.commands[0].mode, display::Mode::kText);
    }
    return said;
  }

  std::string folder_, saved_path_;
};

class HelpKey : public HelpFolder {};
class Commands : public HelpFolder {};

// Before the last command a mark is left in the screen area and in each of the four fields the
// commands print, so a test can see which of them the command paints over.
enum Field { kArea, kTimeLabel, kVoltLabel, kFrequency, kAmplitude, kFields };
constexpr int kMarkX[kFields] = {300, 585, 9, 561, 9};
constexpr int kMarkY[kFields] = {200, 81, 81, 177, 177};
constexpr int kMarkColour = 14;  // yellow: nothing of the instrument's is

TEST_F(Commands, PaintOverWhatTheyChangeAndNothingElse) {
  struct Case {
    const char* name;
    std::deque<std::string> before, command;
    std::vector<Field> painted;
  } cases[] = {
      {"right", {}, {kRight}, {kArea, kTimeLabel}},
      {"right at the end", Repeat(kRight, 6), {kRight}, {kArea, kTimeLabel}},
      {"left", {}, {kLeft}, {kArea, kTimeLabel}},
      {"up", {}, {kUp}, {kArea, kVoltLabel}},
      {"down at the end", Repeat(kDown, 6), {kDown}, {kArea, kVoltLabel}},
      {"F accepted", {}, Entry('F', "2500"), {kArea, kFrequency}},
      {"F rejected", {}, Entry('F', "0.5"), {kArea, kFrequency}},
      {"f", {}, Entry('f', "20"), {kArea, kFrequency}},
      {"T accepted", {}, Entry('T', "3"), {kArea, kAmplitude}},
      {"t rejected", {}, Entry('t', "0"), {kArea, kAmplitude}},
      {"F1", {}, {kF1}, {kArea, kTimeLabel, kVoltLabel, kFrequency, kAmplitude}},
      {"F2", {}, {kF2}, {}},
      {"Home", {}, {kHome}, {}},
      {"an unused letter", {}, {"x"}, {}},
      {"Enter", {}, {kEnter}, {}},
  };
  // F1 finds no help program here; the shell's complaint is not for the log.
  ::testing::internal::CaptureStderr();
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::deque<std::string> keys = Join({c.before, c.command});
    display::Surface expected = ScreenAfter(keys);
    ProbeFrontend frontend(keys);
    frontend.BeforeKey(c.before.size(), [](display::Screen& screen) {
      for (int f = 0; f < kFields; ++f) screen.pixels.at(kMarkX[f], kMarkY[f]) = kMarkColour;
    });
    EXPECT_EQ(display::RunProgram(frontend, app::RunInstrument).ending,
              display::Ending::kSessionEnded);
    for (int f = 0; f < kFields; ++f) {
      SCOPED_TRACE(f);
      const bool painted = std::find(c.painted.begin(), c.painted.end(), f) != c.painted.end();
      EXPECT_EQ(Pixels().at(kMarkX[f], kMarkY[f]) == kMarkColour, !painted);
      if (!painted) expected.at(kMarkX[f], kMarkY[f]) = kMarkColour;
    }
    EXPECT_TRUE(SameScreen(expected));
  }
  ::testing::internal::GetCapturedStderr();
}

// The panel drawn after the help program prints the initial settings; the labels and readouts
// printed over it make the screen that of the same settings reached without the overflow.
TEST_F(HelpKey, RunsTheHelpProgramThenRebuildsTheWholeScreen) {
  PutStandIn();
  ProbeFrontend frontend(Join({settings_, overflow_, {kF1}}));
  EXPECT_EQ(RunHelp(frontend), "ayuda de prueba\n");
  EXPECT_TRUE(StandInRan());
  EXPECT_EQ(display::services().screen.mode, display::Mode::kGraphics);
  const display::Surface after_help = Pixels();
  ScreenAfter(Join({settings_, Entry('T', "0.5")}));
  EXPECT_TRUE(SameScreen(after_help));
}

TEST_F(HelpKey, WithoutAHelpProgramTheShellComplainsAndTheScreenIsRebuiltAllTheSame) {
  ProbeFrontend frontend(Join({settings_, overflow_, {kF1}}));
  const std::string said = RunHelp(frontend);
  EXPECT_NE(said.find("AYUDA"), std::string::npos) << said;
  EXPECT_FALSE(StandInRan());
  const display::Surface after_help = Pixels();
  ScreenAfter(Join({settings_, Entry('T', "0.5")}));
  EXPECT_TRUE(SameScreen(after_help));
}

}  // namespace
