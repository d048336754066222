// The service's notices: the hourly fetch, the one the home screen shows, and those the
// user closed for good.
#include <QPointer>

#include "core/keys.h"
#include "model/app_model.h"

namespace model {
namespace {

constexpr qint64 kRefetchMs = 3'600'000;

}  // namespace

QCoro::Task<> AppModel::loadBroadcasts() {
  if (ledger_.broadcastsAt.msecsTo(env_.now()) < kRefetchMs) co_return;
  const QPointer<AppModel> self(this);
  auto answer = co_await api_->broadcasts();
  // A failure leaves the time of the last success, so the next call asks again.
  if (!self || !answer) co_return;
  setBroadcasts(std::move(*answer));
  ledger_.broadcastsAt = env_.now();
}

std::optional<core::Broadcast> AppModel::banner() const {
  const QList<core::Broadcast> shown =
      core::Broadcast::visible(broadcasts_, clientCountry_, dismissedBroadcasts_, env_.now());
  if (shown.isEmpty()) return std::nullopt;
  return shown.first();
}

void AppModel::dismissBroadcast(const QString& id) {
  QSet<QString> dismissed = dismissedBroadcasts_;
  dismissed.insert(id);
  setDismissedBroadcasts(std::move(dismissed));
}

}  // namespace model
