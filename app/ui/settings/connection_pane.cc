/*
 * Decides which connection rows appear and passes the pane's controls on to the model.
 * connectionRows() is a pure function of two inputs; rows() feeds it from the model, and the
 * visibility and last-row getters search its result, so they cannot disagree about the layout.
 * Without a model there are no rows, the texts are empty and the setters do nothing, while
 * protocols() still lists its options with none selected.
 */
#include "ui/settings/connection_pane.h"

#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/settings/settings_texts.h"

using namespace Qt::StringLiterals;

namespace ui {

// With autoOn false and "IR" the order is stealth, killSwitch, onDemand, directSites, the last one
// marked. With autoOn true and another country it is serverType, killSwitch, so the kill switch
// closes the card.
QList<ShownRow> connectionRows(bool autoOn, QStringView clientCountry) {
  const bool direct = clientCountry == u"IR";
  QList<ShownRow> rows;
  rows.push_back({autoOn ? ConnectionRow::serverType : ConnectionRow::stealth, false});
  rows.push_back({ConnectionRow::killSwitch, false});
  if (!autoOn) rows.push_back({ConnectionRow::onDemand, false});
  if (direct) rows.push_back({ConnectionRow::directSites, false});
  // Marked after all the conditional rows are in; back() is valid because two rows are added in
  // every case.
  rows.back().last = true;
  return rows;
}

// Id and suffix differ for one entry: "vless-reality" is what gets stored and compared, "vless" is
// what the text keys are built from.
const QList<ProtocolOption>& protocolOptions() {
  static const QList<ProtocolOption> options{
      {u"auto"_s, u"auto"_s}, {u"wireguard"_s, u"wireguard"_s}, {u"vless-reality"_s, u"vless"_s}};
  return options;
}

QList<ShownRow> ConnectionPane::rows() const {
  if (!model()) return {};
  return connectionRows(model()->autoOn(), model()->clientCountry());
}

bool ConnectionPane::shows(ConnectionRow row) const {
  const auto all = rows();
  return std::ranges::any_of(all, [row](const ShownRow& r) { return r.row == row; });
}

bool ConnectionPane::isLast(ConnectionRow row) const {
  const auto all = rows();
  return !all.isEmpty() && all.back().row == row;
}

QString ConnectionPane::serverTypeValue() const {
  if (!model()) return {};
  return core::L(model::titleKey(model()->serverType()));
}

QString ConnectionPane::stealthNote() const {
  return model() ? SettingsView::stealthBody(*model()) : QString();
}

QString ConnectionPane::directSitesNote() const {
  return model() ? SettingsView::directSitesBody(*model()) : QString();
}

QVariantList ConnectionPane::protocols() const {
  QVariantList out;
  const QString current = model() ? model()->protocolPref() : QString();
  for (const ProtocolOption& o : protocolOptions()) {
    // For the suffix "vless" this gives the keys "settings.protocol.vless" and
    // "settings.protocol.vless.body", so each option needs both texts.
    const QString title = u"settings.protocol."_s + o.suffix;
    const QString body = title + u".body"_s;
    out.push_back(QVariantMap{{u"id"_s, o.id},
                              {u"title"_s, core::L(title)},
                              {u"body"_s, core::L(body)},
                              {u"selected"_s, o.id == current}});
  }
  return out;
}

void ConnectionPane::setStealth(bool on) {
  if (model()) model()->setStealth(on);
}

void ConnectionPane::openServerType() {
  if (model()) model()->setOpenServerType(true);
}

void ConnectionPane::chooseProtocol(const QString& id) {
  if (model()) model()->setProtocolPref(id);
}


}  // namespace ui
