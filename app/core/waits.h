// An owner's pauses and background calls, ended all at once when the owner closes them.
#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <optional>

#include <QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrentRun>

namespace core {

// A suspended task cannot be cancelled, and one whose timer or reply never comes (the
// event loop has stopped) keeps its frame to the end of the process. An owner waits
// through this object instead: closing it resumes every pending wait at once, a pause
// as over and a call with the caller's "closed" value, and no later wait suspends.
// Destroying it closes it; as a child of its owner that happens after the owner's
// QPointers read null, so the resumed tasks find the owner gone and end.
//
// Lives on one thread, where its waits are made and resumed. The work of a call goes
// on in the background after a close; its result is dropped.
class Waits final : public QObject {
 public:
  explicit Waits(QObject* parent = nullptr);
  ~Waits() override;
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  // A pause of `length`; shorter once closed.
  QCoro::Task<> sleep(std::chrono::milliseconds length);

  // `work` on the global thread pool; `closed` when closed before it returns.
  template <typename T>
  QCoro::Task<T> run(std::function<T()> work, T closed) {
    if (closed_) return done(std::move(closed));
    return await(QtConcurrent::run(QThreadPool::globalInstance(), std::move(work)),
                 std::move(closed));
  }

  // The result of work already started; `closed` when closed before it is there.
  template <typename T>
  QCoro::Task<T> await(QFuture<T> future, T closed) {
    if (closed_) co_return closed;
    std::optional<T> result;
    auto* watcher = new QFutureWatcher<T>(this);
    const quint64 id = ++last_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, id, watcher, &result] {
      result = watcher->result();
      resume(id);
    });
    watcher->setFuture(std::move(future));
    co_await Suspend{this, id, watcher};
    if (!result) co_return closed;
    co_return std::move(*result);
  }

  // Resumes every pending wait now; later ones end at once.
  void close();
  [[nodiscard]] bool closed() const { return closed_; }
  // The waits now suspended.
  [[nodiscard]] std::size_t pending() const { return waiting_.size(); }

 private:
  struct Waiter {
    std::coroutine_handle<> handle;
    QObject* source = nullptr;  // the timer or watcher whose signal ends the wait
  };
  struct Suspend {
    Waits* waits;
    quint64 id;
    QObject* source;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      waits->waiting_.emplace(id, Waiter{handle, source});
    }
    void await_resume() const noexcept {}
  };

  void resume(quint64 id);
  template <typename T>
  static QCoro::Task<T> done(T value) {
    co_return value;
  }

  std::map<quint64, Waiter> waiting_;  // by id: a close resumes them in the order made
  quint64 last_ = 0;
  bool closed_ = false;
};

}  // namespace core
