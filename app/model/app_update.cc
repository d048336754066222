// The update check, the update state and the update and what's-new sheets.
#include "core/keys.h"
#include "model/app_model.h"

namespace model {
namespace {

// This build is distributed outside any store.
const QString kUpdateChannel = QStringLiteral("macos-unsigned");

// The spacing of ordinary checks, and of retries once a newer update is announced.
constexpr qint64 kCheckSpacingMs = 21'600'000;
constexpr qint64 kAnnouncedRetryMs = 60'000;
constexpr qint64 kSnoozeSecs = 259'200;

}  // namespace

UpdateState AppModel::updateState() const {
  return Updates::state(appUpdate_, env_.build, updateNow_, env_.osVersion());
}

QCoro::Task<> AppModel::loadAppUpdate() {
  namespace keys = core::keys;
  if (acceptedPrivacy_ != kCurrentPrivacyVersion) co_return;
  if (ledger_.updateFetching) co_return;
  const QDateTime now = env_.now();
  const qint64 seen = d_.value(keys::appUpdateSeen);
  const qint64 fetched = d_.value(keys::appUpdateFetchedV);
  const std::optional<QDateTime> at = d_.get(keys::appUpdateAt);
  // A newer update announced since the last check is asked for within a minute.
  const bool announced = fetched < seen;
  const bool due = announced ? ledger_.updateTriedAt.msecsTo(now) >= kAnnouncedRetryMs
                             : !at || at->msecsTo(now) >= kCheckSpacingMs;
  if (!due) co_return;

  ledger_.updateFetching = true;
  ledger_.updateTriedAt = now;
  const QPointer<AppModel> self(this);
  auto answer = co_await api_->appUpdate(kUpdateChannel, env_.build,
                                         announced ? std::optional(seen) : std::nullopt);
  if (!self) co_return;
  if (answer) {
    // The start's values: an announcement that came meanwhile is asked for next time.
    d_.set(keys::appUpdateAt, now);
    d_.set(keys::appUpdateFetchedV, seen);
    applyUpdate(std::move(*answer));
  }
  ledger_.updateFetching = false;
}

void AppModel::applyUpdate(core::AppUpdate update) {
  setAppUpdate(std::move(update));
  d_.setCodable(core::keys::appUpdate, appUpdate_);
  presentUpdate(env_.now());
}

void AppModel::presentUpdate(const QDateTime& now) {
  setUpdateNow(now);
  const UpdateState state = updateState();
  if (state == UpdateState::required || state == UpdateState::osTooOld) {
    if (sheet_) setSheet(std::nullopt);
    return;
  }
  if (!appUpdate_ || !appUpdate_->latest || appUpdate_->build != env_.build) return;
  const core::AppRelease release = *appUpdate_->latest;

  // What is new: owed for this build, dropped once a newer release is out; an older
  // release says nothing about this build and keeps it owed.
  if (whatsNewPending_) {
    if (release.build > env_.build) {
      setWhatsNew(false);
    } else if (release.build == env_.build) {
      if (release.notes.resolved(env_.lang()).isEmpty()) {
        setWhatsNew(false);
      } else if (!sheet_ && user_) {
        setSheet(SheetKind::whatsNew);
        setWhatsNew(false);
        return;
      }
    }
  }

  if (sheet_ || updateState() != UpdateState::available || ledger_.updateSheetShown) return;
  const auto snoozedBuild = d_.get(core::keys::updateSnoozedBuild);
  const auto snoozedUntil = d_.get(core::keys::updateSnoozedUntil);
  if (snoozedBuild == release.build && snoozedUntil && now < *snoozedUntil) return;
  ledger_.updateSheetShown = true;
  setSheet(SheetKind::update);
}

void AppModel::snoozeUpdate() {
  if (sheet_) setSheet(std::nullopt);
  if (!appUpdate_ || !appUpdate_->latest || appUpdate_->critical) return;
  d_.set(core::keys::updateSnoozedBuild, appUpdate_->latest->build);
  d_.set(core::keys::updateSnoozedUntil, env_.now().addSecs(kSnoozeSecs));
}

void AppModel::setWhatsNew(bool pending) {
  setWhatsNewPending(pending);
  d_.set(core::keys::whatsNewPending, pending);
}

}  // namespace model
