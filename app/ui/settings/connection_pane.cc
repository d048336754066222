#include "ui/settings/connection_pane.h"

#include "core/l10n.h"
#include "ui/settings/settings_texts.h"

using namespace Qt::StringLiterals;

namespace ui {

QList<ShownRow> connectionRows(bool autoOn, QStringView clientCountry) {
  const bool direct = clientCountry == u"IR";
  QList<ShownRow> rows;
  rows.push_back({autoOn ? ConnectionRow::serverType : ConnectionRow::stealth, false});
  rows.push_back({ConnectionRow::killSwitch, false});
  if (!autoOn) rows.push_back({ConnectionRow::onDemand, false});
  if (direct) rows.push_back({ConnectionRow::directSites, false});
  rows.back().last = true;
  return rows;
}

const QList<ProtocolOption>& protocolOptions() {
  static const QList<ProtocolOption> options{
      {u"auto"_s, u"auto"_s}, {u"wireguard"_s, u"wireguard"_s}, {u"vless-reality"_s, u"vless"_s}};
  return options;
}

ConnectionPane::ConnectionPane(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &ConnectionPane::changed);
}

void ConnectionPane::setModel(model::AppModel* model) {
  if (model_ == model) return;
  for (const auto& w : watches_) disconnect(w);
  watches_.clear();
  model_ = model;
  if (model_) {
    using M = model::AppModel;
    for (auto signal : {&M::entitlementChanged, &M::plansChanged, &M::clientCountryChanged,
                        &M::serverTypeChanged, &M::killSwitchChanged, &M::protocolPrefChanged})
      watches_.push_back(connect(model_.data(), signal, this, &ConnectionPane::changed));
  }
  Q_EMIT changed();
}

QList<ShownRow> ConnectionPane::rows() const {
  if (!model_) return {};
  return connectionRows(model_->autoOn(), model_->clientCountry());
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
  if (!model_) return {};
  return core::L(model::titleKey(model_->serverType()));
}

QString ConnectionPane::stealthNote() const {
  return model_ ? SettingsView::stealthBody(*model_) : QString();
}

QString ConnectionPane::directSitesNote() const {
  return model_ ? SettingsView::directSitesBody(*model_) : QString();
}

QVariantList ConnectionPane::protocols() const {
  QVariantList out;
  const QString current = model_ ? model_->protocolPref() : QString();
  for (const ProtocolOption& o : protocolOptions()) {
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
  if (model_) model_->setStealth(on);
}

void ConnectionPane::openServerType() {
  if (model_) model_->setOpenServerType(true);
}

void ConnectionPane::chooseProtocol(const QString& id) {
  if (model_) model_->setProtocolPref(id);
}

}  // namespace ui
