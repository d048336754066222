// What the shared controls' view tests share: the QML types registered once per process, and
// a probe file of the test's own QML.
#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "core/l10n.h"
#include "design/fonts.h"
#include "design/theme.h"
#include "ui/common/l10n_binding.h"

namespace ui::testing {

inline void registerViewTypes() {
  static const bool once = [] {
    design::Fonts::substituteSystemFonts();
    ui::exposeL10n(core::L10n::shared());
    design::registerQmlTypes();
    return true;
  }();
  (void)once;
}

// `text` as "Probe.qml" in the folder.
inline QUrl writeQml(const QTemporaryDir& dir, const char* text) {
  const QString path = dir.filePath(QStringLiteral("Probe.qml"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
    ADD_FAILURE() << "cannot write " << path.toStdString();
  return QUrl::fromLocalFile(path);
}

}  // namespace ui::testing
