// Taking a tunnel extension's reply into the application (TunnelReply::apply).
#include <QDateTime>

#include "core/keys.h"
#include "extension/hand_over.h"
#include "extension/messages.h"
#include "shared/auto_mode.h"
#include "shared/connection_report.h"
#include "shared/report_queue.h"
#include "tunnelstate/auto_merge.h"

namespace extension {
namespace {

// An absent or unreadable stored date counts as long ago.
QDateTime storedOrPast(const core::Defaults& defaults, const core::Key<QDateTime>& key) {
  // The epoch less 1000 years is the year 970, so with nothing stored the strict "later than"
  // tests of the callers accept any ordinary date.
  return defaults.get(key).value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).addYears(-1000));
}

// The kind becomes part of the vault item's name and of two defaults keys, so only these two exact
// spellings pass.
bool isKind(const QString& kind) { return kind == u"normal" || kind == u"stealth"; }

// Each configuration is judged on its own: a refused one is skipped and the rest still get their
// turn. If a list names the same location and kind twice, the second entry is compared with the
// time just stored for the first, so the later date wins in either order.
void takeConfigs(const QList<TunnelBatch::Config>& configs, shared::SecretStore& vault,
                 core::Defaults& defaults) {
  for (const TunnelBatch::Config& c : configs) {
    if (!TunnelState::locationID(c.locationId) || !isKind(c.kind)) continue;
    if (!TunnelState::config(c.raw)) continue;
    const auto atKey = core::keys::configAt(c.locationId, c.kind);
    // Strictly later: a configuration with the stored time is not written to the vault again.
    if (!(c.at > storedOrPast(defaults, atKey))) continue;
    // The time and the pointer describe the vault's copy: without it they would
    // announce a configuration that is not there.
    if (!vault.set(QStringLiteral("connect-%1-%2").arg(c.locationId, c.kind), c.raw)) continue;
    defaults.set(atKey, c.at);
    // Kept once per kind, not per location, so the last entry of a kind accepted in list order
    // decides where it points.
    defaults.set(core::keys::lastConfig(c.kind), c.locationId);
  }
}

// Merges the extension's networks into the application's own list instead of replacing it, then
// prunes the result as of `now`. Data that fails the check or does not decode leaves the stored
// list as it was.
void takeNetworks(const QByteArray& data, const QDateTime& now, core::Defaults& defaults) {
  if (!TunnelState::networks(data)) return;
  const auto theirs = core::JSONDecoder::api().decode<QList<shared::AutoEntry>>(data);
  if (!theirs) return;
  const core::Key<core::Json>& key = core::keys::serverTypeNetworks;
  const auto ours = shared::AutoMemory::networks(defaults);
  defaults.setCodable(key,
                      shared::AutoRules::pruned(tunnelstate::AutoMerge::merge(ours, *theirs), now));
}

}  // namespace

// The fields outside the batch are applied on every call, each behind its own check; the batch
// only when its id differs from the stored one. The result is the text of a stealth-switch notice,
// and nothing when there is no batch, when it was already taken or when it carries another notice.
std::optional<QString> TunnelReply::apply(const QDateTime& now, shared::SecretStore& vault,
                                          core::Defaults& defaults) const {
  const auto& protocolKey = core::keys::tunnelProtocol;
  // An absent or unknown protocol removes the stored one, so that a name from an earlier reply
  // does not linger.
  if (proto && (*proto == u"wireguard" || *proto == u"vless-reality")) {
    if (defaults.get(protocolKey) != proto) defaults.set(protocolKey, *proto);
  } else {
    defaults.remove(protocolKey);
  }

  // Unlike the protocol, an absent or refused memory leaves the stored one in place.
  if (memory && TunnelState::memory(*memory)) {
    const auto& key = core::keys::protocolMemory;
    if (defaults.get(key) != memory) defaults.set(key, *memory);
  }

  // Host and time are taken only as a pair: without a time there is nothing to tell whether the
  // host is newer than the stored one.
  if (lastGoodHost && TunnelState::host(*lastGoodHost) && lastGoodHostAt) {
    const auto& atKey = core::keys::lastGoodHostAt;
    if (*lastGoodHostAt > storedOrPast(defaults, atKey)) {
      defaults.set(core::keys::lastGoodHost, *lastGoodHost);
      defaults.set(atKey, *lastGoodHostAt);
    }
  }

  // Up to one day (86,400 seconds) ahead of `now` is tolerated. A date far in the future must not
  // get in, since only later dates replace it and it would hold back the real ones.
  if (lastSyncAt && *lastSyncAt < now.addSecs(86'400)) {
    const auto& key = core::keys::lastSyncAt;
    if (*lastSyncAt > storedOrPast(defaults, key)) defaults.set(key, *lastSyncAt);
  }

  // A start of stability that lies after `now` is passed on as absent.
  TunnelState::mirror(core::keys::tunnelStableSince,
                      stableSince && *stableSince <= now ? stableSince : std::nullopt, defaults);
  TunnelState::mirror(core::keys::tunnelTrying,
                      trying.value_or(false) ? std::optional(true) : std::nullopt, defaults);
  TunnelState::mirror(core::keys::tunnelRow, row ? TunnelState::row(*row) : std::nullopt, defaults);
  TunnelState::mirror(core::keys::tunnelStartVoid,
                      startVoid.value_or(false) ? std::optional(true) : std::nullopt, defaults);

  // A batch is taken once: its id is remembered below, also across restarts.
  const auto& batchKey = core::keys::bridgeBatch;
  if (!batch || defaults.get(batchKey) == batch->id) return std::nullopt;

  if (batch->reports) {
    if (const auto reports =
            core::JSONDecoder::api().decode<QList<shared::ConnectionReport>>(*batch->reports)) {
      shared::ReportQueue::append(*reports, now, defaults);
    }
  }

  takeConfigs(batch->configs, vault, defaults);

  std::optional<QString> result;
  // Only this notice is stored and returned; any other text is dropped, while the rest of the
  // batch is still taken.
  if (batch->notice == u"STEALTH_SWITCH") {
    defaults.set(core::keys::tunnelNotice, *batch->notice);
    result = batch->notice;
  }

  if (const auto& o = batch->tryOutcome) {
    const bool known = o->outcome == u"worked" || o->outcome == u"notFetched" ||
                       o->outcome == u"failed" || o->outcome == u"void";
    if (known && TunnelState::locationID(o->back) && TunnelState::locationID(o->normal)) {
      defaults.setCodable(core::keys::tunnelTryOutcome, *o);
    }
  }

  if (batch->networks) takeNetworks(*batch->networks, now, defaults);

  // The limit counts UTF-8 bytes, not characters: a name of 64 two-byte letters makes 128 and
  // passes, 65 make 130 and do not.
  if (const auto& n = batch->autoNotice) {
    if ((n->move == u"toNormal" || n->move == u"toStealth") &&
        TunnelState::locationID(n->locationId) && n->network.toUtf8().size() <= 128) {
      defaults.setCodable(core::keys::serverTypeNotice, *n);
    }
  }

  // Stored after the parts have been handled, and also when some of them were refused: those are
  // not tried again under the same id.
  defaults.set(batchKey, batch->id);
  return result;
}

}  // namespace extension
