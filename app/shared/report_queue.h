// The report queue: connection reports kept in the shared defaults until the model posts them.
#pragma once

#include <QDateTime>
#include <QList>

#include "core/defaults.h"
#include "shared/connection_report.h"

namespace shared {

// One list under keys::reportQueue, in arrival order. Reports older than 7 days go, and
// of the rest only the newest 200 stay; batches to post are the oldest 50. Every
// function reads and writes the list in one go; callers use the UI thread.
class ReportQueue {
 public:
  ReportQueue() = delete;

  static constexpr qint64 kMaxAgeSeconds = 604'800;
  static constexpr qsizetype kMaxReports = 200;
  static constexpr qsizetype kBatch = 50;

  // Keeps the reports younger than 7 days (a future date is young), then the last
  // 200 of them. Touches no storage.
  static QList<ConnectionReport> pruned(const QList<ConnectionReport>& reports,
                                        const QDateTime& now);
  // Adds the reports behind the stored ones and stores the pruned list; an empty
  // input leaves the store untouched.
  static void append(const QList<ConnectionReport>& reports, const QDateTime& now,
                     core::Defaults& defaults);
  // The oldest 50 of the pruned queue; the store is not rewritten.
  static QList<ConnectionReport> next(const QDateTime& now, const core::Defaults& defaults);
  // Removes, for each report of a posted batch, the first equal stored one, and
  // stores the pruned rest, also when nothing matched.
  static void drop(const QList<ConnectionReport>& batch, const QDateTime& now,
                   core::Defaults& defaults);
};

}  // namespace shared
