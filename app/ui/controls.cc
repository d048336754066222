/*
 * Makes the shared controls' C++ types importable from QML and turns a banner kind given as text
 * into the symbol and palette names a view draws with. QML builds the registered types itself,
 * while the banner lookup is one ready-made object that the views share.
 */
#include "ui/controls.h"

#include <QQmlEngine>

#include "design/banner_style.h"
#include "ui/alert_host_model.h"
#include "ui/helper_cards.h"
#include "ui/symbol_item.h"
#include "ui/toast_host_model.h"

namespace ui {

using namespace Qt::StringLiterals;

QVariantMap BannerStyles::of(const QString& kind) const {
  const std::optional<design::BannerKind> known = design::bannerKindFrom(kind);
  // The lookup goes on after the warning, so the caller gets all three keys whatever text it
  // passed.
  if (!known) qWarning("Banner: no kind \"%s\"", qUtf8Printable(kind));
  const design::BannerStyle style =
      design::bannerStyle(known.value_or(design::BannerKind::neutral));
  return {{u"symbol"_s, style.symbol},
          {u"background"_s, style.background},
          {u"foreground"_s, style.foreground}};
}

void registerControls() {
  constexpr const char* kUri = "Tolvo.Controls";
  qmlRegisterType<SymbolItem>(kUri, 1, 0, "SymbolGlyph");
  qmlRegisterType<ToastHostModel>(kUri, 1, 0, "ToastHostModel");
  qmlRegisterType<AlertHostModel>(kUri, 1, 0, "AlertHostModel");
  // Nothing here deletes this instance, so QML can call it for as long as an engine runs.
  qmlRegisterSingletonInstance(kUri, 1, 0, "BannerStyles", new BannerStyles());
  qmlRegisterType<HelperNoticeModel>(kUri, 1, 0, "HelperNoticeModel");
  qmlRegisterType<HelperInstallModel>(kUri, 1, 0, "HelperInstallModel");
}

}  // namespace ui
