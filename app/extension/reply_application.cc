// Taking a tunnel extension's reply into the application (TunnelReply::apply).
#include <QDateTime>

#include "extension/hand_over.h"
#include "extension/messages.h"
#include "shared/auto_mode.h"
#include "shared/connection_report.h"
#include "shared/report_queue.h"
#include "tunnelstate/auto_merge.h"

namespace extension {
namespace {

// An absent or unreadable stored date counts as long ago.
QDateTime storedOrPast(const core::Defaults& defaults, const QString& key) {
  return defaults.date(key).value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).addYears(-1000));
}

bool isKind(const QString& kind) { return kind == u"normal" || kind == u"stealth"; }

void takeConfigs(const QList<TunnelBatch::Config>& configs, shared::SecretStore& vault,
                 core::Defaults& defaults) {
  for (const TunnelBatch::Config& c : configs) {
    if (!TunnelState::locationID(c.locationId) || !isKind(c.kind)) continue;
    if (!TunnelState::config(c.raw)) continue;
    const QString atKey = QStringLiteral("configAt.%1.%2").arg(c.locationId, c.kind);
    if (!(c.at > storedOrPast(defaults, atKey))) continue;
    // The time and the pointer describe the vault's copy: without it they would
    // announce a configuration that is not there.
    if (!vault.set(QStringLiteral("connect-%1-%2").arg(c.locationId, c.kind), c.raw)) continue;
    defaults.setDate(atKey, c.at);
    defaults.setText(QStringLiteral("lastConfig.") + c.kind, c.locationId);
  }
}

void takeNetworks(const QByteArray& data, const QDateTime& now, core::Defaults& defaults) {
  if (!TunnelState::networks(data)) return;
  const auto theirs = core::JSONDecoder::api().decode<QList<shared::AutoEntry>>(data);
  if (!theirs) return;
  const QString key = QStringLiteral("serverType.networks");
  const auto ours =
      defaults.codable<QList<shared::AutoEntry>>(key).value_or(QList<shared::AutoEntry>{});
  defaults.setCodable(key,
                      shared::AutoRules::pruned(tunnelstate::AutoMerge::merge(ours, *theirs), now));
}

}  // namespace

std::optional<QString> TunnelReply::apply(const QDateTime& now, shared::SecretStore& vault,
                                          core::Defaults& defaults) const {
  const QString protocolKey = QStringLiteral("tunnel.protocol");
  if (proto && (*proto == u"wireguard" || *proto == u"vless-reality")) {
    if (defaults.text(protocolKey) != proto) defaults.setText(protocolKey, *proto);
  } else {
    defaults.remove(protocolKey);
  }

  if (memory && TunnelState::memory(*memory)) {
    const QString key = QStringLiteral("protocolMemory");
    if (defaults.data(key) != memory) defaults.setData(key, *memory);
  }

  if (lastGoodHost && TunnelState::host(*lastGoodHost) && lastGoodHostAt) {
    const QString atKey = QStringLiteral("lastGoodHostAt");
    if (*lastGoodHostAt > storedOrPast(defaults, atKey)) {
      defaults.setText(QStringLiteral("lastGoodHost"), *lastGoodHost);
      defaults.setDate(atKey, *lastGoodHostAt);
    }
  }

  if (lastSyncAt && *lastSyncAt < now.addSecs(86'400)) {
    const QString key = QStringLiteral("lastSyncAt");
    if (*lastSyncAt > storedOrPast(defaults, key)) defaults.setDate(key, *lastSyncAt);
  }

  TunnelState::mirror(QStringLiteral("tunnel.stableSince"),
                      stableSince && *stableSince <= now ? stableSince : std::nullopt, defaults);
  TunnelState::mirror(QStringLiteral("tunnel.trying"),
                      trying.value_or(false) ? std::optional(true) : std::nullopt, defaults);
  TunnelState::mirror(QStringLiteral("tunnel.row"), row ? TunnelState::row(*row) : std::nullopt,
                      defaults);
  TunnelState::mirror(QStringLiteral("tunnel.startVoid"),
                      startVoid.value_or(false) ? std::optional(true) : std::nullopt, defaults);

  // A batch is taken once: its id is remembered below, also across restarts.
  const QString batchKey = QStringLiteral("bridge.batch");
  if (!batch || defaults.text(batchKey) == batch->id) return std::nullopt;

  if (batch->reports) {
    if (const auto reports =
            core::JSONDecoder::api().decode<QList<shared::ConnectionReport>>(*batch->reports)) {
      shared::ReportQueue::append(*reports, now, defaults);
    }
  }

  takeConfigs(batch->configs, vault, defaults);

  std::optional<QString> result;
  if (batch->notice == u"STEALTH_SWITCH") {
    defaults.setText(QStringLiteral("tunnel.notice"), *batch->notice);
    result = batch->notice;
  }

  if (const auto& o = batch->tryOutcome) {
    const bool known = o->outcome == u"worked" || o->outcome == u"notFetched" ||
                       o->outcome == u"failed" || o->outcome == u"void";
    if (known && TunnelState::locationID(o->back) && TunnelState::locationID(o->normal)) {
      defaults.setCodable(QStringLiteral("tunnel.tryOutcome"), *o);
    }
  }

  if (batch->networks) takeNetworks(*batch->networks, now, defaults);

  if (const auto& n = batch->autoNotice) {
    if ((n->move == u"toNormal" || n->move == u"toStealth") &&
        TunnelState::locationID(n->locationId) && n->network.toUtf8().size() <= 128) {
      defaults.setCodable(QStringLiteral("serverType.notice"), *n);
    }
  }

  defaults.setText(batchKey, batch->id);
  return result;
}

}  // namespace extension
