// tolvo-screenshots: renders the application's views in their fixture states offscreen to
// PNG, for review and, with --check, as a test that every state loads without a warning.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlExtensionPlugin>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/l10n.h"
#include "design/fonts.h"
#include "design/palette.h"
#include "design/tokens.h"
#include "screenshots/command.h"
#include "screenshots/registry.h"
#include "screenshots/render.h"

// Turns a command line into renderings of registered states and an exit code. main prepares the Qt
// environment, parses the arguments, loads the palette and fonts and hands over to run, which
// lists the states, renders a gallery, checks a share of them or saves one image. The three
// rendering paths pass each result through clean, so a warning or an empty image ends in exit code
// 1. Code 2 means the command could not be parsed or the state does not exist.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace screenshots {
namespace {

using namespace Qt::StringLiterals;
using Style = core::MacTraits::Style;

void print(FILE* to, const QString& text) { std::fputs(qPrintable(text), to); }

// Only these three fields go in, for instance "en pulse light". fileName builds on the result, so
// two renderings of one state must differ in at least one of them or the second overwrites the
// first.
QString optionsText(const Options& o) {
  return u"%1 %2 %3"_s.arg(o.lang, o.look == design::AppStyle::signal ? u"signal"_s : u"pulse"_s,
                           o.appearance == Style::dark ? u"dark"_s : u"light"_s);
}

// One rendering checked: no warning, something drawn. Prints what is wrong.
bool clean(const State& state, const Options& options, const Rendering& r) {
  for (const QString& w : r.warnings)
    print(stderr, u"%1 [%2]: %3\n"_s.arg(state.id(), optionsText(options), w));
  if (blank(r.image))
    print(stderr, u"%1 [%2]: the image is empty\n"_s.arg(state.id(), optionsText(options)));
  return r.warnings.isEmpty() && !blank(r.image);
}

bool save(const QImage& image, const QString& path) {
  // QImage::save does not create missing folders, so they are made first. Naming the format keeps
  // the output PNG whatever suffix the path has.
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
    print(stderr, u"cannot write %1\n"_s.arg(path));
    return false;
  }
  return true;
}

// Every combination of the languages, looks and appearances given.
QList<Options> variants(const QStringList& languages) {
  QList<Options> list;
  for (const QString& lang : languages)
    for (design::AppStyle look : {design::AppStyle::pulse, design::AppStyle::signal})
      for (Style appearance : {Style::light, Style::dark}) {
        Options o;
        o.lang = lang;
        o.look = look;
        o.appearance = appearance;
        list.push_back(o);
      }
  return list;
}

QString fileName(const Options& o) { return optionsText(o).replace(u' ', u'-') + u".png"_s; }

int renderAll(Renderer& renderer, const Registry& registry, const Command& command) {
  const QString& folder = command.out;
  QStringList languages = command.languages;
  if (languages.isEmpty())
    for (const core::Language& language : core::L10n::languages())
      languages.push_back(language.code);
  QString index =
      u"<!doctype html><meta charset=\"utf-8\"><title>Views</title>\n"
      u"<style>img{max-width:420px;margin:4px;vertical-align:top}</style>\n"_s;
  bool ok = true;
  for (const State& state : registry.states()) {
    if (!command.view.isEmpty() && state.view != command.view) continue;
    index += u"<h2>%1</h2>\n"_s.arg(state.id().toHtmlEscaped());
    for (const Options& options : variants(languages)) {
      const Rendering r = renderer.render(state, options);
      // The call has to stand left of &&: with ok first, one failure would short-circuit the later
      // calls and leave their warnings unprinted. The save below follows the same rule, so one bad
      // state does not stop the others from being written.
      ok = clean(state, options, r) && ok;
      const QString relative = state.id() + u'/' + fileName(options);
      ok = save(r.image, QDir(folder).filePath(relative)) && ok;
      index +=
          u"<figure style=\"display:inline-block\"><img src=\"%1\"><figcaption>%2"
          u"</figcaption></figure>\n"_s.arg(relative.toHtmlEscaped(),
                                            optionsText(options).toHtmlEscaped());
    }
  }
  QFile file(QDir(folder).filePath(u"index.html"_s));
  if (!file.open(QIODevice::WriteOnly) || file.write(index.toUtf8()) < 0) {
    print(stderr, u"cannot write the index\n"_s);
    return 1;
  }
  return ok ? 0 : 1;
}

int check(Renderer& renderer, const Registry& registry, int part, int parts) {
  int failures = 0;
  int count = 0;
  qsizetype index = 0;
  for (const State& state : registry.states()) {
    // part counts from 1, and parts must be at least 1 because it divides. States are dealt out in
    // turn: with 3 parts, part 2 takes indexes 1, 4 and 7, so the parts do not overlap and
    // together cover the registry.
    if (index++ % parts != part - 1) continue;
    for (const Options& options : variants({u"en"_s, u"fa"_s})) {
      ++count;
      if (!clean(state, options, renderer.render(state, options))) ++failures;
    }
  }
  // The state count is this part's share, worked out without a second loop: 10 states in 3 parts
  // give 12 / 3 = 4, 11 / 3 = 3 and 10 / 3 = 3.
  print(stdout, u"%1 renderings of %2 states, %3 failed\n"_s.arg(count)
                    .arg((registry.states().size() + parts - part) / parts)
                    .arg(failures));
  // A part that received no states fails too, such as part 3 of 3 over 2 states, so an empty run
  // cannot pass.
  return failures == 0 && count > 0 ? 0 : 1;
}

int run(const Command& command) {
  const Registry registry = catalogue();
  if (command.mode == Command::Mode::list) {
    for (const State& state : registry.states()) print(stdout, state.id() + u'\n');
    return 0;
  }
  Renderer renderer;
  switch (command.mode) {
    case Command::Mode::all:
      return renderAll(renderer, registry, command);
    case Command::Mode::check:
      return check(renderer, registry, command.part, command.parts);
    default:
      break;
  }
  const State* state = registry.find(command.view, command.state);
  if (state == nullptr) {
    print(stderr, u"no state %1/%2 (see --list)\n"_s.arg(command.view, command.state));
    return 2;
  }
  const Rendering r = renderer.render(*state, command.options);
  const bool ok = clean(*state, command.options, r);
  // save runs before ok is looked at, so an image that drew with warnings is still written
  // although the exit code is 1.
  return save(r.image, command.out) && ok ? 0 : 1;
}

}  // namespace
}  // namespace screenshots

int main(int argc, char** argv) {
  // Software rendering offscreen: the same pixels on every machine, no window shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  qputenv("QT_SCALE_FACTOR", "2");
  // The looks, languages and text sizes it sets are kept in a settings folder of its own.
  QTemporaryDir home;
  // home is declared before app and so destroyed after it: the folder is removed only once the
  // application is gone.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Tolvo"));
  QApplication::setApplicationName(QStringLiteral("TolvoVPN-screenshots"));

  const auto command = screenshots::parseCommand(QApplication::arguments().mid(1));
  if (!command) {
    std::fprintf(stderr, "%s\n%s", qPrintable(command.error()), screenshots::kUsage);
    return 2;
  }
  if (auto palette = design::Palette::load(design::tokensPath()); !palette) {
    std::fprintf(stderr, "no palette: %s\n", qPrintable(palette.error()));
    return 1;
  }
  design::Fonts::substituteSystemFonts();
  return screenshots::run(*command);
}
