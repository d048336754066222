#include "mac/menu_language.h"

#include "core/keys.h"
#include "core/l10n.h"
#include "core/shared.h"

namespace mac {

void MenuLanguage::sync(core::Defaults& own, const QString& lang) {
  const bool rightToLeft = lang == u"fa" || lang == u"ar";
  for (const auto* key : {&core::keys::appleTextDirection, &core::keys::forceRightToLeft}) {
    const bool readsTrue = own.get(*key) == true;
    if (rightToLeft && !readsTrue) {
      own.set(*key, true);
    } else if (!rightToLeft && readsTrue) {
      own.remove(*key);
    }
  }
  const QStringList languages{lang};
  if (own.get(core::keys::appleLanguages) != languages) {
    own.set(core::keys::appleLanguages, languages);
  }
}

void MenuLanguage::sync() {
  // Without an application group, the shared store is the application's own.
  sync(core::Shared::defaults(), core::L10n::shared().lang());
}

}  // namespace mac
