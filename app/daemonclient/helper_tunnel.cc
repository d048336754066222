/*
 * Drives the tunnel that the daemon runs: turns the vault and the shared defaults into requests,
 * and turns the daemon's answers back into a status, defaults and notices. Requests whose answers
 * are taken in get a number before they leave, and apply() uses it to drop an answer older than
 * one already applied. The last answer, the last start payload and the kinds last sent are kept
 * between requests, so that a restarted daemon can be given its tunnel again and changed settings
 * can be pushed. Polls and pushes are coroutines: after a suspension they check that the object
 * still lives and, where they loop or debounce, that no newer generation has replaced them.
 */
#include "daemonclient/helper_tunnel.h"

#include <limits>

#include <QFile>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "core/keys.h"
#include "core/shared.h"
#include "shared/api_hosts.h"
#include "shared/config_store.h"
#include "shared/direct_routes.h"
#include "shared/host_chain.h"
#include "shared/protocol_memory.h"
#include "shared/report_queue.h"
#include "shared/start_rules.h"
#include "tunnelstate/auto_merge.h"
#include "tunnelstate/tunnel_state.h"

namespace daemonclient {
namespace {

using core::TunnelStatus;
using tunnelstate::TunnelState;

const QString kDeviceId = QStringLiteral("device-id");
const QString kConnectToken = QStringLiteral("connect-token");
const QString kPrivateKey = QStringLiteral("wg-private-key");

// A tunnel is wanted: a daemon restart gets the start again, and account and kinds
// changes are passed on.
bool wanted(TunnelStatus s) {
  // Disconnecting is left out, so a daemon that restarts while the tunnel is being taken down does
  // not get the start again.
  return s == TunnelStatus::connected || s == TunnelStatus::connecting ||
         s == TunnelStatus::reasserting;
}

// Judges the word of an answer just arriving, while upStatus() judges the status already taken in.
// An absent word is not up.
bool upWord(const std::optional<QString>& status) {
  return status == u"connected" || status == u"reasserting";
}

bool upStatus(TunnelStatus s) {
  return s == TunnelStatus::connected || s == TunnelStatus::reasserting;
}

Request request(const QString& op) {
  Request r;
  r.op = op;
  return r;
}

// Bytes that are not valid UTF-8 give none, like missing ones, instead of text with replacement
// characters that would pass for a real value.
std::optional<QString> utf8(const std::optional<QByteArray>& bytes) {
  if (!bytes || !bytes->isValidUtf8()) return std::nullopt;
  return QString::fromUtf8(*bytes);
}

}  // namespace

// Leaves `send` and `sleep` empty; the constructor builds both on its own waits, which end with
// the controller.
HelperTunnel::Environment HelperTunnel::Environment::system() {
  Environment env;
  env.exchange = HelperIPC().exchange();
  env.vault = &Keychain::shared();
  env.defaults = &core::Shared::defaults();
  env.setup = &HelperSetup::shared();
  env.now = [] { return QDateTime::currentDateTimeUtc(); };
  // A function rather than a path, so the location is asked for when a start needs it.
  env.directRoutesFile = [] { return shared::DirectRoutes::fileURL(); };
  // Stand-ins until the notification layer exists: the texts are still stored in the
  // shared defaults, where the model shows them.
  env.notify = [](const QString&) {};
  env.postMove = [](const shared::AutoNotice&) {};
  return env;
}

HelperTunnel::HelperTunnel() : HelperTunnel(Environment::system()) {}

HelperTunnel::HelperTunnel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), waits_(new core::Waits(this)) {
  if (!env_.send) {
    Q_ASSERT(env_.exchange);
    // The exchange is captured by value, so a blocking call under way on another thread does not
    // reach back into this object.
    env_.send = [waits = waits_, exchange = env_.exchange](Request r,
                                                           std::chrono::milliseconds timeout) {
      return waits->run<Reply>(
          [exchange, r = std::move(r), timeout] { return exchange(r, timeout); },
          std::unexpected(Failure::unreachable()));
    };
  }
  if (!env_.sleep) {
    env_.sleep = [waits = waits_](std::chrono::milliseconds pause) { return waits->sleep(pause); };
  }
  Q_ASSERT(env_.send && env_.vault && env_.defaults && env_.setup && env_.now && env_.sleep);
  // Queued: both stores announce on the writing thread, and a write made while an
  // answer is taken in must not re-enter it.
  connect(env_.vault, &Keychain::changed, this, &HelperTunnel::accountChanged,
          Qt::QueuedConnection);
  connect(env_.defaults, &core::Defaults::changed, this, &HelperTunnel::kindsChanged,
          Qt::QueuedConnection);
}

