// Where the picture goes on the window: the 4:3 fit, the opening scale and the sharp stage.
#include <gtest/gtest.h>

#include "frontends/window/layout.h"

namespace {

using display::PictureSize;
using frontends::FitPictureRect;
using frontends::OpeningScale;
using frontends::PictureRect;
using frontends::SharpStage;

TEST(WindowLayoutTest, PictureFitsAt4By3WithBlackBars) {
  struct Case {
    int output_w, output_h;
    PictureRect fit;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},        // the picture itself
      {1280, 960, {0, 0, 1280, 960}},      // an integer multiple fills the output
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
      {1000, 700, {33, 0, 933, 700}},      // 933.3 wide, rounded
      {1001, 751, {0, 0, 1001, 751}},      // 750.75 high, rounded up, still inside
      {641, 480, {0, 0, 640, 480}},        // one column more: centred, odd bar on the right
      {3840, 2160, {480, 0, 2880, 2160}},  // a 4K display in full screen
      {0, 0, {0, 0, 0, 0}},                // a minimised window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.output_w << " x " << c.output_h);
    const PictureRect fit = FitPictureRect(c.output_w, c.output_h);
    EXPECT_EQ(fit, c.fit);
    EXPECT_LE(fit.x + fit.w, c.output_w);
    EXPECT_LE(fit.y + fit.h, c.output_h);
  }
}

TEST(WindowLayoutTest, WindowOpensAtTheLargestIntegerScaleThatFits) {
  struct Case {
    int usable_w, usable_h, scale;
  };
  const Case cases[] = {
      {1920, 1040, 2},                  // a full HD desktop less its panel
      {1366, 738, 1},                   // a small laptop
      {2560, 1400, 2},                  // height decides
      {3840, 2100, 4}, {1280, 960, 2},  // exactly twice
      {1279, 960, 1},  {600, 400, 1},   // smaller than the picture: still at least 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usable_w << " x " << c.usable_h);
    EXPECT_EQ(OpeningScale(c.usable_w, c.usable_h), c.scale);
  }
}

TEST(WindowLayoutTest, StageIsTheNextIntegerMultipleOnEachAxis) {
  struct Case {
    PictureSize source, target, stage;
  };
  const Case cases[] = {
      {{640, 480}, {640, 480}, {640, 480}},    // no scaling: the stage is the target
      {{640, 480}, {1280, 960}, {1280, 960}},  // integer: no smoothing needed
      {{640, 480}, {933, 700}, {1280, 960}},   // up to twice, then smoothed down
      {{640, 480}, {1440, 1080}, {1920, 1440}},
      {{640, 400}, {640, 480}, {640, 800}},  // the text screen stretched to 4:3
      {{640, 400}, {1280, 960}, {1280, 1200}},
      {{640, 400}, {1600, 1200}, {1920, 1200}},  // tall enough, too narrow
      {{640, 480}, {320, 240}, {640, 480}},      // never below the picture's own size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source.width << " x " << c.source.height << " to "
                                      << c.target.width << " x " << c.target.height);
    EXPECT_EQ(SharpStage(c.source, c.target), c.stage);
  }
}

}  // namespace
