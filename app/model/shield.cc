// The shield side of the model: the account's blocking categories, their switches, the
// acknowledgement of new defaults, the home card's text and reports of wrong blocks.
#include <QPointer>

#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "shared/site_address.h"

namespace model {
namespace {

constexpr qint64 kFreshMs = 60'000;

// The service could not be reached at all (no answer, no wait asked for).
bool unreachable(const api::APIError& error) {
  return error.code == api::APICode::Network && !error.retryAfter;
}

}  // namespace

QCoro::Task<> AppModel::loadShield(bool force) {
  if (!force && shield_) {
    const auto at = d_.get(core::keys::shieldAt);
    if (at && at->msecsTo(env_.now()) < kFreshMs) co_return;
  }
  const QPointer<AppModel> self(this);
  auto answer = co_await api_->shield();
  if (!self) co_return;
  if (answer) {
    setShield(std::move(*answer));
    setShieldUnreachable(false);
  } else if (unreachable(answer.error())) {
    setShieldUnreachable(true);
  }
}

QCoro::Task<> AppModel::setShield(QString id, bool on) {
  if (!shield_) co_return;
  const auto rows = shield_->rows();
  const auto row = std::ranges::find(rows, id, &core::ShieldSettings::Category::id);
  if (row == rows.end() || row->lock) co_return;
  // While the service is out of reach only a running tunnel may get through to it.
  if (shieldUnreachable_ && !conn_.runs()) co_return;
  if (shieldPending_.contains(id)) co_return;
  QSet<QString> pending = shieldPending_;
  pending.insert(id);
  setShieldPending(std::move(pending));

  const QPointer<AppModel> self(this);
  auto answer = co_await api_->patchShield(id, on, std::nullopt);
  if (!self) co_return;
  if (answer) {
    setShield(std::move(*answer));
  } else {
    const QString& code = answer.error().code;
    if (code == u"SHIELD_SETTING_LOCKED") {
      co_await loadShield(true);
      if (!self) co_return;
    } else if (code == u"RATE_LIMITED") {
      setToast(rateLimited(answer.error()));
    } else if (code == api::APICode::Network) {
      setShieldUnreachable(true);
      setToast(core::L(QStringLiteral("shield.offline")));
    } else {
      setToast(genericError());
    }
  }
  pending = shieldPending_;
  pending.remove(id);
  setShieldPending(std::move(pending));
}

QCoro::Task<> AppModel::ackShieldDefaults(bool open) {
  if (!shield_) co_return;
  const QPointer<AppModel> self(this);
  auto answer = co_await api_->patchShield(std::nullopt, false, shield_->defaultsVersion);
  if (!self) co_return;
  if (!answer) {
    setToast(genericError());
    co_return;
  }
  setShield(std::move(*answer));
  if (open) {
    QList<Route> path = path_;
    path.push_back(Route::shield);
    setPath(std::move(path));
  }
}

std::optional<QString> AppModel::shieldCardText() const {
  if (acceptedPrivacy_ != kCurrentPrivacyVersion || !shield_) return std::nullopt;
  if (shield_->defaultsAck >= shield_->defaultsVersion) return std::nullopt;
  QStringList titles;
  for (const QString& id : shield_->cardCategories()) {
    const QString key = QStringLiteral("shield.%1.title").arg(id);
    titles.push_back(core::L->raw(key));
  }
  if (titles.isEmpty()) return core::L(QStringLiteral("shield.card.bodyNone"));
  return core::L(QStringLiteral("shield.card.body"),
                 {{QStringLiteral("categories"), core::L->joinedTitles(titles)}});
}

QCoro::Task<AppModel::BlockReport> AppModel::reportBlock(QString site, QString note) {
  const auto host = shared::SiteAddress::host(site);
  if (!host) co_return BlockReport{false, QStringLiteral("shield.report.siteInvalid")};
  const QPointer<AppModel> self(this);
  const auto sent = co_await api_->reportBlock(*host, core::reportNote(note));
  if (!self) co_return BlockReport{};
  if (sent) {
    setToast(core::L(QStringLiteral("shield.report.thanks")));
    co_return BlockReport{true, std::nullopt};
  }
  const api::APIError& error = sent.error();
  if (error.code == u"RATE_LIMITED") {
    setToast(rateLimited(error));
  } else if (unreachable(error)) {
    setToast(core::L(QStringLiteral("error.local.API_UNREACHABLE.title")));
  } else {
    setToast(genericError());
  }
  co_return BlockReport{};
}

}  // namespace model
