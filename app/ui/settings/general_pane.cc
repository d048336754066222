/*
 * Supplies the general pane's language list, look note and language switch, and connects its
 * launch-at-login object to a platform service. The services are installed once into a shared slot
 * and copied by each pane as it is made, so install() must run before the first pane; a later
 * install does not reach existing panes.
 */
#include "ui/settings/general_pane.h"

#include <utility>

#include <QVariantMap>

#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Where no login-item facility was installed: nothing is registered, so the switch stays
// off and an attempt shows the error rather than pretending.
class NoLoginService final : public core::LoginService {
 public:
  std::expected<void, Error> registerApp() override {
    return std::unexpected(Error{u"no login-item service"_s});
  }
  std::expected<void, Error> unregisterApp() override { return {}; }
  [[nodiscard]] Status status() const override { return Status::notRegistered; }
  void openSystemSettingsLoginItems() override {}
};

// A local static is built on first use, so installing does not depend on the initialization order
// of other globals.
GeneralPaneServices& services() {
  static GeneralPaneServices s;
  return s;
}

// Guarantees a login service, so login_ can be built without a null check; languageApplied may
// stay empty and is tested before its call.
GeneralPaneServices completed(GeneralPaneServices s) {
  if (!s.login) s.login = std::make_shared<NoLoginService>();
  return s;
}

}  // namespace

void GeneralPaneServices::install(GeneralPaneServices s) { services() = std::move(s); }

const GeneralPaneServices& GeneralPaneServices::installed() { return services(); }

GeneralPane::GeneralPane(QObject* parent) : GeneralPane(GeneralPaneServices::installed(), parent) {}

// login_ is built from services_.login, so services_ must stay declared before it in the class.
// The parameter has been moved from by then and must not be used instead.
GeneralPane::GeneralPane(GeneralPaneServices s, QObject* parent)
    : ViewModel(parent), services_(completed(std::move(s))), login_(services_.login) {}

QVariantList GeneralPane::languages() {
  QVariantList out;
  for (const core::Language& language : core::Localizing::languages())
    out.push_back(QVariantMap{{u"code"_s, language.code}, {u"name"_s, language.name}});
  return out;
}

QString GeneralPane::styleNote() {
  return themeLocked() ? core::L(u"settings.style.signal.body"_s)
                       : core::L(u"settings.style.pulse.body"_s);
}

bool GeneralPane::themeLocked() { return design::Look::shared().isSignal(); }

bool GeneralPane::atHome() const { return model() && model()->stage() == model::Stage::home; }

// The language is switched first and languageApplied runs last, so the callback sees the new
// language.
void GeneralPane::setLanguage(const QString& code) {
  if (atHome())
    model()->setLanguage(code);
  else
    core::L10n::shared().setLang(code);
  if (services_.languageApplied) services_.languageApplied();
}


}  // namespace ui
