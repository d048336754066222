/*
 * Builds the home screen's notices from the home model: each builder returns none when the model
 * has nothing for it, or a problem with its texts and actions. slot() picks one by a fixed
 * priority, and serverNotice() also serves callers that want that notice alone. The actions hold a
 * plain pointer to the model, so the model must outlive any notice that can still be run. Most
 * actions change the model rather than the notice, which changes when it is next built.
 */
#include "ui/status/home_notices.h"

#include "core/l10n.h"

namespace ui {
namespace {

using design::BannerKind;
using model::ServerNotice;

// How long "not now" keeps the normal-server offer away.
constexpr qint64 kNotNowSeconds = 604'800;

// The city a server-type notice names: the listed row's, else the running connection's,
// else none at all.
QString noticeCity(const model::HomeModel& model, const core::RowKey& row) {
  // The row comes first because the running connection may be to another city. With neither, the
  // result is empty and the title is formed with an empty city.
  if (std::optional<QString> city = listedCity(model, row)) return *city;
  if (const std::optional<core::ConnectResult>& result = model.result()) {
    return displayText(result->city);
  }
  return {};
}

HomeProblem notice(QString icon, QString title, std::optional<QString> body) {
  HomeProblem problem;
  problem.kind = BannerKind::neutral;
  problem.icon = std::move(icon);
  problem.title = std::move(title);
  problem.body = std::move(body);
  return problem;
}

// This card has no close action: both buttons acknowledge it, the first passing true and the
// second false.
std::optional<HomeProblem> shieldCard(model::HomeModel& model) {
  std::optional<QString> text = model.shieldCardText();
  if (!text) return std::nullopt;
  HomeProblem card =
      notice(QStringLiteral("checkmark.shield"), core::L(QStringLiteral("shield.title")), text);
  // The acknowledgement talks to the service; the tap only starts it.
  card.primary = HomeAction{core::L(QStringLiteral("shield.card.open")),
                            [m = &model] { m->later([m] { return m->ackShieldDefaults(true); }); }};
  card.secondary = HomeAction{core::L(QStringLiteral("common.ok")), [m = &model] {
                                m->later([m] { return m->ackShieldDefaults(false); });
                              }};
  return card;
}

std::optional<HomeProblem> broadcastCard(model::HomeModel& model) {
  std::optional<core::Broadcast> broadcast = model.banner();
  if (!broadcast) return std::nullopt;
  HomeProblem card = notice(QStringLiteral("megaphone"), displayText(broadcast->title),
                            displayText(broadcast->body));
  // The id is captured by value, so the tap dismisses the broadcast that was drawn even if the
  // model holds another by then.
  card.close = HomeAction{core::L(QStringLiteral("common.close")),
                          [m = &model, id = broadcast->id] { m->dismissBroadcast(id); }, true};
  return card;
}

std::optional<HomeProblem> normalServerCard(model::HomeModel& model) {
  if (!model.normalTry()) return std::nullopt;
  HomeProblem card =
      notice(QStringLiteral("globe"), core::L(QStringLiteral("stealth.tryNormal.title")),
             core::L(QStringLiteral("stealth.tryNormal.body")));
  card.primary = HomeAction{core::L(QStringLiteral("stealth.tryNormal.action")),
                            [m = &model] { m->tryNormalServer(); }, true};
  card.secondary = HomeAction{core::L(QStringLiteral("privacy.notNow")),
                              [m = &model] {
                                // The snooze is given 604,800 seconds, which is 7 days of 86,400.
                                // Clearing the offer as well is what removes this card, since it
                                // is built only while normalTry() holds something.
                                m->snoozeTry(kNotNowSeconds);
                                m->setNormalTry(std::nullopt);
                              },
                              true};
  return card;
}

}  // namespace

// Returns the first that is present: the state's problem, the server-type notice, the shield card,
// the broadcast, then the normal-server offer. With a server notice and a broadcast both set, the
// server notice shows; once it is closed, the next build gives the broadcast, provided there is no
// problem and no shield text. Reordering these lines changes which notice hides which.
std::optional<HomeProblem> HomeNotices::slot(const HomeState& state, model::HomeModel& model) {
  if (state.problem) return state.problem;
  if (auto n = serverNotice(model)) return n;
  if (auto n = shieldCard(model)) return n;
  if (auto n = broadcastCard(model)) return n;
  return normalServerCard(model);
}

std::optional<HomeProblem> HomeNotices::serverNotice(model::HomeModel& model) {
  const std::optional<ServerNotice>& serverNotice = model.serverNotice();
  if (!serverNotice) return std::nullopt;
  // Shared by the two kinds that name a city under the same title and differ only in their body.
  const auto titleFor = [&](const core::RowKey& row) {
    return core::L(QStringLiteral("serverType.toStealth.title"),
                   {{QStringLiteral("city"), noticeCity(model, row)}});
  };
  HomeProblem problem;
  switch (serverNotice->kind()) {
    case ServerNotice::Kind::migrated:
      problem = notice(QStringLiteral("globe"), core::L(QStringLiteral("serverType.migrated")),
                       core::L(QStringLiteral("serverType.migrated.body")));
      // Opens the server-type choice in one step; the request is raised only when it
      // is not up already, so observers hear no change that is none.
      problem.primary = HomeAction{core::L(QStringLiteral("serverType.title")), [m = &model] {
                                     // Clears the notice before moving to settings, so it is not
                                     // still set when the user comes back.
                                     m->setServerNotice(std::nullopt);
                                     m->setPath({model::Route::settings});
                                     if (!m->openServerType()) m->setOpenServerType(true);
                                   }};
      break;
    case ServerNotice::Kind::toNormal:
      problem = notice(QStringLiteral("globe"),
                       core::L(QStringLiteral("serverType.toNormal.title"),
                               {{QStringLiteral("city"), noticeCity(model, serverNotice->row())}}),
                       core::L(QStringLiteral("serverType.toNormal.body")));
      problem.primary = HomeAction{core::L(QStringLiteral("serverType.keepStealth")),
                                   [m = &model] { m->keepStealth(); }, true};
      break;
    // This kind and the next offer no primary action; they can only be closed.
    case ServerNotice::Kind::toStealth:
      problem = notice(QStringLiteral("globe"), titleFor(serverNotice->row()),
                       core::L(QStringLiteral("serverType.toStealth")));
      break;
    case ServerNotice::Kind::busyStealth:
      problem = notice(QStringLiteral("globe"), titleFor(serverNotice->row()),
                       core::L(QStringLiteral("serverType.busyStealth")));
      break;
  }
  // Added after the switch so that every kind can be closed. Closing clears the notice in the
  // model, so the next build does not bring it back.
  problem.close = HomeAction{core::L(QStringLiteral("common.close")),
                             [m = &model] { m->setServerNotice(std::nullopt); }, true};
  return problem;
}

}  // namespace ui
