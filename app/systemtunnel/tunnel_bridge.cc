/*
 * Exchanges plist messages with the tunnel extension over the VPN connection and mirrors the
 * answers into the vault and defaults. Requests pass through exchange(), which needs a running
 * tunnel and treats a missing answer as nothing; the wipe message is sent directly. Status changes
 * queue up in changed() and are worked off one at a time by drainDeliveries(), which opens a
 * session, polls while it lasts and closes it in takeReason(). The last snapshot handed over is
 * kept in sent_, so an unchanged one is not sent twice. Coroutines hold a QPointer to the bridge
 * and test it after waiting, since the bridge may be gone by then.
 */
#include "systemtunnel/tunnel_bridge.h"

#include <QCoroSignal>
#include <QStringDecoder>

#include "core/keys.h"
#include "extension/hand_over.h"
#include "extension/stop.h"
#include "shared/normal_try.h"
#include "shared/on_demand.h"

namespace systemtunnel {
namespace {

using core::TunnelStatus;
using extension::TunnelReply;
using extension::TunnelRequest;

// Names inside the provider configuration. SystemTunnel writes "configRef" under the same name, so
// the two must stay equal.
const QString kConfigRef = QStringLiteral("configRef");
const QString kStoreKey = QStringLiteral("storeKey");

// One answer or none: whichever of reply and deadline comes first wins.
struct Waiter : QObject {
  Q_OBJECT

 public:
  // Set by the first finish(); later calls change nothing, so a reply after the deadline is
  // dropped.
  bool done = false;
  std::optional<QByteArray> answer;
  void finish(std::optional<QByteArray> value) {
    if (done) return;
    done = true;
    answer = std::move(value);
    Q_EMIT finished();
  }

