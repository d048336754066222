#include "shared/report_queue.h"

#include "core/keys.h"

namespace shared {
namespace {

// A missing or unreadable value is an empty queue.
QList<ConnectionReport> storedQueue(const core::Defaults& defaults) {
  return defaults.codable<QList<ConnectionReport>>(core::keys::reportQueue)
      .value_or(QList<ConnectionReport>{});
}

}  // namespace

QList<ConnectionReport> ReportQueue::pruned(const QList<ConnectionReport>& reports,
                                            const QDateTime& now) {
  QList<ConnectionReport> fresh;
  fresh.reserve(reports.size());
  for (const ConnectionReport& report : reports) {
    // Milliseconds, so that a report a moment short of 7 days still counts as young.
    if (report.at.msecsTo(now) < kMaxAgeSeconds * 1000) fresh.push_back(report);
  }
  if (fresh.size() > kMaxReports) fresh.remove(0, fresh.size() - kMaxReports);
  return fresh;
}

void ReportQueue::append(const QList<ConnectionReport>& reports, const QDateTime& now,
                         core::Defaults& defaults) {
  if (reports.isEmpty()) return;
  QList<ConnectionReport> queue = storedQueue(defaults);
  queue.append(reports);
  defaults.setCodable(core::keys::reportQueue, pruned(queue, now));
}

QList<ConnectionReport> ReportQueue::next(const QDateTime& now, const core::Defaults& defaults) {
  return pruned(storedQueue(defaults), now).mid(0, kBatch);
}

void ReportQueue::drop(const QList<ConnectionReport>& batch, const QDateTime& now,
                       core::Defaults& defaults) {
  QList<ConnectionReport> queue = pruned(storedQueue(defaults), now);
  for (const ConnectionReport& posted : batch) {
    const qsizetype at = queue.indexOf(posted);
    if (at >= 0) queue.removeAt(at);
  }
  defaults.setCodable(core::keys::reportQueue, queue);
}

}  // namespace shared
