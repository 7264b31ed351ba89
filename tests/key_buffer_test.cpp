// The window's keys waiting for the program, and the pictures of the screen asked for among them.
#include "display/input/key_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyBufferTest, FullBufferDropsTheNewestKeys) {
  display::KeyBuffer buffer;
  // Of the 20 keys 'a' to 't', the first 15 stay, up to 'o'; 'p' to 't' are dropped.
  for (int i = 0; i < 20; ++i) buffer.Push(std::string(1, static_cast<char>('a' + i)));
  EXPECT_TRUE(buffer.QueuePicture());  // a picture is no key and is never dropped
  std::string read;
  // Writes into the string that also collects the keys, so the place of '*' shows when NextKey
  // called it. After 'o' the picture alone keeps empty() false, and one more NextKey takes it and
  // returns no key.
  const auto take = [&read] { read += '*'; };
  while (!buffer.empty()) read += buffer.NextKey(take);
  EXPECT_EQ(read, "abcdefghijklmno*");
  buffer.Push("p");  // room again
  EXPECT_EQ(buffer.NextKey(take), "p");
  EXPECT_EQ(read, "abcdefghijklmno*");
}

TEST(KeyBufferTest, APictureWithNoKeyWaitingIsTakenAtOnce) {
  display::KeyBuffer buffer;
  EXPECT_FALSE(buffer.QueuePicture());
  EXPECT_TRUE(buffer.empty());
}

TEST(KeyBufferTest, PicturesAreTakenWhenTheKeysBeforeThemHaveBeenRead) {
  display::KeyBuffer buffer;
  std::string log;
  const auto take = [&log] { log += '*'; };
  buffer.Push("a");
  EXPECT_TRUE(buffer.QueuePicture());
  EXPECT_TRUE(buffer.QueuePicture());
  buffer.Push("b");
  log += buffer.NextKey(take);
  // Both pictures are taken in this call, before it returns "b"; taken in the call above, they
  // would be logged ahead of "a".
  log += buffer.NextKey(take);
  EXPECT_EQ(log, "a**b");
  EXPECT_TRUE(buffer.QueuePicture() == false && buffer.NextKey(take).empty());
}

TEST(KeyBufferTest, FinishTellsOfAPictureBehindKeysAndDropsThem) {
  display::KeyBuffer with_picture;
  with_picture.Push("a");
  EXPECT_TRUE(with_picture.QueuePicture());
  with_picture.Push("b");
  // True because a picture was still waiting; "a" and "b" go unread.
  EXPECT_TRUE(with_picture.Finish());
  EXPECT_TRUE(with_picture.empty());

  display::KeyBuffer keys_only;
  keys_only.Push("a");
  EXPECT_FALSE(keys_only.Finish());
  EXPECT_TRUE(keys_only.empty());
}

}  // namespace
