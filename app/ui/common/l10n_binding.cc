/*
 * Registers the localisation singleton once per process and keeps the object behind it in a
 * guarded pointer, which is read only when an engine creates the singleton.
 */
#include "ui/common/l10n_binding.h"

#include <mutex>

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

#include "core/l10n.h"

namespace ui {
namespace {

QPointer<core::L10n>& exposed() {
  static QPointer<core::L10n> instance;
  return instance;
}

void registerType() {
  static std::once_flag once;
  std::call_once(once, [] {
    qmlRegisterSingletonType<core::L10n>(
        "Tolvo.Core", 1, 0, "L10n", [](QQmlEngine*, QJSEngine*) -> QObject* {
          // Falls back to the shared object if the exposed one has been destroyed.
          core::L10n* l10n = exposed() ? exposed().data() : &core::L10n::shared();
          // The object outlives every engine; an engine must never delete it.
          QJSEngine::setObjectOwnership(l10n, QJSEngine::CppOwnership);
          return l10n;
        });
  });
}

}  // namespace

void exposeL10n(core::L10n& l10n) {
  exposed() = &l10n;
  registerType();
}

}  // namespace ui
