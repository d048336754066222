// Fixture states of the notices: banners, inline errors, toasts and alerts.
#include "core/l10n.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// Makes the notice states by filling values into QML templates. Banners and inline errors are
// described by their QML alone, and so are toasts, while alerts also need a setUp that puts the
// alert into the model AlertHost reads. Without an action, banner leaves the actionLabel property
// out altogether, which is a different case from the state that sets an empty label.
State banner(const QString& name, const QString& kind, const QString& textKey, bool action) {
  const QString button = action ? u"actionLabel: L.t(\"common.tryAgain\")"_s : QString();
  return {
      u"Banner"_s, name,
      uR"(Banner { width: parent.width; kind: Design.BannerKind.%1; text: L.t("%2"); %3 })"_s.arg(
          kind, textKey, button)};
}

// A page the toast floats over.
State toast(const QString& name, const QString& message) {
  // message is pasted in as a QML expression, not as text, so a caller passes a call to L.t or a
  // literal with its own quotes.
  State s{u"Toast"_s, name,
          uR"(ToastHost {
    anchors.fill: parent
    message: %1
    Rectangle { anchors.fill: parent; radius: 12; color: P.surface; border.color: P.border }
})"_s.arg(message)};
  s.height = 220;
  return s;
}

// The main window's content under the alert host, with the model's alert set by `alert`.
State alert(const QString& name, bool active, std::function<model::AlertInfo()> alert) {
  State s{u"Alert"_s, name,
          uR"(AlertHost {
    anchors.fill: parent
    model: AppModel
    active: %1
    Rectangle { anchors.fill: parent; radius: 12; color: P.surface; border.color: P.border }
})"_s.arg(active ? u"true"_s : u"false"_s)};
  s.height = 360;
  // The alert is built when setUp runs, not when the state is registered, so core::L looks up its
  // texts at that point. States are registered once but rendered in several languages.
  s.setUp = [alert = std::move(alert)](Fixture& f) { f.model.setAlert(alert()); };
  return s;
}

model::AlertInfo removeDevice() {
  return {
      core::L(u"devices.remove.title"_s, {{u"name"_s, u"MacBook Air"_s}}),
      core::L->plural(u"devices.remove.body"_s, 5),
      {{core::L(u"common.remove"_s), true, [] {}}, {core::L(u"common.cancel"_s), false, [] {}}}};
}

}  // namespace

void addNoticeStates(Registry& r) {
  // Each string serves both as the state's name and as the Design.BannerKind member in the QML, so
  // it must match that enum's spelling. The loop adds six states, each kind with and without an
  // action.
  for (const QString& kind : {u"warning"_s, u"danger"_s, u"neutral"_s}) {
    const QString key = kind == u"warning"  ? u"error.MACHINE_FULL.title"_s
                        : kind == u"danger" ? u"error.ACCOUNT_BLOCKED.body"_s
                                            : u"home.offline"_s;
    r.add(banner(kind, kind, key, false));
    r.add(banner(kind + u"-action"_s, kind, key, true));
  }
  r.add(banner(u"long-text"_s, u"warning"_s, u"delete.body"_s, true));
  // An empty label: no button.
  r.add(
      {u"Banner"_s, u"empty-label"_s,
       uR"(Banner { width: parent.width; kind: Design.BannerKind.neutral; text: L.t("home.offline"); actionLabel: "" })"_s});

  r.add({u"InlineError"_s, u"short"_s,
         uR"(InlineError { width: parent.width; text: L.t("auth.email.invalid") })"_s});
  State narrow{u"InlineError"_s, u"wrapping"_s,
               uR"(InlineError { width: parent.width; text: L.t("error.generic") })"_s};
  // The narrow width is what makes the message wrap.
  narrow.width = 220;
  r.add(narrow);

  r.add(toast(u"shown"_s, u"L.t(\"common.copied\")"_s));
  r.add(toast(u"long"_s, u"L.t(\"devices.freeSlot.body\", {email: \"ada@example.com\"})"_s));
  r.add(toast(u"empty"_s, u"\"\""_s));

  r.add(alert(u"title-body-buttons"_s, true, removeDevice));
  r.add(alert(u"no-body"_s, true, [] {
    return model::AlertInfo(core::L(u"error.SESSION_REVOKED.title"_s), std::nullopt,
                            {{core::L(u"common.ok"_s), false, [] {}}});
  }));
  // While a sheet is open the host is inactive: the alert waits, nothing is drawn over.
  r.add(alert(u"inactive"_s, false, removeDevice));
}

}  // namespace screenshots
