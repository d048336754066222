#include "core/waits.h"

#include <QTimer>

namespace core {

Waits::Waits(QObject* parent) : QObject(parent) {}

Waits::~Waits() { close(); }

QCoro::Task<> Waits::sleep(std::chrono::milliseconds length) {
  if (closed_) co_return;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  const quint64 id = ++last_;
  connect(timer, &QTimer::timeout, this, [this, id] { resume(id); });
  timer->start(length);
  co_await Suspend{this, id, timer};
}

void Waits::resume(quint64 id) {
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  const Waiter waiter = found->second;
  waiting_.erase(found);
  // Its signal is being delivered: it goes once that is done.
  waiter.source->deleteLater();
  waiter.handle.resume();
}

void Waits::close() {
  closed_ = true;
  // Taken first: a resumed task may wait again, which now ends at once.
  std::map<quint64, Waiter> pending;
  pending.swap(waiting_);
  for (auto& [id, waiter] : pending) delete waiter.source;
  for (auto& [id, waiter] : pending) waiter.handle.resume();
}

}  // namespace core
