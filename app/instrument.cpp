/*
 * Brings the instrument up and enters the main loop: state and tables first, then the panel, whose
 * full-screen viewport SetScreenArea must replace before the graticule and trace are drawn.
 */
#include "app/instrument.h"

#include "app/front_panel.h"
#include "app/graticule.h"
#include "app/main_loop.h"
#include "app/state.h"
#include "app/trace.h"
#include "display/display.h"

namespace app {

void SetScreenArea() {
  display::SetViewport(120, 80, 520, 400, 1);
  display::SetWindow(0, -1.1f, static_cast<float>(static_cast<double>(Pi) * 2), 1.1f);
}

void RunInstrument() {
  SetInitialState();
  FillRangeTables();
  DrawFrontPanel();
  SetScreenArea();
  DrawGraticule();
  ComputeCycles();
  DrawTrace();
  MainLoop();
}

}  // namespace app
