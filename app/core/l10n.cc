#include "core/l10n.h"

#include "core/keys.h"
#include "core/shared.h"

namespace core {

L10n::L10n(Defaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), lang_(defaults.value(keys::lang)) {}

L10n& L10n::shared() {
  static L10n* const instance = new L10n(Shared::defaults());  // lives as long as the process
  return *instance;
}

void L10n::setLang(const QString& code) {
  const bool changed = code != lang_;
  lang_ = code;
  defaults_.set(keys::lang, code);
  if (changed) Q_EMIT langChanged();
}

}  // namespace core