 Q_SIGNALS:
  void finished();
};

// Lets a task run on without a caller waiting. QCoro tasks start at once, so the code up to the
// first suspension has already run when this returns.
QCoro::Task<void> detached(QCoro::Task<void> task) { co_await std::move(task); }

}  // namespace

// Cleared when a connection begins and again after it ends; a key added here takes part in both.
const QStringList& TunnelBridge::sessionKeys() {
  static const QStringList keys = {core::keys::tunnelProtocol.name,
                                   core::keys::tunnelStableSince.name,
                                   core::keys::tunnelTrying.name, core::keys::tunnelRow.name};
  return keys;
}

// The vault and defaults pointers are used without a null check and must outlive the bridge. The
// queued connection runs stateChanged() from the event loop, after the code that wrote the value
// has returned.
TunnelBridge::TunnelBridge(Manager manager, Saving saving, BridgeEnv env, QObject* parent)
    : QObject(parent),
      manager_(std::move(manager)),
      saving_(std::move(saving)),
      env_(std::move(env)) {
  // Vault writes are announced through the defaults' owner as well; any change may
  // alter the snapshot.
  connect(
      env_.defaults, &core::Defaults::changed, this, [this] { stateChanged(); },
      Qt::QueuedConnection);
}

bool TunnelBridge::running() const {
  const auto config = manager_();
  if (!config) return false;
  const VpnStatus s = config->connection().status();
  return s == VpnStatus::connecting || s == VpnStatus::connected || s == VpnStatus::reasserting;
}

// A token that is not valid UTF-8 counts as none. The stateless decoder also reports a sequence
// cut off at the end as an error.
bool TunnelBridge::hasToken() const {
  const auto token = env_.vault->get(QStringLiteral("connect-token"));
  if (!token) return false;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(*token);  // the decoding happens on conversion
  return !decoder.hasError();
}

QCoro::Task<std::optional<QByteArray>> TunnelBridge::answer(VpnConnection& connection,
                                                            const QByteArray& message,
                                                            std::chrono::milliseconds within) {
  // Shared by the reply callback, the deadline and this coroutine, so whichever finishes last
  // still finds it alive.
  auto waiter = std::make_shared<Waiter>();
  const bool sent = connection.sendProviderMessage(
      message, [waiter](std::optional<QByteArray> reply) { waiter->finish(std::move(reply)); });
  if (!sent) co_return std::nullopt;
  // The reply may have come during the send call itself. Waiting for the signal after it was
  // emitted would never end, hence this test and the one after the deadline is started.
  if (!waiter->done) {
    // The coroutine takes its values as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone once this block is left.
    auto deadline = [](std::shared_ptr<Waiter> w, Sleep sleep,
                       std::chrono::milliseconds after) -> QCoro::Task<void> {
      co_await sleep(after);
      w->finish(std::nullopt);
    };
    detached(deadline(waiter, env_.sleep, within));
    if (!waiter->done) co_await qCoro(waiter.get(), &Waiter::finished);
  }
  co_return waiter->answer;
}

// Returns nothing when the tunnel is not running, the message cannot be written, no answer comes
// in time, the answer cannot be decoded or the token is missing. Otherwise the reply has already
// been applied to the vault and defaults.
QCoro::Task<std::optional<TunnelReply>> TunnelBridge::exchange(TunnelRequest request) {
  QPointer<TunnelBridge> self(this);
  if (!running()) co_return std::nullopt;
  const auto config = manager_();
  if (!config || !config->connection().providerSession()) co_return std::nullopt;
  request.ack = env_.defaults->get(core::keys::bridgeBatch);
  const auto message = extension::plist::write(request);
  if (!message) co_return std::nullopt;
  const auto limit = request.reapply ? std::chrono::milliseconds(kReapplyAnswer)
                                     : std::chrono::milliseconds(kAnswer);
  const auto bytes = co_await answer(config->connection(), *message, limit);
  // The bridge is tested first, because everything below uses its members.
  if (!self || !bytes) co_return std::nullopt;
  auto reply = extension::TunnelState::decode<TunnelReply>(*bytes, 1);
  if (!reply) co_return std::nullopt;
  // Without an account there is nothing to take replies into.
  if (!hasToken()) co_return std::nullopt;
  // Comparing the value before and after means a notice that is still stored does not notify again
  // with each poll.
  const auto noticeBefore = env_.defaults->get(core::keys::serverTypeNotice);
  if (const auto word = reply->apply(env_.now(), *env_.vault, *env_.defaults)) post(*word);
  const auto noticeAfter = env_.defaults->get(core::keys::serverTypeNotice);
  if (noticeAfter && noticeAfter != noticeBefore) {
    if (const auto notice =
            env_.defaults->codable<shared::AutoNotice>(core::keys::serverTypeNotice)) {
      if (env_.moveNotification) env_.moveNotification(*notice);
    }
  }
  co_return reply;
}

// Returns true when a changed snapshot was taken up. It is recorded in sent_ before delivery, so a
// caller that gets no reply must reset sent_.
bool TunnelBridge::attachSnapshot(TunnelRequest& request) {
  const auto config = manager_();
  if (!config) return false;
  const auto protocol = config->protocol();
  if (!protocol || !protocol->tunnelProvider || !protocol->providerConfiguration) return false;
  const QVariant ref = protocol->providerConfiguration->value(kConfigRef);
  if (ref.metaType().id() != QMetaType::QString) return false;
  auto snapshot = extension::TunnelSnapshot::current(ref.toString(), *env_.vault, *env_.defaults,
                                                     env_.routesFile);
  if (snapshot.sameForExtension(sent_)) return false;
  sent_ = snapshot;
  if (auto bytes = snapshot.encoded()) request.snapshot = std::move(*bytes);
  return true;
}

QCoro::Task<void> TunnelBridge::push() {
  TunnelRequest request;
  if (!attachSnapshot(request)) co_return;
  QPointer<TunnelBridge> self(this);
  const auto reply = co_await exchange(std::move(request));
  // Delivery is uncertain: the next attempt sends the whole snapshot again.
  if (self && !reply) sent_.reset();
}

// Each call takes a new generation and only the newest one acts. With changes at 0, 100 and 250 ms
// the wake-ups come at 300, 400 and 550 ms, and just the last goes on. Without a token it wipes,
// even if no tunnel is running.
void TunnelBridge::stateChanged() {
  const quint64 generation = ++pushGeneration_;
  auto later = [](QPointer<TunnelBridge> self, quint64 gen) -> QCoro::Task<void> {
    co_await self->env_.sleep(kDebounce);
    if (!self || self->pushGeneration_ != gen) co_return;
    if (!self->hasToken()) {
      co_await self->wipe();
      co_return;
    }
    if (self->running()) co_await self->push();
  };
  detached(later(QPointer<TunnelBridge>(this), generation));
}

// Records the snapshot as sent, so a push after the start sends nothing until something differs
// for the extension.
QVariantMap TunnelBridge::options(const QString& configRef) {
  sent_ =
      extension::TunnelSnapshot::current(configRef, *env_.vault, *env_.defaults, env_.routesFile);
  const auto bytes = sent_->encoded();
  if (!bytes) return {};
  return {{QStringLiteral("snapshot"), *bytes}};
}

// A fresh key is not stored here. Until the caller writes it into the configuration, another call
// returns a different one.
QByteArray TunnelBridge::storeKey() {
  if (const auto config = manager_()) {
    const auto protocol = config->protocol();
    if (protocol && protocol->providerConfiguration) {
      const QVariant key = protocol->providerConfiguration->value(kStoreKey);
      if (key.metaType().id() == QMetaType::QByteArray) return key.toByteArray();
    }
  }
  return env_.randomKey();
}

QCoro::Task<bool> TunnelBridge::tryNormal(const QString& locationId) {
  TunnelRequest request;
  request.tryNormal = locationId;
  const auto reply = co_await exchange(std::move(request));
  co_return reply && reply->tryTaken.value_or(false);
}

// The request goes out whether or not the snapshot changed. Only if it carried one does a missing
// reply reset sent_.
void TunnelBridge::reapply() {
  TunnelRequest request;
  request.reapply = true;
  const bool attached = attachSnapshot(request);
  auto send = [](QPointer<TunnelBridge> self, TunnelRequest r, bool carried) -> QCoro::Task<void> {
    if (!self) co_return;
    const auto reply = co_await self->exchange(std::move(r));
    // As with a push: the snapshot may not have arrived, so the next push sends it again.
    if (self && carried && !reply) self->sent_.reset();
  };
  detached(send(QPointer<TunnelBridge>(this), std::move(request), attached));
}

QCoro::Task<std::optional<core::TunnelCounters>> TunnelBridge::sync() {
  const auto reply = co_await exchange(TunnelRequest{});
  if (!reply) co_return std::nullopt;
  co_return core::TunnelCounters{reply->up, reply->down};
}

// Raising the generation ends an earlier loop at its next wake-up. The loop sleeps before its
// first exchange, so a caller that needs values at once calls sync() first. A failed exchange does
// not end it.
void TunnelBridge::startPolling(std::chrono::seconds every) {
  const quint64 generation = ++pollGeneration_;
  auto loop = [](QPointer<TunnelBridge> self, quint64 gen,
                 std::chrono::seconds period) -> QCoro::Task<void> {
    while (self && self->pollGeneration_ == gen) {
      co_await self->env_.sleep(period);
      if (!self || self->pollGeneration_ != gen) co_return;
      (void)co_await self->exchange(TunnelRequest{});
    }
  };
  detached(loop(QPointer<TunnelBridge>(this), generation, every));
}

// Keeps the start time already stored, so a reconnect within a session does not move it.
// takeReason() removes it.
void TunnelBridge::began() {
  if (!env_.defaults->contains(core::keys::bridgeSession)) {
    env_.defaults->set(core::keys::bridgeSession, env_.now());
  }
}

void TunnelBridge::post(const QString& word) {
  const auto body = env_.defaults->get(core::keys::tunnelNoticeBody(word));
  if (body && env_.post) env_.post(QStringLiteral("stopped"), *body);
}

// Keeps the outcome of a try only if it belongs to the current row. A "worked" outcome with normal
// "a" expects "a|normal"; any other with back "b" expects "b|stealth". A missing row also drops
// it.
void TunnelBridge::dropForeignTryOutcome() {
  const auto outcome =
      env_.defaults->codable<shared::NormalTry::Outcome>(core::keys::tunnelTryOutcome);
  if (!outcome) return;
  const QString row = outcome->outcome == u"worked" ? outcome->normal + QStringLiteral("|normal")
                                                    : outcome->back + QStringLiteral("|stealth");
  if (env_.defaults->get(core::keys::tunnelRow) != row) {
    env_.defaults->remove(core::keys::tunnelTryOutcome);
  }
}

// Closes the session: stores why the tunnel stopped, then clears the session's keys. Without a
// stored session start or a configuration, only the clearing is done.
QCoro::Task<void> TunnelBridge::takeReason() {
  QPointer<TunnelBridge> self(this);
  const auto session = env_.defaults->get(core::keys::bridgeSession);
  const auto config = manager_();
  if (session && config) {
    // The outer optional tells whether the callback came, the inner one whether it brought an
    // error. The second object serves only to wake this coroutine.
    auto waiter = std::make_shared<std::optional<std::optional<extension::ProviderError>>>();
    auto signal = std::make_shared<Waiter>();
    config->connection().fetchLastDisconnectError(
        [waiter, signal](std::optional<extension::ProviderError> error) {
          if (signal->done) return;
          *waiter = std::move(error);
          // Must follow the assignment above, since finishing wakes the coroutine that reads the
          // error.
          signal->finish(std::nullopt);
        });
    if (!signal->done) {
      auto deadline = [](std::shared_ptr<Waiter> w, Sleep sleep) -> QCoro::Task<void> {
        co_await sleep(kAnswer);
        w->finish(std::nullopt);  // a timeout counts as no error
      };
      detached(deadline(signal, env_.sleep));
      if (!signal->done) co_await qCoro(signal.get(), &Waiter::finished);
    }
    if (!self) co_return;
    const std::optional<extension::ProviderError> error = waiter->value_or(std::nullopt);
    if (const auto stop = extension::TunnelStop::from(error, *session)) {
      // With on-demand armed, a stop without a hold removes an older one, so it does not outlast
      // its cause.
      if (shared::OnDemand::armed(*env_.defaults)) {
        if (const auto hold = stop->hold()) {
          env_.defaults->set(core::keys::onDemandHold, *hold);
        } else {
          env_.defaults->remove(core::keys::onDemandHold);
        }
        // The number may arrive as either integer type; with anything else the stored count stays.
        const QVariant failures = error->userInfo.value(QStringLiteral("failures"));
        if (failures.metaType().id() == QMetaType::LongLong ||
            failures.metaType().id() == QMetaType::Int) {
          env_.defaults->set(core::keys::onDemandFailures, failures.toLongLong());
        }
      }
      if (const auto reason = stop->reason()) {
        // The time is stored only for a tunnel that had been up. The extension's own time is
        // preferred to the clock, as this may run long after the stop.
        if (wasUp_) {
          const QVariant at = error->userInfo.value(QStringLiteral("at"));
          env_.defaults->set(
              core::keys::tunnelStoppedItselfAt,
              at.metaType().id() == QMetaType::QDateTime ? at.toDateTime() : env_.now());
        }
        wasUp_ = false;
        env_.defaults->set(core::keys::tunnelStopReason, *reason);
        if (const auto row = extension::TunnelStop::row(error)) {
          env_.defaults->set(core::keys::tunnelStopRow, *row);
        }
      }
    }
  }
  // The next tunnel has received nothing yet, so its first push must carry the whole snapshot.
  sent_.reset();
  env_.defaults->remove(core::keys::bridgeSession);
  for (const QString& key : sessionKeys()) env_.defaults->remove(key);
}

// Takes up a tunnel that may have been running before the application. Unlike changed(), it keeps
// the session keys when connecting.
QCoro::Task<void> TunnelBridge::loaded(TunnelStatus status) {
  QPointer<TunnelBridge> self(this);
  if (!hasToken()) co_await wipe();
  if (!self) co_return;
  switch (status) {
    case TunnelStatus::connecting:
      env_.defaults->remove(core::keys::tunnelTryOutcome);
      began();
      startPolling(std::chrono::seconds(1));
      break;
    case TunnelStatus::connected:
    case TunnelStatus::reasserting:
      began();
      wasUp_ = true;
      (void)co_await sync();
      if (!self) co_return;
      startPolling(std::chrono::seconds(15));
      // Comes after sync(), whose reply may have brought a new row.
      dropForeignTryOutcome();
      break;
    case TunnelStatus::disconnecting:
      break;
    case TunnelStatus::disconnected:
    case TunnelStatus::invalid:
      co_await takeReason();
      break;
  }
}

// While a drain is running, the entry is only appended and the running loop picks it up. This
// keeps the order even when an earlier status is still waiting for a reply.
void TunnelBridge::changed(TunnelStatus status, Delivery delivery) {
  deliveries_.emplace_back(status, std::move(delivery));
  if (!delivering_) detached(drainDeliveries());
}

QCoro::Task<void> TunnelBridge::drainDeliveries() {
  QPointer<TunnelBridge> self(this);
  delivering_ = true;
  while (self && !deliveries_.empty()) {
    auto [status, deliver] = std::move(deliveries_.front());
    deliveries_.pop_front();
    bool show = true;
    switch (status) {
      case TunnelStatus::connecting:
        // Facts of the previous connection must be gone before the first poll of the new one.
        for (const QString& key : sessionKeys()) env_.defaults->remove(key);
        env_.defaults->remove(core::keys::tunnelTryOutcome);
        env_.defaults->remove(core::keys::tunnelStartVoid);
        // An open session means a reconnect, so a tunnel that was up before still counts as having
        // been up when it finally stops.
        if (!env_.defaults->contains(core::keys::bridgeSession)) wasUp_ = false;
        began();
        startPolling(std::chrono::seconds(1));
        break;
      case TunnelStatus::connected:
        began();
        wasUp_ = true;
        (void)co_await sync();
        if (!self) co_return;
        startPolling(std::chrono::seconds(15));
        break;
      case TunnelStatus::reasserting:
        break;
      case TunnelStatus::disconnecting:
        // Within a session the passing status is not shown.
        show = !env_.defaults->contains(core::keys::bridgeSession);
        break;
      case TunnelStatus::disconnected:
      case TunnelStatus::invalid:
        // Polling ends before the wait for the reason, and the status is delivered after it, so
        // the handler already finds the stored stop reason.
        stopPolling();
        co_await takeReason();
        if (!self) co_return;
        break;
    }
    if (show && deliver) deliver(status);
  }
  if (self) delivering_ = false;
}

// Callers arriving during a wipe wait for that one instead of starting a second.
QCoro::Task<void> TunnelBridge::wipe() {
  QPointer<TunnelBridge> self(this);
  if (wiping_) {
    co_await qCoro(this, &TunnelBridge::wipeFinished);
    co_return;
  }
  wiping_ = true;
  co_await runWipe();
  if (!self) co_return;
  // Cleared before the signal, so that a waiter woken by it can start a new wipe.
  wiping_ = false;
  Q_EMIT wipeFinished();
}

QCoro::Task<void> TunnelBridge::runWipe() {
  sent_.reset();
  const auto config = manager_();
  if (!config) co_return;
  const auto protocol = config->protocol();
  // A missing store key means there is nothing left to forget. Repeated calls without a token
  // therefore send no message and save nothing.
  if (!protocol || !protocol->providerConfiguration ||
      !protocol->providerConfiguration->contains(kStoreKey)) {
    co_return;
  }
  TunnelRequest request;
  request.wipe = true;
  if (const auto message = extension::plist::write(request)) {
    // Fire and forget: no running tunnel is needed and no answer awaited.
    (void)config->connection().sendProviderMessage(*message, [](std::optional<QByteArray>) {});
  }
  // Reads the protocol when its turn in the queue comes, so changes saved before it are kept. The
  // captured configuration lives in the function object, which the queue must hold until the task
  // ends.
  std::function<QCoro::Task<void>()> change = [config]() -> QCoro::Task<void> {
    auto p = config->protocol();
    if (p && p->providerConfiguration) {
      p->providerConfiguration->remove(kStoreKey);
      config->setProtocol(p);
    }
    (void)co_await config->save();
    (void)co_await config->reload();
  };
  co_await saving_(std::move(change));
}

}  // namespace systemtunnel

#include "tunnel_bridge.moc"
