// The table of options, as the parser, the usage lines, --help and the checks read each row.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/frontends.h"

namespace {

using cli::OptionEntry;
using cli::Value;
using namespace std::string_literals;

bool TakesValue(const OptionEntry& row) { return row.value != Value::kNone; }

bool TakesFile(const OptionEntry& row) {
  return row.value == Value::kInputFile || row.value == Value::kOutputFile;
}

// The row of the table that has that name; null if none has.
const OptionEntry* RowNamed(std::string_view name) {
  for (const OptionEntry& row : cli::OptionTable()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The option with a value it takes, if it takes one.
std::vector<std::string> Alone(const OptionEntry& row) {
  std::vector<std::string> args{std::string(row.name)};
  if (TakesValue(row))
    args.push_back(row.value == Value::kNumber ? std::to_string(row.max) : "a.png");
  return args;
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The option as Alone gives it, then the option it needs, if it needs one.
std::vector<std::string> Given(const OptionEntry& row) {
  const OptionEntry* needed = RowNamed(row.needs);
  return needed != nullptr ? Joined(Alone(row), Alone(*needed)) : Alone(row);
}

// The rows of the options Given(row) names, in their order.
std::vector<const OptionEntry*> GivenRows(const OptionEntry& row) {
  std::vector<const OptionEntry*> rows{&row};
  if (const OptionEntry* needed = RowNamed(row.needs)) rows.push_back(needed);
  return rows;
}

std::string Refusal(const std::vector<std::string>& args) {
  const display::Result<cli::Options> parsed = cli::ParseOptions(args);
  return parsed ? "" : parsed.failure().message;
}

// Each row shows in the usage, in brackets of its own or of its group, and in --help, the option
// with its value and every line of its text, in the table's order.
TEST(OptionsTest, EveryRowIsInTheUsageAndInTheHelp) {
  const std::string usage = cli::UsageText(), help = cli::HelpText();
  std::size_t usage_at = 0, help_at = 0;
  for (const OptionEntry& row : cli::OptionTable()) {
    SCOPED_TRACE(row.name);
    const std::string name(row.name);
    const std::string in_usage =
        TakesValue(row)
            ? name + " " + std::string(row.usage_value.empty() ? row.value_name : row.usage_value)
            : name;
    const std::size_t bracket = usage.find("[" + in_usage + "]", usage_at),
                      first = usage.find("[" + in_usage + " | ", usage_at),
                      then = usage.find(" | " + in_usage + "]", usage_at);
    const std::size_t found = std::min({bracket, first, then});
    ASSERT_NE(found, std::string::npos) << usage;
    usage_at = found + 1;

    const std::string in_help = TakesValue(row) ? name + " " + std::string(row.value_name) : name;
    help_at = help.find("\n  " + in_help + " ", help_at);
    ASSERT_NE(help_at, std::string::npos) << help;
    for (std::size_t start = 0; start <= row.help.size();) {
      const std::size_t end = std::min(row.help.find('\n', start), row.help.size());
      const std::string line(row.help.substr(start, end - start));
      help_at = help.find(" " + line + "\n", help_at);
      ASSERT_NE(help_at, std::string::npos) << line;
      start = end + 1;
    }
  }
}

// Each option alone sets what its row says, once: a second time is refused, by either spelling.
TEST(OptionsTest, EveryOptionIsTakenOnce) {
  for (const OptionEntry& row : cli::OptionTable()) {
    SCOPED_TRACE(row.name);
    const display::Result<cli::Options> parsed = cli::ParseOptions(Given(row));
    ASSERT_TRUE(parsed) << parsed.failure().message;
    EXPECT_EQ(parsed->given, GivenRows(row));
    if (row.text != nullptr) {
      EXPECT_EQ((*parsed).*row.text, Given(row)[1]);
    }
    const std::string repeated = "la opci\u00f3n " + std::string(row.name) + " est\u00e1 repetida";
    EXPECT_EQ(Refusal(Joined(Given(row), Given(row))), repeated);
    if (!row.alias.empty()) {
      EXPECT_TRUE(cli::ParseOptions({std::string(row.alias)}));
      EXPECT_EQ(Refusal({std::string(row.alias), std::string(row.name)}), repeated);
    }
  }
}

TEST(OptionsTest, AnOptionThatTakesAValueRefusesNoneAndAFileAnEmptyName) {
  for (const OptionEntry& row : cli::OptionTable()) {
    if (!TakesValue(row)) continue;
    SCOPED_TRACE(row.name);
    const std::string name(row.name);
    EXPECT_EQ(Refusal({name}), "la opci\u00f3n " + name + " necesita un valor");
    EXPECT_EQ(Refusal({"--headless", name}), "la opci\u00f3n " + name + " necesita un valor");
    if (TakesFile(row)) {
      EXPECT_EQ(Refusal({name, ""}),
                "la opci\u00f3n " + name + " necesita el nombre de un archivo");
    }
  }
}

TEST(OptionsTest, ANumberIsAWholeNumberWithinItsRange) {
  for (const OptionEntry& row : cli::OptionTable()) {
    if (row.value != Value::kNumber) continue;
    SCOPED_TRACE(row.name);
    const std::string name(row.name), min = std::to_string(row.min), max = std::to_string(row.max);
    std::string refused = name;
    refused.append(" necesita un n\u00famero entero de ").append(min).append(" a ").append(max);
    for (const std::string& good : {min, max}) {
      SCOPED_TRACE(good);
      EXPECT_EQ(Refusal({name, good}), "");
    }
    for (const std::string& bad : {std::to_string(row.min - 1), std::to_string(row.max + 1), ""s,
                                   "+" + min, min + "x", " " + min, "1.5"s, "99999999999"s}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(Refusal({name, bad}), refused);
    }
  }
}

// Two options of one group are refused in either order, with every option of the group named.
TEST(OptionsTest, TheOptionsOfAGroupExcludeOneAnother) {
  int pairs = 0;
  for (const OptionEntry& first : cli::OptionTable()) {
    for (const OptionEntry& second : cli::OptionTable()) {
      if (&first == &second || first.group.empty() || first.group != second.group) continue;
      SCOPED_TRACE(std::string(first.name) + " " + std::string(second.name));
      ++pairs;
      const std::string refusal = Refusal(Joined(Given(first), Given(second)));
      EXPECT_EQ(refusal.rfind("elija solo una de ", 0), 0u) << refusal;
      EXPECT_NE(refusal.find(std::string(first.name)), std::string::npos) << refusal;
      EXPECT_NE(refusal.find(std::string(second.name)), std::string::npos) << refusal;
    }
  }
  EXPECT_GT(pairs, 0) << "--keys and --keys-file make a group";
}

// An option that does not go with a front-end is refused when that one is named, in either order;
// one that goes only with a front-end is refused with any other, and when none can run.
TEST(OptionsTest, TheFrontEndsAnOptionGoesWith) {
  for (const OptionEntry& row : cli::OptionTable()) {
    SCOPED_TRACE(row.name);
    for (const frontends::FrontendEntry& frontend : frontends::Frontends()) {
      SCOPED_TRACE(frontend.name);
      const std::string named = "--" + std::string(frontend.name);
      const std::string refused = frontend.name == row.not_with
                                      ? std::string(row.name) + " no vale con " + named + ", " +
                                            std::string(row.not_with_because)
                                      : "";
      EXPECT_EQ(Refusal(Joined({named}, Given(row))), refused);
      EXPECT_EQ(Refusal(Joined(Given(row), {named})), refused);
      const display::Result<cli::Options> alone = cli::ParseOptions(Given(row));
      ASSERT_TRUE(alone);
      // The first option given that goes only with another front-end is the one refused.
      std::string refusal;
      for (const OptionEntry* given : GivenRows(row)) {
        if (!given->only_with.empty() && given->only_with != frontend.name) {
          refusal = std::string(given->name) + " solo vale con --" + std::string(given->only_with);
          break;
        }
      }
      const display::Status fits = cli::CheckOnlyWith(*alone, &frontend);
      EXPECT_EQ(fits ? "" : fits.failure().message, refusal);
    }
    const display::Result<cli::Options> alone = cli::ParseOptions(Given(row));
    ASSERT_TRUE(alone);
    EXPECT_EQ(cli::CheckOnlyWith(*alone, nullptr).ok(),
              std::ranges::all_of(GivenRows(row), [](const OptionEntry* given) {
                return given->only_with.empty();
              }));
  }
}

// An option that needs another is refused without it, whatever front-end is named, and taken with
// it before or after.
TEST(OptionsTest, AnOptionIsRefusedWithoutTheOptionItNeeds) {
  int needing = 0;
  for (const OptionEntry& row : cli::OptionTable()) {
    if (row.needs.empty()) continue;
    SCOPED_TRACE(row.name);
    ++needing;
    const OptionEntry* needed = RowNamed(row.needs);
    ASSERT_NE(needed, nullptr) << row.needs << " is no option of the table";
    ASSERT_NE(needed, &row);
    const std::string refused = std::string(row.name) + " solo vale con " + std::string(row.needs) +
                                ", " + std::string(row.needs_because);
    EXPECT_EQ(Refusal(Alone(row)), refused);
    for (const frontends::FrontendEntry& frontend : frontends::Frontends()) {
      SCOPED_TRACE(frontend.name);
      const std::string named = "--" + std::string(frontend.name);
      EXPECT_EQ(Refusal(Joined({named}, Alone(row))), refused);
      EXPECT_EQ(Refusal(Joined(Alone(row), {named})), refused);
    }
    EXPECT_EQ(Refusal(Joined(Alone(*needed), Alone(row))), "");
    EXPECT_EQ(Refusal(Joined(Alone(row), Alone(*needed))), "");
  }
  EXPECT_GT(needing, 0) << "--hide-readouts needs --screenshot";
}

}  // namespace
