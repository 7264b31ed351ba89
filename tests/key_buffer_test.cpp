// The window's keys waiting for the program, and the pictures of the screen asked for among them.
#include "display/input/key_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

TEST(KeyBufferTest, FullBufferDropsTheNewestKeys) {
  display::KeyBuffer buffer;
  for (int i = 0; i < 20; ++i) buffer.Push(std::string(1, static_cast<char>('a' + i)));
  buffer.PushScreenshot();  // a picture is no key and is never dropped
  EXPECT_TRUE(buffer.HasScreenshot());
  std::string read;
  while (!buffer.empty()) {
    const display::KeyBuffer::Entry entry = buffer.Pop();
    const std::string* key = std::get_if<std::string>(&entry);
    read += key != nullptr ? *key : std::string("*");
  }
  EXPECT_EQ(read, "abcdefghijklmno*");
  EXPECT_FALSE(buffer.HasScreenshot());
  buffer.Push("p");  // room again
  EXPECT_EQ(std::get<std::string>(buffer.Pop()), "p");
}

}  // namespace
