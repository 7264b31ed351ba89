// The decorator that types a key script into any front-end.
#include "frontends/scripted_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/errors.h"
#include "frontends/headless/headless.h"
#include "tests/support/testing.h"

namespace {

using std::string_literals::operator""s;

constexpr display::PictureRequest kFoto;

// A front-end whose keyboard has one key waiting at a time, and which notes what reaches it.
class Keyboard : public display::Frontend {
 public:
  void Present(const display::Screen&) override { ++presented; }
  std::string ReadKey(const display::Screen&) override {
    ++asked;
    return typed;
  }
  std::uint64_t Ticks() override { return 7; }
  void WaitForTick(std::uint64_t tick, const display::Screen&) override { waited = tick; }
  display::Status RunCommand(std::string_view command, display::Screen&) override {
    commands.emplace_back(command);
    return display::Failure{"", 53};
  }
  void End(const display::Screen&) override { ++ended; }

  std::string typed = "k";
  int asked = 0, presented = 0, ended = 0;
  std::uint64_t waited = 0;
  std::vector<std::string> commands;
};

TEST(ScriptedKeys, TheScriptComesFirstWithoutAskingTheFrontEndThenItsKeys) {
  Keyboard keyboard;
  frontends::ScriptedKeys scripted(keyboard, {"a", "\0H"s});
  const display::Screen screen;
  EXPECT_EQ(scripted.ReadKey(screen), "a");
  EXPECT_EQ(scripted.ReadKey(screen), "\0H"s);
  EXPECT_EQ(keyboard.asked, 0);
  EXPECT_EQ(scripted.keys_left(), 0u);
  EXPECT_EQ(scripted.ReadKey(screen), "k");
  keyboard.typed = "";
  EXPECT_EQ(scripted.ReadKey(screen), "");
  EXPECT_EQ(keyboard.asked, 2);
}

// Steps that fail after their first key, as a script file changed while it runs does.
class FailingKeys : public display::KeySequence {
 public:
  std::optional<display::KeyStep> Next() override {
    if (given_++ == 0) return display::KeyStep("a");
    return std::nullopt;
  }
  std::size_t Left() const override { return 2 - std::min<std::size_t>(given_, 2); }
  std::optional<display::Failure> Fault() const override {
    if (given_ < 2) return std::nullopt;
    return display::Failure{"el guion s.txt ha cambiado"};
  }

 private:
  std::size_t given_ = 0;
};

// A script that fails stops the program there, before any key of the front-end's, and tells why.
TEST(ScriptedKeys, AScriptThatFailsStopsTheProgram) {
  Keyboard keyboard;
  frontends::ScriptedKeys scripted(keyboard, std::make_unique<FailingKeys>());
  const display::Screen screen;
  EXPECT_EQ(scripted.ReadKey(screen), "a");
  EXPECT_FALSE(scripted.fault());
  try {
    scripted.ReadKey(screen);
    ADD_FAILURE() << "the program goes on";
  } catch (const display::FrontendClosed& closed) {
    EXPECT_EQ(closed.exit_status, frontends::ScriptedKeys::kFaultStatus);
  }
  ASSERT_TRUE(scripted.fault());
  EXPECT_EQ(scripted.fault()->message, "el guion s.txt ha cambiado");
  EXPECT_EQ(keyboard.asked, 0);

  // At the end, where the rest is read for its pictures, the fault is kept for the exit status.
  Keyboard other;
  frontends::ScriptedKeys ended(other, std::make_unique<FailingKeys>(),
                                [](const display::Screen&) {});
  ended.End(screen);
  ASSERT_TRUE(ended.fault());
  EXPECT_EQ(other.ended, 1);
}

TEST(ScriptedKeys, EverythingElsePassesOnAndTheEndDropsTheRestOfTheScript) {
  Keyboard keyboard;
  frontends::ScriptedKeys scripted(keyboard, {"a", "b"});
  display::Screen screen;
  scripted.Present(screen);
  scripted.WaitForTick(scripted.Ticks() + 2, screen);
  EXPECT_EQ(testing_support::CommandError(scripted.RunCommand("AYUDA", screen)), 53);
  scripted.End(screen);
  EXPECT_EQ(keyboard.presented, 1);
  EXPECT_EQ(keyboard.waited, 9u);
  EXPECT_EQ(keyboard.commands, std::vector<std::string>{"AYUDA"});
  EXPECT_EQ(keyboard.ended, 1);
  EXPECT_EQ(scripted.keys_left(), 0u);
  EXPECT_EQ(scripted.ReadKey(screen), "k");
}

// A <Foto> step is no key: the screen as it stands where the program asks for the next key goes
// to the picture taker, one picture for each, and the key comes from what follows; once the
// script is used up the front-end answers, as after a key. At the end of the program the
// pictures left take the last screen.
TEST(ScriptedKeys, APictureStepTakesTheScreenAndTypesNothing) {
  Keyboard keyboard;
  std::vector<const display::Screen*> taken;
  const auto take = [&](const display::Screen& screen) { taken.push_back(&screen); };
  frontends::ScriptedKeys scripted(keyboard, {kFoto, "a", kFoto, kFoto, "b", kFoto}, take);
  const display::Screen first, second;
  EXPECT_EQ(scripted.ReadKey(first), "a");
  EXPECT_EQ(scripted.ReadKey(second), "b");
  EXPECT_EQ(scripted.ReadKey(first), "k");
  EXPECT_EQ(keyboard.asked, 1);
  EXPECT_EQ(taken, (std::vector<const display::Screen*>{&first, &second, &second, &first}));
  EXPECT_EQ(scripted.keys_left(), 0u);

  // The pictures still in the script when the program ends take its last screen, the keys
  // between them dropped.
  taken.clear();
  frontends::ScriptedKeys ending(keyboard, {"x", kFoto, "y", kFoto}, take);
  ending.End(second);
  EXPECT_EQ(taken, (std::vector<const display::Screen*>{&second, &second}));
  EXPECT_EQ(ending.keys_left(), 0u);
  EXPECT_EQ(keyboard.ended, 1);

  // Without a picture taker the step is passed over.
  frontends::ScriptedKeys untaken(keyboard, {kFoto, "c"});
  EXPECT_EQ(untaken.ReadKey(first), "c");
}

TEST(ScriptedKeys, HeadlessEndsTheSessionOnceTheScriptIsUsedUp) {
  frontends::HeadlessFrontend headless;
  frontends::ScriptedKeys scripted(headless, {"x"});
  const display::Screen screen;
  EXPECT_EQ(scripted.ReadKey(screen), "x");
  EXPECT_THROW(scripted.ReadKey(screen), display::SessionEnded);
}

}  // namespace
