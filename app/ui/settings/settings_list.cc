/*
 * Builds the settings list from the model and carries out what its rows ask for.
 * settingsSections() makes typed rows through the small builders, and SettingsList turns them into
 * maps for QML without their routes. A row's id is therefore the link back: toggle() and
 * activate() receive it and find the setting, action or route that belongs to it. An id used here
 * has to agree in the builder and in the function that handles it.
 */
#include "ui/settings/settings_list.h"

#include <QMetaEnum>

#include "core/isolate.h"
#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/settings/settings_texts.h"

using namespace Qt::StringLiterals;

namespace ui {
namespace {

using Row = SettingsListRow;
using model::Route;

// The value is an optional text at the row's end; `numeric` only marks it for the view and does
// not change it.
Row link(const QString& id, Route route, const QString& icon, const QString& titleKey,
         std::optional<QString> value = std::nullopt, bool numeric = false) {
  return {.id = id,
          .kind = Row::Kind::link,
          .icon = icon,
          .title = core::L(titleKey),
          .value = std::move(value),
          .valueNumeric = numeric,
          .route = route};
}

// The subtitle and the spoken hint are separate, so a row can have a hint with no subtitle, as the
// kill switch does.
Row toggle(const QString& id, const QString& icon, const QString& titleKey, bool on,
           std::optional<QString> subtitle, std::optional<QString> hint) {
  return {.id = id,
          .kind = Row::Kind::toggle,
          .icon = icon,
          .title = core::L(titleKey),
          .subtitle = std::move(subtitle),
          .on = on,
          .hint = std::move(hint)};
}

Row button(const QString& id, const QString& icon, const QString& titleKey,
           std::optional<QString> value = std::nullopt) {
  return {.id = id,
          .kind = Row::Kind::button,
          .icon = icon,
          .title = core::L(titleKey),
          .value = std::move(value)};
}

// One preference has a text key that differs from its stored name: "vless-reality" gives
// "settings.protocol.vless". Other values are appended unchanged, so each needs a text under its
// own name.
QString protocolKey(const QString& pref) {
  return u"settings.protocol."_s + (pref == u"vless-reality" ? u"vless"_s : pref);
}

// Takes the rows by value, so marking the last one touches this section's copy and not the
// caller's list. Rows are marked here, after the optional ones have been added or left out.
SettingsListSection section(const QString& titleKey, QList<Row> rows,
                            std::optional<QString> footer = std::nullopt) {
  if (!rows.isEmpty()) rows.last().last = true;
  return {core::L(titleKey), std::move(rows), std::move(footer)};
}

QString version() { return core::ltr(SettingsView::version()); }

// Looks the route up by its enumerator's name, so renaming an enumerator of Route also changes the
// name QML has to send. `ok` tells an unknown name from a real value.
std::optional<Route> routeFrom(QStringView raw) {
  const QMetaEnum e = QMetaEnum::fromType<Route>();
  bool ok = false;
  const int value = e.keyToValue(raw.toLatin1().constData(), &ok);
  if (!ok) return std::nullopt;
  return static_cast<Route>(value);
}

// The path is copied, extended and set as a whole; appending to the copy alone would not reach the
// model. Nothing is checked for repeats, so pushing a route twice puts it on the path twice.
void pushRoute(model::SettingsModel& m, Route route) {
  QList<Route> path = m.path();
  path.append(route);
  m.setPath(std::move(path));
}

}  // namespace

QList<SettingsListSection> settingsSections(const model::SettingsModel& m) {
  QList<Row> connection;
  // With the automatic mode on, the kind is chosen on the server-type screen, so a button showing
  // the current type takes the place of the stealth switch. The two rows never appear together.
  if (m.autoOn()) {
    connection << button(u"serverType"_s, u"eye.slash"_s, u"serverType.title"_s,
                         core::L(model::titleKey(m.serverType())));
  } else {
    // The same text serves as the visible subtitle and as the spoken hint.
    const QString body = SettingsView::stealthBody(m.entitlement(), m.plans());
    connection << toggle(u"stealth"_s, u"eye.slash"_s, u"settings.stealth"_s, m.stealthOn(), body,
                         body);
  }
  connection << toggle(u"killSwitch"_s, u"shield.lefthalf.filled"_s, u"settings.killSwitch"_s,
                       m.killSwitch(), std::nullopt, core::L(u"settings.killSwitch.body.ios"_s));
  connection << toggle(u"onDemand"_s, u"arrow.clockwise"_s, u"settings.onDemand"_s, m.onDemand(),
                       std::nullopt, core::L(u"settings.onDemand.body"_s));
  // The feature exists for this one country, and the service writes its code upper-case.
  if (m.clientCountry() == u"IR") {
    const QString body = SettingsView::directSitesBody(m.killSwitch());
    connection << toggle(u"directSites"_s, u"arrow.uturn.right"_s, u"settings.directSites"_s,
                         m.directSites(), body, body);
  }
  connection << toggle(u"recents"_s, u"clock.arrow.circlepath"_s, u"settings.recents"_s,
                       m.showRecents(), std::nullopt, std::nullopt);

  // Stays empty without an entitlement, and the devices row then shows no value rather than a
  // count of zero.
  std::optional<QString> devices;
  if (const auto& e = m.entitlement()) {
    const core::L10n& l10n = core::L10n::shared();
    devices =
        core::L(u"devices.count"_s, {{u"used"_s, l10n.num(double(e->devicesUsed), 0, false)},
                                     {u"limit"_s, l10n.num(double(e->deviceLimit), 0, false)}});
  }
  QList<Row> account{link(u"devices"_s, Route::devices, u"laptopcomputer.and.iphone"_s,
                          u"settings.devices"_s, devices),
                     link(u"usage"_s, Route::usage, u"chart.bar"_s, u"settings.usage"_s)};
  const auto& user = m.user();
  // The device code row is for accounts with the role "user"; without a user, or with another
  // role, it is left out, and activateSetting() then finds no such row.
  if (user && user->role == u"user")
    account << link(u"deviceCode"_s, Route::deviceCode, u"iphone.and.arrow.forward"_s,
                    u"settings.deviceCode"_s);
  // Only an explicit true counts: with no user, or with the password state unknown, the row offers
  // to set a password.
  const bool hasPassword = user && user->hasPassword == true;
  account << link(u"password"_s, Route::password, u"key"_s,
                  hasPassword ? u"settings.password.change"_s : u"settings.password.set"_s);
  account << link(u"shield"_s, Route::shield, u"checkmark.shield"_s, u"shield.title"_s);

  // The connection footer shows the kill switch and on-demand explanations, separated by an empty
  // line, because those two rows carry them only as spoken hints.
  return {
      section(u"settings.section.connection"_s, connection,
              core::L(u"settings.killSwitch.body.ios"_s) + u"\n\n"_s +
                  core::L(u"settings.onDemand.body"_s)),
      section(u"settings.section.advanced"_s,
              {link(u"protocol"_s, Route::protocolChoice, u"arrow.triangle.branch"_s,
                    u"settings.protocol"_s, core::L(protocolKey(m.protocolPref())))},
              core::L(u"settings.protocol.note"_s)),
      section(u"settings.section.account"_s, account),
      section(
          u"settings.section.support"_s,
          {link(u"about"_s, Route::about, u"info.circle"_s, u"settings.about"_s, version(), true),
           link(u"privacy"_s, Route::disclosure, u"lock"_s, u"settings.privacy"_s),
           button(u"support"_s, u"questionmark.circle"_s, u"about.support"_s)}),
  };
}

// Under the signal look the theme's text is the locked one, whatever m.theme() holds. Otherwise
// the stored theme completes the key: "dark" would give "settings.theme.dark".
SettingsAppValues settingsAppValues(const model::SettingsModel& m, design::AppStyle look) {
  const bool signal = look == design::AppStyle::signal;
  const QString styleKey = u"settings.style."_s + (signal ? u"signal"_s : u"pulse"_s);
  const QString themeKey = signal ? u"settings.theme.locked"_s : u"settings.theme."_s + m.theme();
  return {core::L10n::shared().languageName(), core::L(styleKey), core::L(themeKey), signal};
}

// The comparison relies on the sizes being declared from smallest to largest.
bool settingsAppTiles(design::TypeSize size) { return size <= design::TypeSize::xLarge; }

void writeStealth(model::SettingsModel& m, bool on) {
  // Must stay ahead of setStealthOn(): read afterwards, it could already be the new kind, and
  // kindChanged() would be told of no difference.
  const QString from = m.effectiveKind();
  m.setStealthOn(on);
  m.kindChanged(from);
}

// Works from the id alone and does not look at the rows, so a setting is written even if its row
// is not in the list at that moment.
void toggleSetting(model::SettingsModel& m, QStringView id, bool on) {
  if (id == u"stealth")
    writeStealth(m, on);
  else if (id == u"killSwitch")
    m.setKillSwitch(on);
  else if (id == u"onDemand")
    m.setOnDemand(on);
  else if (id == u"directSites")
    m.setDirectSites(on);
  else if (id == u"recents")
    m.setShowRecents(on);
}

// The two buttons have no route and are handled first. Links are looked up in freshly built
// sections, so only a link the list has now can be pushed; a toggle's id matches a row without a
// route and does nothing.
void activateSetting(model::SettingsModel& m, QStringView id) {
  if (id == u"serverType") {
    m.setOpenServerType(true);
    return;
  }
  if (id == u"support") {
    m.openSupport();
    return;
  }
  for (const SettingsListSection& s : settingsSections(m))
    for (const Row& row : s.rows)
      if (row.id == id && row.route) {
        // The row belongs to the sections built for this loop, not to the model, so changing the
        // path here does not disturb it.
        pushRoute(m, *row.route);
        return;
      }
}

// ---- SettingsList ----

QVariantList SettingsList::sections() const {
  QVariantList out;
  const model::SettingsModel* m = port();
  if (!m) return out;
  // An invalid QVariant arrives in QML as undefined, which lets the view tell an absent text from
  // an empty one.
  const auto text = [](const std::optional<QString>& t) { return t ? QVariant(*t) : QVariant(); };
  for (const SettingsListSection& s : settingsSections(*m)) {
    QVariantList rows;
    for (const Row& r : s.rows) {
      const QString kind = r.kind == Row::Kind::toggle   ? u"toggle"_s
                           : r.kind == Row::Kind::button ? u"button"_s
                                                         : u"link"_s;
      // The hint differs from the other optional texts: when there is none, it goes out as an
      // empty string.
      rows.push_back(QVariantMap{{u"id"_s, r.id},
                                 {u"kind"_s, kind},
                                 {u"icon"_s, r.icon},
                                 {u"title"_s, r.title},
                                 {u"subtitle"_s, text(r.subtitle)},
                                 {u"value"_s, text(r.value)},
                                 {u"valueNumeric"_s, r.valueNumeric},
                                 {u"on"_s, r.on},
                                 {u"hint"_s, r.hint.value_or(QString())},
                                 {u"last"_s, r.last}});
    }
    out.push_back(
        QVariantMap{{u"title"_s, s.title}, {u"footer"_s, text(s.footer)}, {u"rows"_s, rows}});
  }
  return out;
}

// Each of the four value properties calls this anew. Without a port they read as empty texts and
// an unlocked theme.
SettingsAppValues SettingsList::appValues() const {
  const model::SettingsModel* m = port();
  return m ? settingsAppValues(*m, design::Look::shared().style()) : SettingsAppValues{};
}

bool SettingsList::serverTypeShown() const { return model() && model()->openServerType(); }

void SettingsList::toggle(const QString& id, bool on) {
  if (model::SettingsModel* m = port()) toggleSetting(*m, id, on);
}

void SettingsList::activate(const QString& id) {
  if (model::SettingsModel* m = port()) activateSetting(*m, id);
}

// Unlike activate(), this takes a route's name rather than a row's id and needs no row for it; an
// unknown name is ignored.
void SettingsList::push(const QString& route) {
  model::SettingsModel* m = port();
  if (!m) return;
  if (const std::optional<Route> r = routeFrom(route)) pushRoute(*m, *r);
}

void SettingsList::back() {
  // Clears the flag that activating the "serverType" row set; the path is not involved.
  if (model::SettingsModel* m = port()) m->setOpenServerType(false);
}

}  // namespace ui
