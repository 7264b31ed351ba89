// Output files that take their name only once complete, and the system's reasons in words.
#include "system/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "system/png_file.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using sys::OutputFile;
using testing_support::ReadFile;

class Files : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "files_test_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // The names in the folder, hidden ones too.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string folder_;
};

TEST_F(Files, ANewFileHasNoNameUntilCommittedThenTakesMoreWrites) {
  const std::string path = folder_ + "new.txt";
  {
    display::Result<OutputFile> file = OutputFile::Create(path, "el guion");
    ASSERT_TRUE(file) << file.failure().message;
    ASSERT_TRUE(file->Write("ab"));
    EXPECT_EQ(Names(), std::set<std::string>{});
    ASSERT_TRUE(file->Commit());
    EXPECT_EQ(ReadFile(path), "ab");
    // Written on after its name is given, as a recording is.
    ASSERT_TRUE(file->Write("cd"));
    EXPECT_EQ(ReadFile(path), "abcd");
    EXPECT_TRUE(file->Close());
  }
  EXPECT_EQ(Names(), std::set<std::string>{"new.txt"});
}

TEST_F(Files, TheOldFileStaysWholeUntilTheNewOneIsCommittedAndAnUnfinishedOneGoes) {
  const std::string path = folder_ + "old.txt";
  std::ofstream(path) << "old";
  {
    display::Result<OutputFile> file = OutputFile::Create(path, "el guion");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("new, but never finished"));
    EXPECT_EQ(ReadFile(path), "old");
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"old.txt"});

  display::Result<OutputFile> file = OutputFile::Create(path, "el guion");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("new"));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"old.txt"});
}

// The name itself is replaced: a link of that name goes, and what it led to stays as it was, with
// nothing made beside it.
TEST_F(Files, ALinkIsReplacedAndWhatItLedToStaysAsItWas) {
  fs::create_directories(folder_ + "real");
  std::ofstream(folder_ + "real/target.txt") << "old";
  fs::create_symlink("real/target.txt", folder_ + "link.txt");
  display::Result<OutputFile> file = OutputFile::Create(folder_ + "link.txt", "el guion");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("new"));
  ASSERT_TRUE(file->Commit());
  EXPECT_FALSE(fs::is_symlink(folder_ + "link.txt"));
  EXPECT_EQ(ReadFile(folder_ + "link.txt"), "new");
  EXPECT_EQ(ReadFile(folder_ + "real/target.txt"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "real"), fs::directory_iterator()), 1);
  EXPECT_EQ(Names(), (std::set<std::string>{"link.txt", "real"}));
}

// A name as long as the file system takes is taken, over an older file too; a longer one is
// refused when the file is created, before anything is written.
TEST_F(Files, TheLongestNameIsTakenAndALongerOneRefusedAtOnce) {
  const std::string longest(255, 'n'), longer(256, 'n');
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older file" : "a new file");
    if (older) std::ofstream(folder_ + longest) << "old";
    display::Result<OutputFile> file = OutputFile::Create(folder_ + longest, "el guion");
    ASSERT_TRUE(file) << file.failure().message;
    ASSERT_TRUE(file->Write("new"));
    const display::Status committed = file->Commit();
    ASSERT_TRUE(committed) << committed.failure().message;
    EXPECT_EQ(ReadFile(folder_ + longest), "new");
    EXPECT_EQ(Names(), std::set<std::string>{longest});
  }
  const display::Result<OutputFile> refused = OutputFile::Create(folder_ + longer, "el guion");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().message,
            "no se puede escribir el guion " + folder_ + longer + ": el nombre es demasiado largo");
}

TEST_F(Files, AFileThatCannotBeMadeIsNamedWithTheReason) {
  std::ofstream(folder_ + "plain") << "x";
  fs::create_directories(folder_ + "sub");
  struct Case {
    std::string path, reason;
  } cases[] = {
      {"", "no existe ese archivo o carpeta"},
      {folder_ + "missing/x.png", "no existe ese archivo o carpeta"},
      {folder_ + "plain/x.png", "una parte de la ruta no es una carpeta"},
      {folder_ + "sub", "es una carpeta"},
      {folder_ + "sub/", "es una carpeta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const display::Result<OutputFile> file = OutputFile::Create(c.path, "la imagen");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.failure().message, "no se puede escribir la imagen " + c.path + ": " + c.reason);
  }
}

// A device cannot be replaced: it is written as it stands, and its failures are the writes'.
TEST_F(Files, ADeviceIsWrittenAsItStands) {
  display::Result<OutputFile> null = OutputFile::Create("/dev/null", "la imagen");
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->Write("anything"));
  EXPECT_TRUE(null->Commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  display::Result<OutputFile> full = OutputFile::Create("/dev/full", "la imagen");
  ASSERT_TRUE(full);
  const display::Status written = full->Write("x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.failure().message,
            "no se puede escribir la imagen /dev/full: no queda espacio en el disco");
}

// PrintScreen's pictures never replace a file: the first free name of a series is taken.
TEST_F(Files, ANewPictureTakesTheFirstFreeName) {
  display::IndexedImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {1, 14};
  std::ofstream(folder_ + "shot.png") << "an older picture";
  const auto name = [this](int n) {
    return folder_ + (n == 1 ? "shot.png" : "shot-" + std::to_string(n) + ".png");
  };
  const display::Result<std::string> second = sys::WriteNewPng(name, image);
  ASSERT_TRUE(second) << second.failure().message;
  EXPECT_EQ(*second, folder_ + "shot-2.png");
  const display::Result<std::string> third = sys::WriteNewPng(name, image);
  ASSERT_TRUE(third);
  EXPECT_EQ(*third, folder_ + "shot-3.png");
  EXPECT_EQ(ReadFile(folder_ + "shot.png"), "an older picture");
  EXPECT_EQ(Names(), (std::set<std::string>{"shot.png", "shot-2.png", "shot-3.png"}));
  const display::Result<display::IndexedImage> read = sys::ReadPng(*third);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pixels, image.pixels);
}

// A picture that cannot be made leaves the older file as it was, and nothing else.
TEST_F(Files, AFailedPictureLeavesTheOlderOne) {
  const std::string path = folder_ + "screen.png";
  std::ofstream(path) << "older";
  EXPECT_FALSE(sys::WritePng(path, display::IndexedImage{}));
  EXPECT_EQ(ReadFile(path), "older");
  EXPECT_EQ(Names(), std::set<std::string>{"screen.png"});
}

// A close the system refuses is told with its reason; the descriptor is gone all the same, and
// is not closed again.
TEST(Descriptor, AFailedCloseIsToldAndNotTriedAgain) {
  const int number = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(number, 0);
  ASSERT_EQ(close(number), 0);
  sys::Descriptor stale(number);
  const display::Status closed = stale.Close();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.failure().message, "el descriptor de archivo no est\u00e1 abierto");
  EXPECT_FALSE(stale);
  EXPECT_TRUE(stale.Close());
}

// In a locale of no language the reasons are the program's own Spanish; the system's words for
// the rest.
TEST(SystemReason, SpanishWhereTheLocaleNamesNoLanguage) {
  EXPECT_EQ(sys::SystemReason(ENOSPC), "no queda espacio en el disco");
  EXPECT_EQ(sys::SystemReason(EFBIG), "el archivo es demasiado grande");
  EXPECT_EQ(sys::SystemReason(EXDEV).rfind("error " + std::to_string(EXDEV) + " del sistema (", 0),
            0u);
}

}  // namespace
