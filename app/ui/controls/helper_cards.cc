/*
 * Decides what the daemon's notice and install cards show, and runs the actions behind their
 * buttons. Free functions map the set-up's state to texts, and two view-models apply them to one
 * HelperSetup and signal the views. The notice caches its card and signals when the card differs,
 * whereas the install card computes its values on each read. Actions are coroutines that may
 * finish after their view-model is gone, so they check a guarded pointer before touching it again.
 */
#include "ui/controls/helper_cards.h"

#include <utility>

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace ui {

using daemonclient::HelperSetup;
using State = HelperSetup::State;
using Action = HelperCard::Action;

namespace {
// A guarded pointer: when the exposed set-up is destroyed it becomes null, and helperSetup() falls
// back to the shared one.
QPointer<HelperSetup> exposed;
}  // namespace

// Affects only view-models built afterwards, since each takes its set-up in its constructor.
void exposeHelperSetup(HelperSetup* setup) { exposed = setup; }

void registerHelperCards() {
  constexpr const char* kUri = "Tolvo.Cards";
  qmlRegisterType<HelperNoticeModel>(kUri, 1, 0, "HelperNoticeModel");
  qmlRegisterType<HelperInstallModel>(kUri, 1, 0, "HelperInstallModel");
}

HelperSetup& helperSetup() { return exposed ? *exposed : HelperSetup::shared(); }

// The connection kind and the block count only in Ready. For example, Ready with the block held
// gives the open card while disconnected, but no card once connected or reasserting.
std::optional<HelperCard> helperNotice(State state, bool blocked, model::Conn::Kind conn) {
  using Kind = model::Conn::Kind;
  switch (state) {
    case State::Ready:
      // The block only matters while the tunnel is not carrying traffic.
      if (!blocked || conn == Kind::connected || conn == Kind::reasserting) return std::nullopt;
      return HelperCard{u"win.blocked.title"_s, u"win.blocked.body"_s, u"win.blocked.open"_s,
                        Action::open};
    case State::NeedsInstall:
      return HelperCard{u"mac.helper.install.title"_s, u"mac.helper.install.body"_s,
                        u"mac.helper.install.action"_s, Action::install};
    case State::NotInApplications:
      return HelperCard{u"mac.install.title"_s, u"mac.install.body"_s, {}, Action::none};
    case State::OtherVPN:
      return HelperCard{u"mac.helper.other.title"_s, u"mac.helper.other.body"_s, {}, Action::none};
    case State::Failed:
      return HelperCard{u"mac.helper.install.title"_s, u"mac.helper.failed"_s,
                        u"mac.helper.install.action"_s, Action::install};
    // Title only: with no body and no action, act() does nothing on this card.
    case State::Busy:
      return HelperCard{u"mac.helper.busy"_s, {}, {}, Action::none};
    case State::Unknown:
    case State::Installing:
      return std::nullopt;
  }
  return std::nullopt;
}

QString helperInstallBody(State state) {
  switch (state) {
    case State::NotInApplications:
      return u"mac.install.body"_s;
    case State::Failed:
      return u"mac.helper.failed"_s;
    case State::OtherVPN:
      return u"mac.helper.other.body"_s;
    default:
      return u"mac.helper.install.body"_s;
  }
}

// Installing keeps the button, because loading() is true in that state and the button is what
// shows it.
bool helperInstallOffersButton(State state) {
  return state == State::NeedsInstall || state == State::Failed || state == State::Installing;
}

HelperNoticeModel::HelperNoticeModel(HelperSetup& setup, QObject* parent)
    : QObject(parent), setup_(&setup) {
  connect(&setup, &HelperSetup::stateChanged, this, &HelperNoticeModel::update);
  connect(&setup, &HelperSetup::blockedChanged, this, &HelperNoticeModel::update);
  update();
}

void HelperNoticeModel::setConn(model::Conn::Kind conn) {
  if (conn_ == conn) return;
  conn_ = conn;
  update();
}

// Runs on every input change, but signals only when the whole card differs, so moving between two
// states without a card is silent. Once the set-up is gone, the last card stays.
void HelperNoticeModel::update() {
  if (!setup_) return;
  auto card = helperNotice(setup_->state(), setup_->blocked(), conn_);
  if (card == card_) return;
  card_ = std::move(card);
  Q_EMIT changed();
}

void HelperNoticeModel::setWorking(bool working) {
  if (working_ == working) return;
  working_ = working;
  Q_EMIT workingChanged(working_);
}

// The coroutine runs up to its first suspension before returning here, so working_ is already set
// when act() returns and a second press is ignored. Dropping the returned task does not cancel it.
void HelperNoticeModel::act() {
  if (working_ || !card_) return;
  switch (card_->action) {
    case Action::install:
      install();
      break;
    case Action::open:
      open();
      break;
    case Action::none:
      break;
  }
}

QCoro::Task<> HelperNoticeModel::install() {
  if (!setup_) co_return;
  setWorking(true);
  // The view may be closed during the wait; this pointer then reads null and the flag is left
  // alone.
  QPointer self(this);
  QPointer setup = setup_;
  (void)co_await setup->install();
  if (self) self->setWorking(false);
}

QCoro::Task<> HelperNoticeModel::open() {
  if (!setup_) co_return;
  setWorking(true);
  QPointer self(this);
  QPointer setup = setup_;
  daemonclient::Request request;
  request.op = u"open"_s;
  const daemonclient::Reply reply = co_await setup->environment().send(request, kOpenTimeout);
  // A reply without the field counts as not blocked. The block is updated before the working flag
  // drops, so the button is not released ahead of the new state.
  if (reply && setup) setup->setBlocked(reply->blocked.value_or(false));
  if (self) self->setWorking(false);
}

HelperInstallModel::HelperInstallModel(HelperSetup& setup, QObject* parent)
    : QObject(parent), setup_(&setup) {
  // Forwards signal to signal: the getters read the set-up directly, so there is nothing to
  // recompute first.
  connect(&setup, &HelperSetup::stateChanged, this, &HelperInstallModel::changed);
}

QString HelperInstallModel::bodyKey() const {
  return helperInstallBody(setup_ ? setup_->state() : State::Unknown);
}

bool HelperInstallModel::offersButton() const {
  return setup_ && helperInstallOffersButton(setup_->state());
}

// Two sources: this card's own run, and an installation started elsewhere that shows only in the
// set-up's state.
bool HelperInstallModel::loading() const {
  return working_ || (setup_ && setup_->state() == State::Installing);
}

void HelperInstallModel::install() { installNow(); }

QCoro::Task<> HelperInstallModel::installNow() {
  if (!setup_) co_return;
  QPointer self(this);
  QPointer setup = setup_;
  working_ = true;
  Q_EMIT changed();
  (void)co_await setup->install();
  // Members may be touched only after this check, since the wait can outlast the object.
  if (!self) co_return;
  self->working_ = false;
  Q_EMIT self->changed();
}

}  // namespace ui