HelperTunnel::~HelperTunnel() { close(); }

void HelperTunnel::close() {
  // The destructor closes too, so an earlier explicit close() makes that second call do nothing.
  if (closed_) return;
  closed_ = true;
  // The loops and debounces waiting now end at their next check.
  ++pollGeneration_;
  ++pushGeneration_;
  ++kindsGeneration_;
  // After the counters: a coroutine woken by this finds its generation outdated and returns
  // instead of sending once more.
  waits_->close();
}

QString HelperTunnel::describe(const Error& error) {
  if (const auto* coding = std::get_if<core::CodingError>(&error)) return coding->text();
  const auto& failure = std::get<Failure>(error);
  switch (failure.kind) {
    case Failure::Kind::Refused:
      // The bare word, because start() passes this text on as its error: a refusal with "vault"
      // reaches the caller as "vault".
      return failure.word;
    case Failure::Kind::Unreachable:
      return QStringLiteral("unreachable");
    case Failure::Kind::NotRoot:
      return QStringLiteral("notRoot");
    case Failure::Kind::Invalid:
      break;
  }
  return QStringLiteral("invalid");
}

bool HelperTunnel::installed() const { return env_.setup->state() == HelperSetup::State::Ready; }

std::optional<QDateTime> HelperTunnel::connectedDate() const {
  // The status is checked as well as the answer: the last answer stays stored after the tunnel
  // goes down.
  if (!last_ || !upStatus(status_)) return std::nullopt;
  return last_->connectedAt;
}

std::optional<QString> HelperTunnel::upProtocol() const {
  if (!last_ || !upStatus(status_)) return std::nullopt;
  return last_->protocol;
}

// The id of the last batch taken in completely; none until take() has stored a first one.
std::optional<QString> HelperTunnel::ack() const { return defaults().get(core::keys::helperBatch); }

QCoro::Task<void> HelperTunnel::load() {
  QPointer self(this);
  co_await env_.setup->check();
  if (!self) co_return;
  // Awaited before the loop starts, so whoever awaits load() resumes after a first answer or a
  // failed try, not after an idle pause.
  co_await refresh();
  if (!self) co_return;
  startPolling(kIdlePoll);
}

QCoro::Task<std::expected<void, core::TunnelError>> HelperTunnel::install() {
  const auto outcome = co_await env_.setup->install();
  // Every way the set-up can fail becomes this one word; the set-up's own state tells which it
  // was.
  if (!outcome) co_return std::unexpected(core::TunnelError{QStringLiteral("install")});
  co_return {};
}

// ---- the start payload ----

HelperTunnel::AccountRead HelperTunnel::account() const {
  // Three results must stay apart: a vault that cannot be read (`readable` false), a readable one
  // without a complete account, and an account. pushAccount() does nothing on the first but stops
  // the tunnel on the second.
  const auto entries = env_.vault->entries({kDeviceId, kConnectToken, kPrivateKey});
  if (!entries) return {};
  AccountRead read{.readable = true};
  const auto deviceId = utf8(entries->value(kDeviceId, QByteArray()));
  const auto token = utf8(entries->value(kConnectToken, QByteArray()));
  // A missing entry was read as an empty default, which is valid UTF-8, so contains() is what
  // tells it from a stored value.
  if (!entries->contains(kDeviceId) || !entries->contains(kConnectToken) || !deviceId || !token) {
    return read;
  }
  const auto key = entries->constFind(kPrivateKey);
  // The key must be exactly 32 bytes; one of 31 counts as no account rather than going to the
  // daemon.
  if (key == entries->cend() || key->size() != 32) return read;
  read.account = Account{*deviceId, *token, *key};
  return read;
}

