/*
 * Compares two indexed pictures pixel by pixel over the larger of their widths and heights, and
 * turns a mismatch into a gtest failure with PNG files to look at. SamePicture counts through
 * ComparePictures first and returns at once when nothing differs, so a passing comparison writes
 * no file. After a mismatch it picks one file stem, writes the pictures and builds the message.
 * The count and the difference picture skip the same ignored pixels and read colours through the
 * same helper, so they agree on which pixels differ.
 */
#include "tests/support/same_picture.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "system/png_file.h"
#include "tests/support/testing.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kSameColour = 8;  // dark grey: a pixel that agrees, not black
constexpr std::uint8_t kDiffering = 12;  // light red: a pixel that differs
constexpr std::uint8_t kNothing = 0;     // black: an agreeing black pixel, or one left out

// The colour of (x, y), or -1 beyond the picture.
int ColourAt(const display::IndexedImage& image, int x, int y) {
  // Only the upper bounds are tested, as both callers count x and y up from 0. With pictures 640
  // and 600 wide, x = 620 gives a colour from one and -1 from the other, so the pixel counts as
  // differing.
  return x < image.width && y < image.height ? image.at(x, y) : -1;
}

display::IndexedImage DifferencePicture(const display::IndexedImage& expected,
                                        const display::IndexedImage& actual,
                                        const IgnoredPixels& ignored) {
  display::IndexedImage difference;
  difference.width = std::max(expected.width, actual.width);
  difference.height = std::max(expected.height, actual.height);
  // The cast comes first so that the product is computed as std::size_t and not as int.
  difference.pixels.reserve(static_cast<std::size_t>(difference.width) * difference.height);
  // Rows are the outer loop because the pixels are appended one by one, and the picture is stored
  // row after row.
  for (int y = 0; y < difference.height; ++y) {
    for (int x = 0; x < difference.width; ++x) {
      const int want = ColourAt(expected, x, y), got = ColourAt(actual, x, y);
      std::uint8_t shown = kNothing;
      // An empty std::function throws when called, so it is tested first. Being ignored outranks
      // differing: colours 7 and 3 give black at an ignored pixel and light red elsewhere, while 5
      // and 5 give dark grey and 0 and 0 stay black.
      if (ignored && ignored(x, y)) {
        shown = kNothing;
      } else if (want != got) {
        shown = kDiffering;
      } else if (want != 0) {
        shown = kSameColour;
      }
      difference.pixels.push_back(shown);
    }
  }
  return difference;
}

// Where the pictures of a failed comparison go: beside the expected file, or in the run's folder
// under the test's name, numbered when one test fails more than one comparison.
fs::path PictureStem(const std::string& expected_file) {
  // Static, so the numbers run on through the whole process, whichever test fails.
  static std::map<fs::path, int> failures;
  if (!expected_file.empty()) {
    const fs::path file = fs::absolute(expected_file);
    // The first failure against wave.png gets the stem "wave", the second "wave-2".
    const int n = ++failures[file];
    return file.parent_path() /
           (file.stem().string() + (n > 1 ? "-" + std::to_string(n) : std::string()));
  }
  // Null when no test is running, hence the fixed name for that case.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                     : std::string("outside-a-test");
  // Parameterised tests have '/' in their names, which would otherwise be taken for folders.
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path folder = fs::absolute("failed-pictures");
  // With an error code the call does not throw; a folder that could not be made shows up in the
  // message when the pictures fail to be written.
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // Here the number is appended from the first failure on: "Suite.Name-1", then "Suite.Name-2".
  return folder / (name + "-" + std::to_string(++failures[folder / name]));
}

// Writes one picture and says where it went, or why it could not.
std::string Write(const fs::path& path, const display::IndexedImage& image) {
  const display::Status written = sys::WritePng(path.string(), image);
  return written ? path.string() : "(not written: " + written.failure().message + ")";
}

}  // namespace

PictureDifference ComparePictures(const display::IndexedImage& expected,
                                  const display::IndexedImage& actual,
                                  const IgnoredPixels& ignored) {
  PictureDifference difference;
  const int width = std::max(expected.width, actual.width);
  const int height = std::max(expected.height, actual.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (ignored && ignored(x, y)) continue;
      const int want = ColourAt(expected, x, y), got = ColourAt(actual, x, y);
      if (want == got) continue;
      // Taken at the first mismatch only: the count is set to 0 here and raised to 1 on the next
      // line, so later mismatches leave the position and colours alone.
      if (difference.count == 0) difference = {0, x, y, want, got};
      ++difference.count;
    }
  }
  return difference;
}

::testing::AssertionResult SamePicture(const display::IndexedImage& expected,
                                       const display::IndexedImage& actual,
                                       const std::string& expected_file,
                                       const IgnoredPixels& ignored) {
  const PictureDifference difference = ComparePictures(expected, actual, ignored);
  if (difference.count == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (expected.width != actual.width || expected.height != actual.height) {
    failure << "the picture is " << actual.width << " x " << actual.height << ", not "
            << expected.width << " x " << expected.height << "; ";
  }
  failure << difference.count << " pixels differ, the first at (" << difference.x << ", "
          << difference.y << "): expected " << difference.expected << ", actual "
          << difference.actual;
  // Called once per failure, because each call uses up a number; the files written below share
  // this stem.
  const fs::path stem = PictureStem(expected_file);
  const std::string base = stem.string();
  // An expected picture that came from a file is only named by its path, not written again.
  failure << "\n  expected:   "
          << (expected_file.empty() ? Write(base + "-expected.png", expected)
                                    : fs::absolute(expected_file).string());
  failure << "\n  actual:     " << Write(base + "-actual.png", actual);
  failure << "\n  difference: "
          << Write(base + "-difference.png", DifferencePicture(expected, actual, ignored))
          << " (light red where they differ)";
  return failure;
}

::testing::AssertionResult SameScreen(const display::Surface& expected,
                                      const IgnoredPixels& ignored) {
  // The empty file name sends the pictures of a failure to the failed-pictures folder.
  return SamePicture(PictureOf(expected), PictureOf(Pixels()), {}, ignored);
}

display::IndexedImage PictureOf(const display::Surface& surface) {
  display::IndexedImage image;
  image.width = display::Surface::kWidth;
  image.height = display::Surface::kHeight;
  // Copies the pixels, so later drawing on the surface does not change the picture.
  image.pixels.assign(surface.data(),
                      surface.data() + display::Surface::kWidth * display::Surface::kHeight);
  return image;
}

}  // namespace testing_support
