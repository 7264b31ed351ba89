#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/instrument.h"
#include "app/state.h"
#include "tests/cells.h"
#include "tests/probe_frontend.h"
#include "tests/testing.h"

namespace {

using std::string_literals::operator""s;
using testing_support::CellsShow;
using testing_support::Pixels;
using testing_support::ProbeFrontend;
using testing_support::RunSession;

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

display::Surface ScreenAfter(std::deque<std::string> keys) {
  EXPECT_EQ(RunSession(std::move(keys)).ending, display::Ending::kSessionEnded);
  return Pixels();
}

TEST(ArrowKeys, StepTheTablesAndPrintTheirLabels) {
  struct Case {
    const char* name;
    std::deque<std::string> keys;
    float time_idx, volt_idx;
    const char* time_label;
    const char* volt_label;
  } cases[] = {
      {"right x6", Repeat(kRight, 6), 17, 6, "200 ns", "200 mV"},
      {"right x7", Repeat(kRight, 7), 17, 6, "200 ns", "200 mV"},
      {"right x5", Repeat(kRight, 5), 16, 6, "500 ns", "200 mV"},
      {"right x5, left", Join({Repeat(kRight, 5), {kLeft}}), 15, 6, "  5 \xE6s", "200 mV"},
      {"left x12", Repeat(kLeft, 12), 0, 6, "500 ms", "200 mV"},
      {"up x5", Repeat(kUp, 5), 11, 11, "100 \xE6s", "  5 mV"},
      {"up x6", Repeat(kUp, 6), 11, 11, "100 \xE6s", "  5 mV"},
      {"down x6", Repeat(kDown, 6), 11, 0, "100 \xE6s", "  20 V"},
      {"down x7", Repeat(kDown, 7), 11, 0, "100 \xE6s", "  20 V"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSession(c.keys).ending, display::Ending::kSessionEnded);
    EXPECT_EQ(app::TimeIdx, c.time_idx);
    EXPECT_EQ(app::VoltIdx, c.volt_idx);
    EXPECT_EQ(app::SecondsPerDiv, app::TimeValue[app::TableIndex(c.time_idx)]);
    EXPECT_EQ(app::VoltsPerDiv, app::VoltValue[app::TableIndex(c.volt_idx)]);
    EXPECT_TRUE(CellsShow(6, 74, c.time_label));
    EXPECT_TRUE(CellsShow(6, 2, c.volt_label));
  }
}

TEST(ArrowKeys, AtTheEndOfItsTableAnArrowLeavesTheScreenAsItWas) {
  EXPECT_EQ(ScreenAfter(Repeat(kRight, 7)), ScreenAfter(Repeat(kRight, 6)));
  EXPECT_EQ(ScreenAfter(Repeat(kDown, 7)), ScreenAfter(Repeat(kDown, 6)));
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
    const char* frequency_readout;
    const char* amplitude_readout;
  } cases[] = {
      {Entry('F', "1"), 1, 1, 1, "     1 Hz", "   1 Vpp"},
      {Entry('F', "200000"), 200000, 200000, 1, "200.0 KHz", "   1 Vpp"},
      {Entry('F', "0.5"), 0.5f, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('F', "200001"), 200001, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('F', "-5"), -5, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('F', ""), 0, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('f', "2500"), 2500, 2500, 1, "  2.5 KHz", "   1 Vpp"},
      {Entry('T', "150"), 150, 1000, 150, "  1.0 KHz", " 150 Vpp"},
      {Entry('T', "0.001"), 0.001f, 1000, 0.001f, "  1.0 KHz", "  1 mVpp"},
      {Entry('T', "0"), 0, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('T', "150.5"), 150.5f, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('T', "-1"), -1, 1000, 1, "  1.0 KHz", "   1 Vpp"},
      {Entry('t', "3"), 3, 1000, 3, "  1.0 KHz", "   3 Vpp"},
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
    EXPECT_TRUE(CellsShow(12, 71, c.frequency_readout));
    EXPECT_TRUE(CellsShow(12, 2, c.amplitude_readout));
  }
}

// An entry too large for single precision reads as infinite at most, which no range admits.
TEST(Entries, BeyondSinglePrecisionAreDropped) {
  RunSession(Join({Entry('F', "1e39"), Entry('T', "1e39"), Entry('T', "-1e39")}));
  EXPECT_EQ(app::FrequencyHz, 1000);
  EXPECT_EQ(app::AmplitudeVpp, 1);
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
      // Row 7 from column 17, in the text colour that the last label left: light grey.
      EXPECT_TRUE(CellsShow(7, 17, c.shown));
    });
    EXPECT_EQ(display::RunProgram(frontend, app::RunInstrument).ending,
              display::Ending::kSessionEnded);
    // The entry was out of range: the same readout and the same trace, and no prompt left.
    EXPECT_EQ(Pixels(), ScreenAfter({}));
  }
}

// Before the last command a mark is left in the screen area and in each of the four fields the
// commands print, so a test can see which of them the command paints over.
enum Field { kArea, kTimeLabel, kVoltLabel, kFrequency, kAmplitude, kFields };
constexpr int kMarkX[kFields] = {300, 585, 9, 561, 9};
constexpr int kMarkY[kFields] = {200, 81, 81, 177, 177};
constexpr int kMarkColour = 14;  // yellow: nothing of the instrument's is

TEST(Commands, PaintOverWhatTheyChangeAndNothingElse) {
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
    EXPECT_EQ(Pixels(), expected);
  }
}

TEST(HelpKey, RunsAyudaOnTheTextScreenThenRebuildsTheWholeScreen) {
  // The overflowing millivolts leave "pp" in columns 10 and 11; the panel drawn after the help
  // program removes it, so the screen is that of the same settings reached without the overflow.
  const std::deque<std::string> settings =
      Join({Repeat(kRight, 2), Repeat(kUp, 3), Entry('F', "2500")});
  ProbeFrontend frontend(Join({settings, Entry('T', "0.9995"), Entry('T', "0.5"), {kF1}}));
  EXPECT_EQ(display::RunProgram(frontend, app::RunInstrument).ending,
            display::Ending::kSessionEnded);
  ASSERT_EQ(frontend.commands.size(), 1u);
  EXPECT_EQ(frontend.commands[0].line, "AYUDA");
  EXPECT_EQ(frontend.commands[0].mode, display::Mode::kText);
  EXPECT_EQ(display::services().screen.mode, display::Mode::kGraphics);
  const display::Surface after_help = Pixels();
  EXPECT_EQ(after_help, ScreenAfter(Join({settings, Entry('T', "0.5")})));
}

TEST(HelpKey, TheOverflowLeftoverStaysUntilThen) {
  RunSession(Join({Entry('T', "0.9995"), Entry('T', "0.5")}));
  EXPECT_TRUE(CellsShow(12, 2, "500 mVpppp"));
}

}  // namespace