// The kill switch comes from the caller: start() is given its value, while reapplyRoutes() reads
// it from the defaults.
Prefs HelperTunnel::prefs(bool killSwitch) const {
  Prefs p;
  p.protocol = defaults().value(core::keys::protocol);
  p.killSwitch = killSwitch;
  p.directSites = defaults().value(core::keys::directSites);
  return p;
}

Hosts HelperTunnel::hosts() const {
  Hosts h;
  // The remembered host is passed on only if the stored list or the built-in one still names it,
  // so a host dropped from both is not tried again on the strength of an old success. Case is
  // ignored in the comparison, and the host goes out as it was stored.
  h.list = shared::ApiHosts::stored(shared::vaultOf(*env_.vault), env_.hostKeys);
  QStringList known;
  if (h.list) {
    for (const auto& host : h.list->hosts) known.push_back(host.host.toLower());
  }
  for (const QString& host : shared::builtinHosts()) known.push_back(host.toLower());
  const auto lastGood = defaults().get(core::keys::lastGoodHost);
  if (lastGood && known.contains(lastGood->toLower())) {
    h.lastGood = lastGood;
    h.lastGoodAt = defaults().get(core::keys::lastGoodHostAt);
  }
  return h;
}

std::optional<Start> HelperTunnel::payload(const core::ConnectResult& result,
                                           const QString& configRef, bool killSwitch) const {
  // The configuration and the account are required, and without either there is no payload.
  // Everything further down is optional and is left out when missing.
  const auto config = env_.vault->get(configRef);
  if (!config) return std::nullopt;
  auto credentials = account().account;
  if (!credentials) return std::nullopt;

  Start s;
  s.config = RawJSON{*config};
  s.account = std::move(*credentials);
  // A stealth start also carries the configuration of the last normal location, if the vault still
  // has it. For a last location "de-1" the entry is "connect-de-1-normal".
  if (result.kind == u"stealth") {
    if (const auto normal = defaults().get(core::keys::lastConfig(QStringLiteral("normal")))) {
      if (auto bytes =
              env_.vault->get(QStringLiteral("connect-") + *normal + QStringLiteral("-normal"))) {
        s.fallback = RawJSON{std::move(*bytes)};
      }
    }
  }
  QMap<QString, QString> networks;
  for (const QString& kind :
       {QStringLiteral("wifi"), QStringLiteral("cellular"), QStringLiteral("other")}) {
    if (const auto id = defaults().get(core::keys::clientNetwork(kind))) {
      networks.insert(kind, *id);
    }
  }
  if (!networks.isEmpty()) s.networks = std::move(networks);
  s.country = defaults().value(core::keys::clientCountry);
  s.prefs = prefs(killSwitch);
  s.memory = shared::ProtocolMemory::stored(defaults());
  s.hosts = hosts();
  // A routes file that is missing, unreadable or not JSON leaves `routes` unset, and the start
  // goes ahead without it.
  if (s.country == u"IR") {
    QFile file(env_.directRoutesFile());
    if (file.open(QIODevice::ReadOnly)) {
      // Handed over as raw JSON: bytes that are not JSON would fail the whole start.
      QByteArray bytes = file.readAll();
      if (nlohmann::json::accept(bytes.constData(), bytes.constData() + bytes.size())) {
        s.routes = RawJSON{std::move(bytes)};
      }
    }
  }
  return s;
}

