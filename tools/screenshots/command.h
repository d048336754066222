// The screenshot runner's command line.
#pragma once

#include <expected>

#include <QString>
#include <QStringList>

#include "screenshots/render.h"

namespace screenshots {

struct Command {
  enum class Mode {
    list,   // --list: one "View/state" per line
    one,    // --view V --state S [...] --out FILE.png
    all,    // --all --out DIR: every state, language, look and appearance, with an index
    check,  // --check: every state in "en" and "fa", both looks and appearances
  };
  Mode mode = Mode::one;
  QString view;
  QString state;
  Options options;
  QString out;
  // --all --lang L: that language only, and --all --view V that view's states only (a
  // quicker before-and-after comparison); empty for every language.
  QStringList languages;
  // --check --part K/N: only every N-th state from the K-th (1-based), so that a test
  // runner can check the states side by side.
  int part = 1;
  int parts = 1;
};

// The command of the arguments (without the program's name), or the text that says what
// is wrong with them.
std::expected<Command, QString> parseCommand(const QStringList& arguments);

extern const char* const kUsage;

}  // namespace screenshots
