/*
 * Reads times and thresholds from the bundle's JSON, with a fallback for each value, so a missing
 * or malformed file still gives usable numbers. The shared objects are filled on first use and do
 * not follow later edits to the file.
 */
#include "design/tokens.h"

#include <QFile>
#include <QJsonDocument>

#include <QDir>

#include "core/l10n.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

}  // namespace

QString tokensPath() { return QDir(core::bundleResources()).filePath(u"tokens.json"_s); }

Tokens Tokens::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Tokens(QJsonObject());
  return Tokens(QJsonDocument::fromJson(file.readAll()).object());
}

const Tokens& Tokens::shared() {
  static const Tokens tokens = fromFile(tokensPath());
  return tokens;
}

double Tokens::connect(const QString& name, double defaultMs) const {
  const QJsonValue value =
      root_.value(u"motion"_s).toObject().value(u"connect"_s).toObject().value(name);
  // The default is in milliseconds too and is divided as well: 8000 gives 8 seconds.
  return (value.isDouble() ? value.toDouble() : defaultMs) / 1000;
}

double Tokens::threshold(const QString& name, double defaultValue) const {
  const QJsonValue value = root_.value(u"threshold"_s).toObject().value(name);
  return value.isDouble() ? value.toDouble() : defaultValue;
}

Sz Sz::from(const Tokens& tokens) {
  // The fallbacks are the struct's own member initialisers, so they are written in one place.
  const Sz defaults;
  return Sz{tokens.threshold(u"loadMid"_s, defaults.loadMid),
            tokens.threshold(u"loadHigh"_s, defaults.loadHigh),
            tokens.threshold(u"stealthLowRemaining"_s, defaults.stealthLowRemaining)};
}

const Sz& Sz::shared() {
  static const Sz sz = from(Tokens::shared());
  return sz;
}

int Sz::loadLevel(double load) const {
  // The higher bound is tested first. With the defaults, 0.8 gives 3, 0.65 gives 2 and 0.3 gives
  // 1.
  if (load >= loadHigh) return 3;
  if (load >= loadMid) return 2;
  return 1;
}

}  // namespace design