void HelperTunnel::addAutomatic(Start& p, const core::ConnectResult& result,
                                const std::optional<shared::StartPlan>& plan) const {
  // Adds the automatic part and the kinds together, or leaves the payload untouched. One of three
  // reasons is needed: a normal start after a cut, a normal start with a usable stealth target, or
  // a stealth start that may switch to normal while it runs.
  const QDateTime now = env_.now();
  const auto gate = shared::AutoGate::cached(now, defaults());
  if (!shared::AutoMemory::automatic(gate, defaults())) return;

  const auto targets = shared::AutoMemory::targets(defaults());
  const auto target = [&](const QString& kind) -> std::optional<QString> {
    const auto found = targets.constFind(kind);
    // A stored target that is not a valid location id counts as no target.
    if (found == targets.cend() || !TunnelState::locationID(*found)) return std::nullopt;
    return *found;
  };
  const auto normal = target(QStringLiteral("normal"));
  const auto stealth = target(QStringLiteral("stealth"));
  const bool isNormal = result.kind == u"normal";
  const bool cut = isNormal && plan && plan->cut.has_value();
  const std::optional<QString> deadStealth =
      isNormal && gate.serving && !gate.stealthExhausted ? stealth : std::nullopt;
  // Excludes the other two reasons, which need a normal start. A stealth start with the switch on
  // and normal target "de-1" thus sends `normal` "de-1" and `switchDuring`, with neither
  // `moveBack` nor `deadStealth`.
  const bool during = result.kind == u"stealth" && shared::AutoMemory::switchDuring(defaults()) &&
                      normal.has_value();
  if (!cut && !during && !deadStealth) return;

  Auto a;
  if (during) {
    a.normal = normal;
    a.switchDuring = true;
  }
  if (cut) a.moveBack = true;
  // A moment already past is left out, so the daemon is not given an expired limit.
  if (const auto until = shared::AutoMemory::stealthUntil(defaults()); until && *until > now) {
    a.stealthUntil = until->toSecsSinceEpoch();
  }
  a.deadStealth = deadStealth;
  p.automatic = std::move(a);
  p.kinds = NetKind::table(shared::AutoMemory::networks(defaults()));
  // This start is a normal one, for which payload() sets no fallback, so its own configuration
  // serves as the normal one to fall back to.
  if (deadStealth && !p.fallback) p.fallback = p.config;
}

// ---- requests ----

QCoro::Task<std::expected<void, core::TunnelError>> HelperTunnel::start(
    const core::ConnectResult& credentials, const QString& configRef, bool killSwitch) {
  // Copies before the first suspension: the caller's arguments need not outlive it.
  const core::ConnectResult result = credentials;
  const QString ref = configRef;
  QPointer self(this);

  const auto plan = defaults().codable<shared::StartPlan>(core::keys::startPlan);
  defaults().remove(core::keys::startPlan);  // consumed, whatever happens next

  // Built before anything but the plan is cleared: a start that fails here leaves the previous
  // payload, stop reason and try outcome as they were.
  auto built = payload(result, ref, killSwitch);
  if (!built) co_return std::unexpected(core::TunnelError{QStringLiteral("invalid")});
  addAutomatic(*built, result, plan);
  if (plan && plan->automatic) built->autoRows = true;
  // None when no automatic part was added, which also keeps kindsChanged() from pushing anything
  // to this tunnel.
  sentKinds_ = built->kinds;
  defaults().remove(core::keys::tunnelStopReason);
  defaults().remove(core::keys::tunnelTryOutcome);
  // Stored before the request travels, so preferences changed by reapplyRoutes() meanwhile are
  // written into it too.
  lastStart_ = built;
  tried_.reset();

  Request r = request(QStringLiteral("start"));
  r.ack = ack();
  r.start = std::move(*built);
  const quint64 n = number();
  if (r.start->kinds) {
    // The daemon's list is replaced by this one.
    kindsFloor_ = n;
    // The start already carries the current table, so a push still waiting out its pause is
    // cancelled. The floor keeps older kinds out: with a floor of 7, the answer to request 6 may
    // be applied, but the kinds in its batch are not merged.
    kindsPending_ = false;
    ++kindsGeneration_;
  }
  const Reply reply = co_await env_.send(std::move(r), kStartTimeout);
  if (!reply) co_return std::unexpected(core::TunnelError{describe(reply.error())});
  if (!self) co_return {};
  // Not applied: the answer describes another user's tunnel, so the status and the last answer
  // stay. A later answer without an error clears the busy state.
  if (reply->error == u"busy") {
    env_.setup->setState(HelperSetup::State::Busy);
    co_return std::unexpected(core::TunnelError{QStringLiteral("busy")});
  }
  apply(*reply, n);
  // Replaces the loop that may be running, so the next poll does not wait for the rest of an idle
  // pause.
  startPolling(kBusyPoll);
  co_return {};
}

