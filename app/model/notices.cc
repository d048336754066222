// The texts the model leaves in the shared defaults for the tunnel side's own notices.
#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "model/stop_notices.h"

namespace model {

void AppModel::publishNotices() {
  for (const QString& code : stopReasons())
    d_.set(core::keys::tunnelNoticeBody(code), publishedStopText(code));
  d_.set(core::keys::tunnelNoticeBody(QStringLiteral("STEALTH_SWITCH")),
         core::L(QStringLiteral("error.STEALTH_ALLOWANCE_USED.title")));
  d_.set(core::keys::tunnelNoticeBody(QStringLiteral("onDemand")),
         core::L(QStringLiteral("notification.stopped.onDemand")));
  // The tunnel side fills in the city: no direction mark, the placeholder kept.
  d_.set(core::keys::tunnelNoticeMoveTitle,
         core::L->raw(QStringLiteral("serverType.toNormal.title")));
  d_.set(core::keys::tunnelNoticeMoveBody, core::L(QStringLiteral("serverType.toNormal.body")));
}

void AppModel::silenceExtension() {
  for (const QString& code : stopReasons()) d_.remove(core::keys::tunnelNoticeBody(code));
}

}  // namespace model
