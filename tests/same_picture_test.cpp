// The comparison every screen test uses: what a failure says and the pictures it leaves.
#include "tests/support/same_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "system/png_file.h"

namespace {

namespace fs = std::filesystem;
using display::IndexedImage;

IndexedImage Picture(int width, int height, const std::vector<std::uint8_t>& pixels) {
  return {width, height, pixels};
}

// The picture in a PNG the comparison wrote, or an empty one.
IndexedImage Written(const std::string& path) {
  const display::Result<IndexedImage> read = sys::ReadPng(path);
  EXPECT_TRUE(read) << read.failure().message;
  return read ? *read : IndexedImage{};
}

TEST(SamePicture, AFailureNamesTheFirstPixelAndLeavesTheActualAndTheDifference) {
  // Black, blue and a left-out corner; two pixels differ, the second row's first.
  const IndexedImage expected = Picture(3, 2, {0, 1, 1, 1, 0, 5});
  const IndexedImage actual = Picture(3, 2, {0, 1, 1, 4, 2, 9});
  const auto corner = [](int x, int y) { return x == 2 && y == 1; };
  EXPECT_TRUE(testing_support::SamePicture(expected, expected));
  EXPECT_TRUE(
      testing_support::SamePicture(expected, Picture(3, 2, {0, 1, 1, 1, 0, 6}), {}, corner));

  // Expected in memory: all three pictures in the run's folder, after the test.
  const ::testing::AssertionResult result =
      testing_support::SamePicture(expected, actual, {}, corner);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("2 pixels differ, the first at (0, 1): expected 1, actual 4"),
            std::string::npos)
      << message;
  const fs::path stem = fs::absolute(
      "failed-pictures/SamePicture."
      "AFailureNamesTheFirstPixelAndLeavesTheActualAndTheDifference-1");
  for (const char* part : {"-expected.png", "-actual.png", "-difference.png"}) {
    EXPECT_NE(message.find(stem.string() + part), std::string::npos) << message;
  }
  EXPECT_EQ(Written(stem.string() + "-expected.png").pixels, expected.pixels);
  EXPECT_EQ(Written(stem.string() + "-actual.png").pixels, actual.pixels);
  // Agreeing pixels dark grey (black where black), differing ones light red, left out black.
  EXPECT_EQ(Written(stem.string() + "-difference.png").pixels,
            (std::vector<std::uint8_t>{0, 8, 8, 12, 12, 0}));
  for (const char* part : {"-expected.png", "-actual.png", "-difference.png"}) {
    fs::remove(stem.string() + part);
  }
  std::error_code kept;  // the folder stays if pictures of real failures are in it
  fs::remove(stem.parent_path(), kept);

  // Expected from a file: the actual and the difference beside it, numbered from the second
  // failure on; a picture of another size differs wherever one of the two has no pixel.
  const std::string file = testing::TempDir() + "same_picture_test_expected.png";
  ASSERT_TRUE(sys::WritePng(file, expected));
  const std::string beside = (fs::path(file).parent_path() / "same_picture_test_expected").string();
  EXPECT_FALSE(testing_support::SamePicture(expected, actual, file));
  const ::testing::AssertionResult smaller =
      testing_support::SamePicture(expected, Picture(2, 2, {0, 1, 1, 0}), file);
  ASSERT_FALSE(smaller);
  const std::string said = smaller.message();
  EXPECT_NE(said.find("the picture is 2 x 2, not 3 x 2; 2 pixels differ, the first at (2, 0): "
                      "expected 1, actual -1"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(beside + "-2-actual.png"), std::string::npos) << said;
  EXPECT_EQ(Written(beside + "-actual.png").pixels, actual.pixels);
  EXPECT_EQ(Written(beside + "-2-difference.png").pixels,
            (std::vector<std::uint8_t>{0, 8, 12, 8, 0, 12}));
}

}  // namespace
