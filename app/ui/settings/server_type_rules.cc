/*
 * Turns the remembered networks into rows ready to show and passes the user's switches and choices
 * on to the application model. The free functions do the text work; the class reads the model
 * again at each call and keeps no copy, so a value written by an action is seen at the next read.
 * Without a model the lists of switches and networks are empty and the actions do nothing, while
 * menu() still gives its three choices.
 */
#include "ui/settings/server_type_rules.h"

#include "core/isolate.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "shared/auto_mode.h"

using namespace Qt::StringLiterals;

namespace ui {

// The key is split at "|": "wifi|Home" gives the wifi name, the separator and "Home", while
// "wifi|none" and "wifi|" give the name alone. Pieces after the second are ignored.
QString networkTitle(const QString& key) {
  const QStringList pieces = key.split(u'|', Qt::SkipEmptyParts);
  const QString first = pieces.value(0);
  // Only these three kinds go into the text key as they stand, so a stored kind outside them
  // cannot form a key of its own.
  const bool known = first == u"wifi" || first == u"cellular" || first == u"ethernet";
  const QString labelKey = u"serverType.networks."_s + (known ? first : u"unknown"_s);
  QString title = core::L(labelKey);
  if (pieces.size() >= 2 && pieces[1] != u"none") {
    // The identifier reads left to right inside right-to-left text too.
    title += core::L(u"home.chip.separator"_s) + core::ltr(pieces[1]);
  }
  return title;
}

QString networkChoiceText(const QString& choice) {
  if (choice == u"auto") return core::L(u"serverType.auto"_s);
  if (choice == u"stealth") return core::L(u"home.mode.stealth"_s);
  return core::L(u"home.mode.normal"_s);
}

QList<NetworkRow> networkRows(const QList<shared::AutoEntry>& entries) {
  QList<NetworkRow> rows;
  rows.reserve(entries.size());
  for (const shared::AutoEntry& entry : entries) {
    const QString choice = shared::AutoRules::choice(entry);
    rows.push_back({.network = entry.network,
                    .title = networkTitle(entry.network),
                    .choice = choice,
                    .choiceText = networkChoiceText(choice)});
  }
  // Set once the list is complete; back() must not be called on an empty list, hence the check.
  if (!rows.isEmpty()) rows.back().last = true;
  return rows;
}

bool ServerTypeRules::killSwitchNote() const { return model() && !model()->killSwitch(); }

bool ServerTypeRules::empty() const { return !model() || model()->autoNetworks().isEmpty(); }

QVariantList ServerTypeRules::switches() const {
  if (!model()) return {};
  // The key goes out untranslated and comes back through flip(), whereas the body is already a
  // finished text.
  const auto row = [](const QString& key, const QString& body, bool on, bool last) {
    return QVariantMap{{u"key"_s, key}, {u"body"_s, body}, {u"on"_s, on}, {u"last"_s, last}};
  };
  return {row(u"serverType.switchBack"_s, core::L(u"serverType.switchBack.body"_s),
              model()->switchBack(), false),
          row(u"serverType.switchDuring"_s, core::L(u"serverType.switchDuring.body"_s),
              model()->switchDuring(), false),
          row(u"serverType.notify"_s, core::L(u"serverType.notify.body"_s), model()->notifyMoves(),
              true)};
}

QList<NetworkRow> ServerTypeRules::rows() const {
  if (!model()) return {};
  return networkRows(model()->autoNetworks());
}

QVariantList ServerTypeRules::networks() const {
  QVariantList out;
  for (const NetworkRow& r : rows()) {
    out.push_back(QVariantMap{{u"network"_s, r.network},
                              {u"title"_s, r.title},
                              {u"choice"_s, r.choice},
                              {u"choiceText"_s, r.choiceText},
                              {u"last"_s, r.last}});
  }
  return out;
}

QVariantList ServerTypeRules::menu() const {
  QVariantList out;
  for (const QString& id : {u"auto"_s, u"stealth"_s, u"normal"_s})
    out.push_back(QVariantMap{{u"id"_s, id}, {u"text"_s, networkChoiceText(id)}});
  return out;
}

// The keys must match those that switches() hands out: a key renamed in one place only would leave
// its switch without effect.
void ServerTypeRules::flip(const QString& key, bool on) {
  if (!model()) return;
  if (key == u"serverType.switchBack") {
    model()->setSwitchBack(on);
  } else if (key == u"serverType.switchDuring") {
    model()->setSwitchDuring(on);
  } else if (key == u"serverType.notify") {
    model()->setNotifyMoves(on);
  }
}

void ServerTypeRules::choose(const QString& network, const QString& id) {
  if (model()) model()->setNetworkChoice(network, id);
}

void ServerTypeRules::forget() {
  if (model()) model()->forgetNetworks();
}


}  // namespace ui