void HelperTunnel::stop() {
  // Forgotten before the request goes: a daemon restart seen from now on resends nothing, and
  // changed kinds are no longer pushed.
  lastStart_.reset();
  tried_.reset();
  sentKinds_.reset();
  Request r = request(QStringLiteral("stop"));
  if (status_ == TunnelStatus::connecting || env_.setup->blocked()) r.hold = true;
  // resend() compares this count before and after its exchange to notice a stop made in between,
  // and repeats that stop with the same hold.
  ++stops_;
  stopHold_ = r.hold.value_or(false);
  send(std::move(r));
}

void HelperTunnel::send(Request r) {
  r.ack = ack();
  // The number is taken at the call, so requests sent one after another keep their order whichever
  // answer comes first.
  exchange(std::move(r), number());
}

QCoro::Task<> HelperTunnel::exchange(Request r, quint64 n) {
  QPointer self(this);
  const Reply reply = co_await env_.send(std::move(r), kSendTimeout);
  if (!self || !reply) co_return;  // dropped: the next poll tells
  apply(*reply, n);
}

void HelperTunnel::reapplyRoutes() {
  Request r = request(QStringLiteral("update"));
  r.update = Update{};
  r.update->prefs = prefs(defaults().value(core::keys::killSwitch));
  // A daemon restart gets the start again: it must carry the preferences now in force.
  if (lastStart_) lastStart_->prefs = *r.update->prefs;
  send(std::move(r));
}

QCoro::Task<std::optional<core::TunnelCounters>> HelperTunnel::counters() {
  QPointer self(this);
  // A failed refresh leaves the last answer in place, so while the status is still up the older
  // figures are returned. A missing figure counts as 0.
  co_await refresh();
  if (!self || !last_ || !upStatus(status_)) co_return std::nullopt;
  co_return core::TunnelCounters{last_->up.value_or(0), last_->down.value_or(0)};
}

QCoro::Task<void> HelperTunnel::remove() {
  // The account is going away: no acknowledgement, and the answer is not taken in.
  (void)co_await env_.send(request(QStringLiteral("stop")), kRemovalTimeout);
}

QCoro::Task<bool> HelperTunnel::tryNormal(const QString& locationId) {
  // Copied before the suspension, as the caller's string may be gone when the answer arrives.
  const QString normal = locationId;
  if (status_ != TunnelStatus::connected || !last_ || !last_->locationId ||
      last_->kind != u"stealth") {
    co_return false;
  }
  // Read now, because a poll answered during the exchange can replace the last answer.
  const QString back = *last_->locationId;
  QPointer self(this);
  Request r = request(QStringLiteral("update"));
  r.ack = ack();
  r.update = Update{};
  r.update->attempt = Try{normal};
  const quint64 n = number();
  const Reply reply = co_await env_.send(std::move(r), kSendTimeout);
  if (!self || !reply || reply->error || reply->trying != true) co_return false;
  // Before apply(): the same answer may bring a batch with the outcome of this try, and take()
  // needs both locations to work it out.
  tried_ = Tried{back, normal};
  apply(*reply, n);
  co_return true;
}

QCoro::Task<void> HelperTunnel::keep(const core::ConnectResult& credentials,
                                     const QString& configRef) {
  // The credentials must name the location and kind now running, with no try under way; otherwise
  // a daemon restart would bring up a different tunnel.
  if (!lastStart_ || !last_ || last_->trying == true || !last_->locationId || !last_->kind ||
      *last_->locationId != credentials.locationId || *last_->kind != credentials.kind) {
    co_return;
  }
  // Nothing is sent: the running tunnel stays; a daemon restart uses this payload.
  if (auto built = payload(credentials, configRef, lastStart_->prefs.killSwitch)) {
    lastStart_ = std::move(built);
  }
}

// ---- answers ----

QCoro::Task<> HelperTunnel::refresh() {
  QPointer self(this);
  Request r = request(QStringLiteral("state"));
  // Polls carry the acknowledgement too, so a batch taken from one answer is confirmed by the next
  // request.
  r.ack = ack();
  const quint64 n = number();
  const Reply reply = co_await env_.send(std::move(r), kStateTimeout);
  if (!self || !reply) co_return;
  apply(*reply, n);
}

void HelperTunnel::startPolling(std::chrono::milliseconds first) {
  if (closed_) return;  // a closed controller's pauses end at once
  // Raising the generation ends the earlier loop at its next check, so two loops do not go on side
  // by side.
  poll(++pollGeneration_, first);
}

