/*
 * Runs real shell commands through display::RunCommand under a headless front-end and checks what
 * they leave behind, either in a file or on the captured standard streams. The fixture installs
 * the front-end before each test and takes it away afterwards. The last test goes straight to
 * sys::StartShell to see how a failed start is reported.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "display/display.h"
#include "display/errors.h"
#include "frontends/headless/headless.h"
#include "system/child_process.h"
#include "tests/support/testing.h"

namespace {

using testing_support::ReadFile;

// Commands run headless; they write to the file named by $OSC_OUT.
class RunCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    display::UseFrontend(&frontend_);
    // CTest runs the tests of this file side by side, so each has a file of its own.
    out_ = testing::TempDir() + "command_test_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    // Output left by an earlier run could otherwise pass for this one's.
    std::remove(out_.c_str());
    // The shell expands the variable itself, so the length of the path does not count towards the
    // 124 bytes of a command.
    setenv("OSC_OUT", out_.c_str(), 1);
  }
  // The front-end is a member of the fixture, so its pointer is withdrawn before it is destroyed.
  void TearDown() override { display::UseFrontend(nullptr); }

  frontends::HeadlessFrontend frontend_;
  std::string out_;
};

TEST_F(RunCommandTest, RunsTheCommandAndWaitsForIt) {
  // The sleep delays the write: a RunCommand that returned early would leave nothing to read yet.
  display::RunCommand("sleep 0.1; echo hecho > \"$OSC_OUT\"");
  EXPECT_EQ(ReadFile(out_), "hecho\n");
}

TEST_F(RunCommandTest, AnUnknownCommandIsTheInterpretersComplaint) {
  testing::internal::CaptureStderr();
  display::RunCommand("orden_que_no_existe_7311");
  const std::string complaint = testing::internal::GetCapturedStderr();
  EXPECT_NE(complaint.find("orden_que_no_existe_7311"), std::string::npos) << complaint;
  // The program goes on.
  display::RunCommand("echo sigue > \"$OSC_OUT\"");
  EXPECT_EQ(ReadFile(out_), "sigue\n");
}

TEST_F(RunCommandTest, OnlyTheFirst124BytesAreRun) {
  const std::string start = ">\"$OSC_OUT\" printf %s ";
  // The start takes 22 bytes, so 102 of the 200 x's fit and the second echo is cut off.
  display::RunCommand(start + std::string(200, 'x') + "; echo rest >> \"$OSC_OUT\"");
  EXPECT_EQ(ReadFile(out_), std::string(124 - start.size(), 'x'));
}

TEST_F(RunCommandTest, HeadlessTheCommandReadsNothingAndWritesToStandardError) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  display::RunCommand("read line; echo \"leido $? [$line]\"");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // read meets end of input at once, hence status 1 and an empty line.
  EXPECT_EQ(err, "leido 1 []\n");
}

TEST_F(RunCommandTest, AnEmptyCommandIsAnInterpreterThatFindsNoInput) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  display::RunCommand("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(StartShell, FailuresToStartTheInterpreter) {
  const std::string not_executable = testing::TempDir() + "command_test_not_executable";
  std::ofstream(not_executable) << "echo\n";
  chmod(not_executable.c_str(), 0644);
  struct Case {
    std::string shell;
    // Paths that lead to no file give kFileNotFound; a file without execute permission or a folder
    // gives kIllegalFunctionCall.
    int error;
  } cases[] = {
      {"/no/such/folder/sh", display::kFileNotFound},
      {not_executable + "/sh", display::kFileNotFound},  // a file where a folder should be
      {not_executable, display::kIllegalFunctionCall},
      {testing::TempDir(), display::kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    const display::Result<pid_t> started = sys::StartShell("true", {}, c.shell.c_str());
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.failure().error, c.error);
    // The message names the interpreter.
    EXPECT_NE(started.failure().message.find(c.shell), std::string::npos)
        << started.failure().message;
  }
}

}  // namespace
