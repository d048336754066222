/*
 * Turns the argument list into a Command, or into the text of the first problem found. One pass
 * over the arguments checks each value as it is read and stores it, while local flags note which
 * modes and options appeared. Rules about combinations wait until that pass is over, so the order
 * of the options doesn't matter. When an option is repeated, the last value wins.
 */
#include "screenshots/command.h"

#include <optional>
#include <tuple>
#include <utility>

#include "core/l10n.h"
#include "design/typography.h"

namespace screenshots {

using namespace Qt::StringLiterals;

const char* const kUsage =
    "usage: tolvo-screenshots --list\n"
    "       tolvo-screenshots --view V --state S [--lang L] [--appearance light|dark]\n"
    "                         [--look pulse|signal] [--type-size T] [--reduce-motion]\n"
    "                         [--time SECONDS] --out FILE.png\n"
    "       tolvo-screenshots --all [--view V] [--lang L] --out DIR\n"
    "       tolvo-screenshots --check [--part K/N]\n"
    "Defaults: --lang en --appearance light --look pulse --time 1; the type size is the\n"
    "desktop's default (large). The clock starts at 0 when the view is created.\n";

namespace {

// "K/N" with 1 <= K <= N <= 64.
std::optional<std::pair<int, int>> partOf(const QString& text) {
  // "2/4" splits into two pieces. "3" gives one and "1/2/3" gives three, so both are refused here;
  // the empty piece of "/4" fails in toInt below.
  const QStringList pieces = text.split(u'/');
  if (pieces.size() != 2) return std::nullopt;
  bool okK = false;
  bool okN = false;
  const int k = pieces[0].toInt(&okK);
  const int n = pieces[1].toInt(&okN);
  // With k at least 1 and n at least k, n can't be zero or negative, so it needs no lower bound of
  // its own. "4/4" passes, "5/4" and "0/4" don't.
  if (!okK || !okN || k < 1 || n < k || n > 64) return std::nullopt;
  return std::pair{k, n};
}

bool knownLanguage(const QString& code) {
  for (const core::Language& language : core::L10n::languages())
    if (language.code == code) return true;
  return false;
}

}  // namespace

std::expected<Command, QString> parseCommand(const QStringList& arguments) {
  Command command;
  bool list = false;
  bool all = false;
  bool check = false;
  bool part = false;
  bool lang = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments.at(i);
    // Moves `i` on to the value, so the loop's own ++i then lands on the next option. Call it once
    // per option: a second call would swallow another argument. `arg` still names the option
    // afterwards, because it refers to the list's element and not to the index.
    const auto value = [&]() -> std::expected<QString, QString> {
      if (i + 1 >= arguments.size()) return std::unexpected(arg + u" needs a value"_s);
      return arguments.at(++i);
    };
    if (arg == u"--list") {
      list = true;
    } else if (arg == u"--all") {
      all = true;
    } else if (arg == u"--check") {
      check = true;
    } else if (arg == u"--reduce-motion") {
      command.options.reduceMotion = true;
    } else if (arg == u"--view" || arg == u"--state" || arg == u"--lang" ||
               arg == u"--appearance" || arg == u"--look" || arg == u"--type-size" ||
               arg == u"--time" || arg == u"--out" || arg == u"--part") {
      const auto v = value();
      if (!v) return std::unexpected(v.error());
      if (arg == u"--view") {
        command.view = *v;
      } else if (arg == u"--state") {
        command.state = *v;
      } else if (arg == u"--out") {
        command.out = *v;
      } else if (arg == u"--part") {
        const auto k = partOf(*v);
        if (!k) return std::unexpected(u"--part is K/N with 1 <= K <= N <= 64"_s);
        std::tie(command.part, command.parts) = *k;
        // Needed because "1/1" equals the defaults of part and parts, so the numbers alone can't
        // show that --part was given.
        part = true;
      } else if (arg == u"--lang") {
        if (!knownLanguage(*v)) return std::unexpected(u"no language \""_s + *v + u'"');
        command.options.lang = *v;
        // Lets --all tell a language that was asked for from the default one.
        lang = true;
      } else if (arg == u"--appearance") {
        if (*v != u"light" && *v != u"dark")
          return std::unexpected(u"--appearance is light or dark"_s);
        command.options.appearance =
            *v == u"dark" ? core::MacTraits::Style::dark : core::MacTraits::Style::light;
      } else if (arg == u"--look") {
        if (*v != u"pulse" && *v != u"signal")
          return std::unexpected(u"--look is pulse or signal"_s);
        command.options.look = *v == u"signal" ? design::AppStyle::signal : design::AppStyle::pulse;
      } else if (arg == u"--type-size") {
        const std::optional<design::TypeSize> size = design::typeSizeFrom(*v);
        if (!size) return std::unexpected(u"no type size \""_s + *v + u'"');
        command.options.typeSize = size;
      } else {
        // What is left here is --time. A new option that takes a value needs both its name in the
        // outer condition and a branch above this one, or its value would be read as seconds.
        bool ok = false;
        const double seconds = v->toDouble(&ok);
        // The negated comparison also refuses NaN, which a plain `seconds < 0` would let through.
        if (!ok || !(seconds >= 0) || seconds > 3600)
          return std::unexpected(u"--time is a number of seconds from 0 to 3600"_s);
        command.options.seconds = seconds;
      }
    } else {
      return std::unexpected(u"unknown argument \""_s + arg + u'"');
    }
  }
  // Each flag counts as 0 or 1, so a sum above 1 means that two different modes were named;
  // repeating the same one is harmless.
  if (int(list) + int(all) + int(check) > 1)
    return std::unexpected(u"--list, --all and --check go alone"_s);
  if (part && !check) return std::unexpected(u"--part goes only with --check"_s);
  if (list || check) {
    if (!command.out.isEmpty() || !command.view.isEmpty() || !command.state.isEmpty())
      return std::unexpected(u"--list and --check take no other options"_s);
    command.mode = list ? Command::Mode::list : Command::Mode::check;
    return command;
  }
  if (command.out.isEmpty()) return std::unexpected(u"--out is missing"_s);
  if (all) {
    if (!command.state.isEmpty())
      return std::unexpected(u"--all renders every state: no --state"_s);
    command.mode = Command::Mode::all;
    // Without --lang the list stays empty, which stands for every language. A --view given with
    // --all stays in command.view as a filter.
    if (lang) command.languages = {command.options.lang};
    return command;
  }
  if (command.view.isEmpty() || command.state.isEmpty())
    return std::unexpected(u"--view and --state name the view to render"_s);
  command.mode = Command::Mode::one;
  return command;
}

}  // namespace screenshots
