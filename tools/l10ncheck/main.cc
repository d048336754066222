// tolvo-l10n-check <config.json> <repository root>: prints each problem of the string
// tables and exits with 1 when there is one.
#include <cstdio>

#include <QGuiApplication>

#include "l10ncheck/check.h"

int main(int argc, char** argv) {
  // A GUI application, for the fonts that measure the texts of the known slots.
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: tolvo-l10n-check <config.json> <repository root>\n");
    return 2;
  }
  const auto config = l10ncheck::loadConfig(args[1], args[2]);
  if (!config) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(config.error()));
    return 2;
  }
  const QStringList problems = l10ncheck::check(*config);
  for (const QString& problem : problems) std::fprintf(stderr, "%s\n", qUtf8Printable(problem));
  return problems.isEmpty() ? 0 : 1;
}