QCoro::Task<> HelperTunnel::poll(quint64 generation, std::chrono::milliseconds first) {
  QPointer self(this);
  // The pointer is tested first, since the members behind it must not be touched once the object
  // is gone.
  const auto current = [&] { return self && !closed_ && pollGeneration_ == generation; };
  co_await env_.sleep(first);
  if (!current()) co_return;
  for (;;) {
    co_await refresh();
    if (!current()) co_return;
    // Read after each refresh: a tunnel in transition is polled at the busy pace, a settled one at
    // the idle pace.
    const bool moving =
        status_ == TunnelStatus::connecting || status_ == TunnelStatus::disconnecting;
    co_await env_.sleep(moving ? kBusyPoll : kIdlePoll);
    if (!current()) co_return;
  }
}

QCoro::Task<> HelperTunnel::resend(Start payload) {
  QPointer self(this);
  Request r = request(QStringLiteral("start"));
  r.ack = ack();
  // A copy, because the payload is needed again below once the daemon has answered.
  r.start = payload;
  const quint64 n = number();
  const quint64 stops = stops_;
  if (payload.kinds) {
    kindsFloor_ = n;
    kindsPending_ = false;
    ++kindsGeneration_;
  }
  const Reply reply = co_await env_.send(std::move(r), kStartTimeout);
  if (!self || !reply) co_return;  // lastStart_ stays none: a later restart sends nothing
  if (stops_ != stops) {
    // The user stopped while this start travelled, and the daemon may have taken it after
    // the stop: stop again, as the user did, and keep nothing of it for a later restart.
    Request again = request(QStringLiteral("stop"));
    if (stopHold_) again.hold = true;
    send(std::move(again));
    co_return;
  }
  // A start made meanwhile holds the tunnel now wanted; this payload must not replace it.
  if (!lastStart_) lastStart_ = std::move(payload);
  // After the payload is back in place, so that if this answer already shows yet another run, the
  // start can be handed over once more.
  apply(*reply, n);
}

