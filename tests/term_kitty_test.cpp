// The kitty graphics protocol's picture: its chunks, and the RGB they carry once decoded; and
// where its query is asked.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/terminal/kitty.h"

namespace {

using display::IndexedImage;

IndexedImage Stripes(int width, int height) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i)
    image.pixels.push_back(static_cast<std::uint8_t>(i % 16));
  return image;
}

struct Chunk {
  std::string keys;     // what stands before the ';'
  std::string payload;  // the base64 after it
};

std::vector<Chunk> Chunks(const std::string& out) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 0; at < out.size();) {
    EXPECT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "at " << at;
    const std::size_t semicolon = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    if (semicolon == std::string::npos || end == std::string::npos) break;
    chunks.push_back(
        {out.substr(at + 3, semicolon - at - 3), out.substr(semicolon + 1, end - semicolon - 1)});
    at = end + 2;
  }
  return chunks;
}

std::vector<unsigned char> FromBase64(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<unsigned>(kDigits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<unsigned char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

TEST(KittyImage, ChunksCarryTheDeflatedRgbOfThePicture) {
  // A small picture in one chunk, and one whose payload needs several.
  for (const IndexedImage& image : {Stripes(3, 2), Stripes(640, 480)}) {
    const std::vector<Chunk> chunks = Chunks(frontends::EncodeKittyImage(image, 7));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().keys, "a=T,q=2,C=1,f=24,o=z,s=" + std::to_string(image.width) +
                                       ",v=" + std::to_string(image.height) +
                                       ",i=7,p=1,m=" + (chunks.size() == 1 ? "0" : "1"));
    std::string payload;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      if (i > 0) {
        EXPECT_EQ(chunks[i].keys, i + 1 == chunks.size() ? "m=0" : "m=1");
      }
      EXPECT_LE(chunks[i].payload.size(), 4096U);
      payload += chunks[i].payload;
    }
    const std::vector<unsigned char> packed = FromBase64(payload);
    const std::vector<std::uint8_t> rgb = display::ToRgb(image);
    std::vector<unsigned char> unpacked(rgb.size());
    uLongf unpacked_size = unpacked.size();
    ASSERT_EQ(uncompress(unpacked.data(), &unpacked_size, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(unpacked_size, rgb.size());
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), unpacked.begin()));
  }
}

// Within tmux or screen (TERM says so, or TMUX is set, as tmux sets it for every program in
// it) the query would be taken for the window's title.
TEST(KittyQuery, AskedOutsideTmuxAndScreenOnly) {
  struct Case {
    const char* term;
    const char* tmux;
    bool asked;
  } cases[] = {
      {"xterm-kitty", nullptr, true},
      {"xterm-256color", nullptr, true},
      {"xterm-256color", "", true},  // TMUX set empty: not within tmux
      {"xterm-256color", "/tmp/tmux-0/default,123,0", false},
      {"screen", nullptr, false},
      {"screen.xterm-256color", nullptr, false},
      {"tmux-256color", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " TMUX=" + (c.tmux ? c.tmux : "(unset)"));
    EXPECT_EQ(frontends::AsksForKittyImages(c.term, c.tmux), c.asked);
  }
}

}  // namespace
