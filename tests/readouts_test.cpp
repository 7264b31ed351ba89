#include "app/readouts.h"

#include <gtest/gtest.h>

#include "app/state.h"
#include "display/display.h"
#include "display/image/picture.h"
#include "display/services.h"
#include "tests/support/text_cells.h"

namespace {

using testing_support::CellsShow;
using testing_support::Cursor;

class Readouts : public ::testing::Test {
 protected:
  void SetUp() override {
    display::SetGraphicsMode();
    display::SetTextColour(7);
    app::SetInitialState();
  }
};

// The values are those the state holds after the decimal shown was typed.
TEST_F(Readouts, FrequencyInHertzBelow1000AndKilohertzFrom1000) {
  struct Case {
    float frequency;
    const char* readout;
  } cases[] = {
      {1, "     1 Hz"},     {999, "   999 Hz"},   {999.4f, "   999 Hz"}, {999.5f, "  1000 Hz"},
      {1000, "  1.0 KHz"},  {1050, "  1.0 KHz"},  {1051, "  1.1 KHz"},   {1250, "  1.3 KHz"},
      {12345, " 12.3 KHz"}, {99999, "100.0 KHz"}, {200000, "200.0 KHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    app::FrequencyHz = c.frequency;
    app::ShowFrequency();
    EXPECT_TRUE(CellsShow(12, 71, c.readout));
    EXPECT_TRUE(CellsShow(12, 80, " ", 0));
    EXPECT_EQ(Cursor(), std::make_pair(13, 1));
  }
}

TEST_F(Readouts, AmplitudeInVoltsFrom1AndMillivoltsBelow1) {
  struct Case {
    float amplitude;
    const char* readout;
  } cases[] = {
      {150, " 150 Vpp"},     {2.5f, "   3 Vpp"},    {1, "   1 Vpp"},
      {0.999f, "999 mVpp"},  {0.5f, "500 mVpp"},    {0.005f, "  5 mVpp"},
      {0.0005f, "  1 mVpp"}, {0.0004f, "  0 mVpp"}, {0.9995f, "%1000 mVpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amplitude);
    display::SetGraphicsMode();
    display::SetTextColour(7);
    app::AmplitudeVpp = c.amplitude;
    app::ShowAmplitude();
    EXPECT_TRUE(CellsShow(12, 1, " ", 0));
    EXPECT_TRUE(CellsShow(12, 2, c.readout));
    // Nothing is printed beyond the readout, not even a blank.
    EXPECT_TRUE(CellsShow(12, 2 + static_cast<int>(std::string_view(c.readout).size()), " ", 0));
    EXPECT_EQ(Cursor(), std::make_pair(13, 1));
  }
}

TEST_F(Readouts, PrintInTheTextColourInForce) {
  display::SetTextColour(4);
  app::ShowFrequency();
  app::ShowAmplitude();
  EXPECT_TRUE(CellsShow(12, 71, "  1.0 KHz", 4));
  EXPECT_TRUE(CellsShow(12, 2, "   1 Vpp", 4));
}

TEST_F(Readouts, ANormalWidthLeavesTheOverflowsPp) {
  app::AmplitudeVpp = 0.9995f;
  app::ShowAmplitude();
  app::AmplitudeVpp = 3;
  app::ShowAmplitude();
  EXPECT_TRUE(CellsShow(12, 2, "   3 Vpppp"));
}

// Blanking the readouts' cells takes every pixel of the widest readouts and nothing around them.
TEST_F(Readouts, TheirCellsHoldTheWholeReadoutAndNothingElse) {
  display::FillBox(0, 0, 639, 479, 1);
  app::FrequencyHz = 200000;
  app::AmplitudeVpp = 150;
  app::ShowFrequency();
  app::ShowAmplitude();
  display::IndexedImage image = display::RenderScreen(display::services().screen);
  for (const app::ReadoutCells& cells : {app::kFrequencyCells, app::kAmplitudeCells}) {
    display::BlankCells(image, cells.row, cells.first, cells.last);
  }
  auto inside = [](int x, int y, const app::ReadoutCells& cells) {
    return y / 16 + 1 == cells.row && x / 8 + 1 >= cells.first && x / 8 + 1 <= cells.last;
  };
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool blank = inside(x, y, app::kFrequencyCells) || inside(x, y, app::kAmplitudeCells);
      wrong += image.at(x, y) != (blank ? 0 : 1) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The words say each setting as the panel shows it, without the blanks that align it, and the
// description draws nothing.
TEST_F(Readouts, TheFourSettingsInWordsAsThePanelShowsThem) {
  app::FillRangeTables();
  struct Case {
    float volt_idx, time_idx, frequency, amplitude;
    const char* words;
  } cases[] = {
      {6, 11, 1000, 1,
       "Sensibilidad 200 mV por divisi\xA2n; base de tiempos 100 \xE6s por divisi\xA2n; "
       "frecuencia 1.0 KHz; tensi\xA2n 1 Vpp"},
      {0, 17, 999.5f, 150,
       "Sensibilidad 20 V por divisi\xA2n; base de tiempos 200 ns por divisi\xA2n; "
       "frecuencia 1000 Hz; tensi\xA2n 150 Vpp"},
      {11, 0, 1, 0.005f,
       "Sensibilidad 5 mV por divisi\xA2n; base de tiempos 500 ms por divisi\xA2n; "
       "frecuencia 1 Hz; tensi\xA2n 5 mVpp"},
      {6, 7, 2500, 0.9995f,
       "Sensibilidad 200 mV por divisi\xA2n; base de tiempos 2 ms por divisi\xA2n; "
       "frecuencia 2.5 KHz; tensi\xA2n %1000 mVpp"},
      {6, 11, 12345, 2.5f,
       "Sensibilidad 200 mV por divisi\xA2n; base de tiempos 100 \xE6s por divisi\xA2n; "
       "frecuencia 12.3 KHz; tensi\xA2n 3 Vpp"},
  };
  const display::Surface before = display::services().screen.pixels;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    app::VoltIdx = c.volt_idx;
    app::TimeIdx = c.time_idx;
    app::FrequencyHz = c.frequency;
    app::AmplitudeVpp = c.amplitude;
    app::DescribeSettings();
    EXPECT_EQ(display::services().screen.words.description, c.words);
  }
  EXPECT_TRUE(display::services().screen.pixels == before);
}

}  // namespace