void HelperTunnel::apply(const State& answer, quint64 n) {
  // If requests 8 and 9 are under way and 9 is answered first, the answer to 8 is dropped, as it
  // would bring back an older state.
  if (n < applied_) return;  // a late answer to an older request
  applied_ = n;
  core::Defaults& d = defaults();

  // The daemon restarted and lost the tunnel it ran: hand it the start again and
  // take nothing else from this answer.
  if (last_ && last_->run && answer.run && *last_->run != *answer.run && wanted(status_) &&
      lastStart_) {
    Start again = std::move(*lastStart_);
    lastStart_.reset();
    tried_.reset();
    // Remembers the new run, so the next answer from the same daemon is not taken for another
    // restart. The batch in this answer is not acknowledged.
    last_ = answer;
    resend(std::move(again));
    return;
  }
  last_ = answer;

  if (!answer.error) env_.setup->clearBusy();
  env_.setup->setBlocked(answer.blocked == true);

  if (answer.memory) shared::ProtocolMemory::keep(*answer.memory, d);

  // Needs a valid host name and a time later than the stored one, so an old answer from the daemon
  // does not undo a newer success.
  if (answer.lastGood && answer.lastGoodAt && shared::StartRules::hostName(*answer.lastGood)) {
    const auto stored = d.get(core::keys::lastGoodHostAt);
    if (!stored || *answer.lastGoodAt > *stored) {
      d.set(core::keys::lastGoodHost, *answer.lastGood);
      d.set(core::keys::lastGoodHostAt, *answer.lastGoodAt);
    }
  }
  // Times a day (86,400 s) or more ahead are refused: only a later time replaces the stored one,
  // so a stamp from a wrong clock would block all the true ones after it.
  if (answer.lastSyncAt && *answer.lastSyncAt < env_.now().addSecs(86'400)) {
    const auto stored = d.get(core::keys::lastSyncAt);
    if (!stored || *answer.lastSyncAt > *stored) {
      d.set(core::keys::lastSyncAt, *answer.lastSyncAt);
    }
  }
  // Another or missing word leaves the stored protocol alone; it is removed when the status
  // becomes disconnected.
  if (answer.protocol == u"wireguard" || answer.protocol == u"vless-reality") {
    d.set(core::keys::tunnelProtocol, *answer.protocol);
  }

  if (answer.batch && d.get(core::keys::helperBatch) != answer.batch->id) {
    // The batch is taken in any case, but its kinds are merged only when no push is waiting and
    // the request is not older than the last list handed over. Otherwise they could bring back
    // entries the application has just dropped.
    take(*answer.batch, !kindsPending_ && n >= kindsFloor_);
  }

  const TunnelStatus mapped = core::tunnelStatusFromWord(answer.status);
  const bool up = upWord(answer.status);
  const bool trying = up && answer.trying == true;
  TunnelState::mirror(core::keys::tunnelStableSince, up ? answer.stableSince : std::nullopt, d);
  TunnelState::mirror(core::keys::tunnelTrying, trying ? std::optional(true) : std::nullopt, d);
  // During a try the stored row stays as it was, so it does not jump to a location that may not be
  // kept.
  if (!trying) {
    std::optional<QString> row;
    if (up && answer.locationId) {
      // The row is looked up by location and kind, as in "de-1|stealth"; with no kind the text
      // ends at the bar.
      row = TunnelState::row(*answer.locationId + u'|' + answer.kind.value_or(QString()));
    }
    TunnelState::mirror(core::keys::tunnelRow, row, d);
  }

  if (mapped != status_) {
    // Last in this method, so a listener called below finds the defaults already matching the new
    // status.
    status_ = mapped;
    if (mapped == TunnelStatus::disconnected) d.remove(core::keys::tunnelProtocol);
    if (onStatus_) onStatus_(mapped);
  }
}

void HelperTunnel::take(const Batch& batch, bool kinds) {
  core::Defaults& d = defaults();
  const QDateTime now = env_.now();

  if (batch.reports && !batch.reports->isEmpty())
    shared::ReportQueue::append(*batch.reports, now, d);

  for (const RawJSON& config : batch.configs.value_or(QList<RawJSON>{})) {
    const auto result = core::JSONDecoder::api().decode<core::ConnectResult>(config.data);
    // One answer that does not decode is skipped; the others in the batch are still stored.
    if (!result) continue;
    // Through the cache's own writer, which keeps the answers within their share of
    // the daemon's small vault; a failed write is not reported.
    (void)shared::ConfigStore::store(*env_.vault, result->locationId, result->kind, config.data,
                                     now, d);
  }

  if (batch.notice) {
    const QString& notice = *batch.notice;
    const QString back = tried_ ? tried_->back : QString();
    // Without a try of ours the location comes from the last answer, which apply() has already set
    // to the one that brought this batch.
    const QString normal =
        tried_ ? tried_->normal : (last_ ? last_->locationId.value_or(QString()) : QString());
    if (const auto outcome = tryOutcome(notice, back, normal)) {
      // Cleared only once a notice yields an outcome; an unrelated notice leaves the try pending.
      tried_.reset();
      d.setCodable(core::keys::tunnelTryOutcome, *outcome);
    }
    if (notice == u"STEALTH_SWITCH") {
      d.set(core::keys::tunnelNotice, notice);
      if (const auto text = d.get(core::keys::tunnelNoticeBody(notice))) env_.notify(*text);
    }
  }

  const auto rows = NetKind::rows(batch.kinds);
  if (rows && kinds) {
    const auto merged = tunnelstate::AutoMerge::merge(shared::AutoMemory::networks(d), *rows);
    // Set before the defaults are written, so that the queued kindsChanged() does not send the
    // daemon's own entries straight back. It holds the list before pruning, so entries dropped by
    // pruning can still show up as a difference to push.
    if (sentKinds_) sentKinds_ = NetKind::table(merged);
    d.setCodable(core::keys::serverTypeNetworks, shared::AutoRules::pruned(merged, now));
  }

  if (batch.notice && (*batch.notice == u"AUTO_NORMAL" || *batch.notice == u"AUTO_STEALTH") &&
      shared::AutoMemory::notify(d) && last_ && last_->locationId &&
      TunnelState::locationID(*last_->locationId)) {
    // Names the network of the entry with the latest activity: of 10:00, 10:05 and 10:05 the
    // second wins, as a tie keeps the earlier entry. It stays empty when the batch has no rows.
    // The rows are used here even if they were not merged above.
    QString network;
    std::optional<QDateTime> latest;
    for (const auto& entry : rows.value_or(QList<shared::AutoEntry>{})) {
      const QDateTime activity = tunnelstate::AutoMerge::latestActivity(entry);
      if (!latest || activity > *latest) {
        latest = activity;
        network = entry.network;
      }
    }
    const shared::AutoNotice moved{
        *batch.notice == u"AUTO_NORMAL" ? QStringLiteral("toNormal") : QStringLiteral("toStealth"),
        *last_->locationId, network};
    d.setCodable(core::keys::serverTypeNotice, moved);
    env_.postMove(moved);
  }

  if (batch.stopReason && !batch.stopReason->isEmpty()) {
    d.set(core::keys::tunnelStopReason, *batch.stopReason);
  }
  // Last: a batch whose take was cut short comes again.
  d.set(core::keys::helperBatch, batch.id);
}

// ---- pushes to a running tunnel ----

void HelperTunnel::accountChanged() {
  // Each change raises the generation, so of several writes in quick succession only the last one
  // gets past the pause.
  if (!closed_) pushAccount(++pushGeneration_);
}

QCoro::Task<> HelperTunnel::pushAccount(quint64 generation) {
  QPointer self(this);
  co_await env_.sleep(kDebounce);
  // The status is checked after the pause, so a tunnel stopped meanwhile gets no update.
  if (!self || pushGeneration_ != generation || !wanted(status_)) co_return;
  const AccountRead read = account();
  // A vault that cannot be read says nothing about the account: no sign-out.
  if (!read.readable) co_return;
  if (read.account) {
    Request r = request(QStringLiteral("update"));
    r.update = Update{};
    r.update->account = read.account;
    if (lastStart_) lastStart_->account = *read.account;  // what a restart gets again
    send(std::move(r));
  } else {
    send(request(QStringLiteral("stop")));
  }
}

void HelperTunnel::kindsChanged() {
  if (!sentKinds_) return;
  auto table = NetKind::table(shared::AutoMemory::networks(defaults()));
  if (table == *sentKinds_ || closed_) return;
  // Until the push leaves, apply() does not merge kinds from batches, which still reflect the list
  // the daemon had before this change.
  kindsPending_ = true;
  pushKinds(++kindsGeneration_, std::move(table));
}

QCoro::Task<> HelperTunnel::pushKinds(quint64 generation, QList<NetKind> kinds) {
  QPointer self(this);
  co_await env_.sleep(kDebounce);
  if (!self || kindsGeneration_ != generation) co_return;
  // Cleared after the generation check, so an outdated push does not clear the mark of the one
  // that replaced it.
  kindsPending_ = false;
  if (!wanted(status_) || !sentKinds_) co_return;
  // Kept so that a failed exchange can put it back; kindsChanged() then sees a difference again
  // and has a reason to send.
  const auto previous = sentKinds_;
  sentKinds_ = kinds;
  // A daemon restart gets the start again: with the kinds it had, it would bring back
  // what this list dropped.
  if (lastStart_ && lastStart_->kinds) lastStart_->kinds = kinds;
  Request r = request(QStringLiteral("update"));
  r.update = Update{};
  // Present even when empty: an empty list tells the daemon to forget every network.
  r.update->kinds = std::move(kinds);
  r.ack = ack();
  const quint64 n = number();
  kindsFloor_ = n;
  const Reply reply = co_await env_.send(std::move(r), kSendTimeout);
  if (!self) co_return;
  if (!reply) {
    // The daemon may still hold its older list. Unless a later start or push took
    // over, its batch kinds count for nothing until the list is handed over, and the
    // next defaults change sends it again.
    if (kindsFloor_ == n) {
      // No request number gets this high, so batch kinds are ignored until a start or another push
      // sets a real floor.
      kindsFloor_ = std::numeric_limits<quint64>::max();
      if (sentKinds_) sentKinds_ = previous;
    }
    co_return;
  }
  apply(*reply, n);
}

}  // namespace daemonclient
