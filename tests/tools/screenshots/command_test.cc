// The runner's command line: each mode with its options, and the mistakes it refuses.
#include <gtest/gtest.h>

#include "screenshots/command.h"

namespace screenshots {
namespace {

using namespace Qt::StringLiterals;

// Splits a line on spaces and feeds the words to parseCommand, whose result is either a command or
// an error text. One test reads back the fields of accepted lines, mode by mode, and the other
// runs through lines that must be refused. Runs of spaces and an empty line yield no empty words,
// so "" stands for a call without arguments. No argument here can contain a space.
QStringList words(const char* line) {
  return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

TEST(Command, ModesAndOptions) {
  const auto one = parseCommand(
      words("--view Banner --state danger --lang fa --appearance dark --look signal "
            "--type-size accessibility2 --reduce-motion --time 0.25 --out /tmp/x.png"));
  // Stops before the fields are read, since a refused line has no command to look into.
  ASSERT_TRUE(one) << one.error().toStdString();
  EXPECT_EQ(one->mode, Command::Mode::one);
  EXPECT_EQ(one->view, u"Banner"_s);
  EXPECT_EQ(one->state, u"danger"_s);
  EXPECT_EQ(one->out, u"/tmp/x.png"_s);
  EXPECT_EQ(one->options.lang, u"fa"_s);
  EXPECT_EQ(one->options.appearance, core::MacTraits::Style::dark);
  EXPECT_EQ(one->options.look, design::AppStyle::signal);
  EXPECT_EQ(one->options.typeSize, design::TypeSize::accessibility2);
  EXPECT_TRUE(one->options.reduceMotion);
  EXPECT_EQ(one->options.seconds, 0.25);

  const auto defaults = parseCommand(words("--view Toast --state shown --out t.png"));
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->options.lang, u"en"_s);
  EXPECT_EQ(defaults->options.appearance, core::MacTraits::Style::light);
  EXPECT_EQ(defaults->options.look, design::AppStyle::pulse);
  // No size given stays distinct from any chosen size.
  EXPECT_EQ(defaults->options.typeSize, std::nullopt);
  EXPECT_FALSE(defaults->options.reduceMotion);
  EXPECT_EQ(defaults->options.seconds, 1.0);

  EXPECT_EQ(parseCommand(words("--list"))->mode, Command::Mode::list);
  EXPECT_EQ(parseCommand(words("--check"))->mode, Command::Mode::check);
  // Without --part the check is one undivided part.
  EXPECT_EQ(parseCommand(words("--check"))->parts, 1);
  const auto part = parseCommand(words("--check --part 3/4"));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->mode, Command::Mode::check);
  // Parts count from 1, so "3/4" is the third of four.
  EXPECT_EQ(part->part, 3);
  EXPECT_EQ(part->parts, 4);
  const auto all = parseCommand(words("--all --out shots"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->mode, Command::Mode::all);
  EXPECT_EQ(all->out, u"shots"_s);
  EXPECT_TRUE(all->languages.isEmpty());
  // With --all the language narrows the list of languages to render; an empty list, as above,
  // means none was singled out.
  const auto persian = parseCommand(words("--all --lang fa --out shots"));
  ASSERT_TRUE(persian);
  EXPECT_EQ(persian->languages, QStringList{u"fa"_s});
  const auto banners = parseCommand(words("--all --view Banner --out shots"));
  ASSERT_TRUE(banners);
  EXPECT_EQ(banners->view, u"Banner"_s);
}

TEST(Command, RefusesWhatItCannotRender) {
  // Most lines are a valid command with one thing wrong. "nan" needs its own refusal because Qt
  // reads it as a number. For --part, 0 lies below the first part, 5/4 beyond the last, and 65 is
  // too many parts.
  const char* const refused[] = {
      "",
      "--view Banner --state danger",  // no --out
      "--view Banner --out x.png",     // no state
      "--view Banner --state danger --lang xx --out x.png",
      "--view Banner --state danger --appearance dim --out x.png",
      "--view Banner --state danger --look glow --out x.png",
      "--view Banner --state danger --type-size huge --out x.png",
      "--view Banner --state danger --time -1 --out x.png",
      "--view Banner --state danger --time soon --out x.png",
      "--view Banner --state danger --time nan --out x.png",
      "--view Banner --state danger --out",  // a value missing
      "--list --check",
      "--all",
      "--all --state danger --out shots",
      "--all --lang xx --out shots",
      "--check --out shots",
      "--check --part 0/4",
      "--check --part 5/4",
      "--check --part 1/65",
      "--check --part 2",
      "--check --part a/b",
      "--view Banner --state danger --part 1/2 --out x.png",
      "--frobnicate",
  };
  for (const char* line : refused) EXPECT_FALSE(parseCommand(words(line))) << line;
}

}  // namespace
}  // namespace screenshots
