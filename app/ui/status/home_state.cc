/*
 * Derives the words and the banner of the home screen from one reading of the model. The
 * constructor first settles which connection state to show and whether the plan blocks it, then
 * picks headline, sub-line and ring label from those two, and last chooses one problem. The
 * helpers only read the model and return keys or finished texts. Nothing is refreshed later, so a
 * changed model needs a new HomeState.
 */
#include "ui/status/home_state.h"

#include "core/isolate.h"
#include "core/l10n.h"

namespace ui {
namespace {

using Kind = model::Conn::Kind;

// Keeps a left-to-right fragment (a protocol name) in its reading order inside
// right-to-left text.

// The plan, not the connection, is what stops the user.
bool planBlocked(const model::HomeModel& model) {
  // After an error its code alone decides: another code is not a plan block even when the
  // entitlement no longer serves. Otherwise a plan that exists but does not serve blocks, while
  // the status "none" does not.
  const model::Conn& conn = model.conn();
  if (conn.is(Kind::error)) return conn.code() == u"PLAN_EXPIRED";
  const std::optional<core::Entitlement>& e = model.entitlement();
  return e && !e->serving && e->status != u"none";
}

// An error shares the disconnected headline; the sub-line and the banner tell the two apart.
QString headlineKey(Kind kind) {
  switch (kind) {
    case Kind::connecting:
      return QStringLiteral("home.status.connecting");
    case Kind::connected:
      return QStringLiteral("home.status.connected");
    case Kind::reasserting:
      return QStringLiteral("home.status.reasserting");
    case Kind::disconnecting:
      return QStringLiteral("home.status.disconnecting");
    case Kind::disconnected:
    case Kind::error:
      break;
  }
  return QStringLiteral("home.status.disconnected");
}

// The running connection's city, with the protocol once the tunnel is up.
std::optional<QString> locationLine(const model::HomeModel& model) {
  const std::optional<core::ConnectResult>& result = model.result();
  if (!result) return std::nullopt;
  const QString city = displayText(result->city);
  const std::optional<QString>& protocol = model.upProtocol();
  // No protocol is known until the tunnel is up, so the city stands alone until then.
  if (!protocol) return city;
  // The protocol's name completes a key of the "protocol." family.
  const QString protocolKey = QStringLiteral("protocol.") + *protocol;
  return core::L(QStringLiteral("home.sub.location"),
                 {{QStringLiteral("city"), city},
                  {QStringLiteral("protocol"), core::ltr(core::L(protocolKey))}});
}

// While connecting: what the attempt is heading for.
std::optional<QString> connectingSub(const model::HomeModel& model) {
  // Goes from the most to the least certain: a stealth attempt, the result already received, the
  // location the user selected, then the fastest one of the effective kind. With none of these
  // there is no sub-line.
  if (model.tryingStealth()) return core::L(QStringLiteral("serverType.tryingStealth"));
  if (std::optional<QString> line = locationLine(model)) return line;
  if (const auto chosen = model.location(model.selection())) return displayText(chosen->city);
  if (const auto fastest = model.fastestLocation(model.effectiveKind())) {
    return displayText(fastest->city);
  }
  return std::nullopt;
}

// The paused flag changes the text only for the disconnected and error states. Disconnecting has
// no sub-line.
std::optional<QString> subFor(Kind kind, bool paused, const model::HomeModel& model) {
  switch (kind) {
    case Kind::disconnected:
      return core::L(paused ? QStringLiteral("home.sub.paused.plan")
                            : QStringLiteral("home.sub.disconnected"));
    case Kind::error:
      return core::L(paused ? QStringLiteral("home.sub.paused.plan")
                            : QStringLiteral("home.sub.retry"));
    case Kind::connecting:
      return connectingSub(model);
    case Kind::connected: {
      const std::optional<core::ConnectResult>& result = model.result();
      // The notice needs both the old name and the result that supplies the new city; if either is
      // missing, the normal location line is used.
      if (model.busyMovedFrom() && result) {
        return core::L(QStringLiteral("serverType.busyMoved"),
                       {{QStringLiteral("old"), *model.busyMovedFrom()},
                        {QStringLiteral("city"), displayText(result->city)}});
      }
      return locationLine(model);
    }
    case Kind::reasserting:
      return core::L(model.trying() ? QStringLiteral("stealth.tryNormal.trying")
                                    : QStringLiteral("home.sub.reasserting"));
    case Kind::disconnecting:
      break;
  }
  return std::nullopt;
}

// The label names what a tap does, so an attempt in progress offers cancel and a running
// connection offers disconnect.
QString ringLabelKey(Kind kind, bool paused) {
  switch (kind) {
    case Kind::connecting:
      return QStringLiteral("home.ring.a11y.cancel");
    case Kind::connected:
    case Kind::reasserting:
      return QStringLiteral("home.ring.a11y.disconnect");
    case Kind::disconnected:
    case Kind::disconnecting:
    case Kind::error:
      break;
  }
  return paused ? QStringLiteral("home.ring.a11y.paused")
                : QStringLiteral("home.ring.a11y.connect");
}

}  // namespace

HomeState::HomeState(model::HomeModel& model)
    : conn(model.trying() ? model::Conn::reasserting() : model.conn()) {
  const model::Conn& modelConn = model.conn();
  // Idle and running are judged on the model's own connection, not on conn, which a normal-server
  // try replaces with reasserting.
  const bool idle = modelConn.is(Kind::disconnected) || modelConn.is(Kind::error);
  paused = idle && planBlocked(model);
  headline = core::L(headlineKey(conn.kind()));
  sub = subFor(conn.kind(), paused, model);
  ringLabel = core::L(ringLabelKey(conn.kind(), paused));
  ringValue = headline;
  const bool running = modelConn.is(Kind::connected) || modelConn.is(Kind::reasserting);
  // The order is the priority. An error hides the offline banner, and offline hides the plan
  // banner. A running connection skips the offline check, so connected with no network still goes
  // on to the plan check.
  if (modelConn.is(Kind::error)) {
    problem = errorProblem(modelConn.code(), model);
  } else if (!model.online() && !running) {
    problem = offlineProblem();
  } else {
    problem = planProblem(model);
  }
}

QString HomeState::announcement() const {
  if (!problem) return headline;
  return headline + QStringLiteral(", ") + problem->title;
}

QString HomeState::heading() const {
  if (!sub) return headline;
  return headline + QStringLiteral(", ") + *sub;
}

}  // namespace ui
