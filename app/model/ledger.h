// The application model's bookkeeping: fields that tell nobody of their changes.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "core/location.h"
#include "model/tap.h"

namespace model {

struct Ledger {
  bool updateSheetShown = false;
  bool updateFetching = false;
  QDateTime updateTriedAt;  // the distant past until the first check
  int attempt = 0;          // the current connect attempt
  int tunnelCameUp = -1;
  int outsideAttempt = -1;
  int offlineAttempt = -1;
  QString attemptKind = QStringLiteral("normal");
  Tap tap;
  bool sampled = false;
  // The statistics loop that may run: a loop whose number is no longer this one ends.
  int statsRun = 0;
  QMap<core::RowKey, QDateTime> latencyAt;
  QDateTime locationsAt;
  QDateTime broadcastsAt;
  bool directRoutesFetching = false;
  // The routing preferences changed while connecting: re-applied once connected.
  bool routesStale = false;
  QDateTime reportsAt;
  bool sendingReports = false;
  QList<QDateTime> normalFailures;
  std::optional<QDateTime> fixTapAt;
  std::optional<QString> pendingAction;
  bool started = false;
};

}  // namespace model
