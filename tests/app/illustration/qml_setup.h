// What the view tests of the illustrations share: the fonts, `L` and the QML types, registered
// once per process, and probe files.
#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "core/l10n.h"
#include "design/fonts.h"
#include "design/theme.h"
#include "illustration/hero_canvas.h"
#include "ui/l10n_binding.h"

namespace illustration::testing {

inline void registerOnce() {
  static const bool once = [] {
    design::Fonts::substituteSystemFonts();
    ui::exposeL10n(core::L10n::shared());
    design::registerQmlTypes();
    illustration::registerQmlTypes();
    return true;
  }();
  (void)once;
}

// A QML file of the test's own, in the folder.
inline QUrl writeQml(const QTemporaryDir& dir, const char* text) {
  const QString path = dir.filePath(QStringLiteral("Probe.qml"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
    ADD_FAILURE() << "cannot write " << path.toStdString();
  return QUrl::fromLocalFile(path);
}

}  // namespace illustration::testing
