// The daemon's one tunnel session: requests, ownership, the kill-switch block, state replies
// and the batch. Its road does the connecting and sees it only as a Board.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/error.h"
#include "base/time.h"
#include "ipc/records.h"
#include "ipc/words.h"
#include "proto/connect.h"
#include "tunnel/board.h"
#include "tunnel/core.h"
#include "tunnel/mailbox.h"

namespace tunnel {

// Who the block note should name, from the owner's own state.
struct NoteState {
  bool wanted = false;
  std::string uid;
  std::uint32_t pid = 0;
  bool operator==(const NoteState&) const = default;
};

class Session final : public Board {
 public:
  Session(Core& core, std::string build, std::unique_ptr<Road> road, Settings settings = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The entry for every op but "vault": uid is the caller's user id in decimal.
  ipc::State Handle(const std::string& uid, std::uint32_t pid, const ipc::Request& request);
  // Daemon shutdown: no session may begin, the running one ends, the block is lifted.
  void Close();
  // Re-arms a block recorded before the daemon restarted.
  void Blocked(const std::string& uid, std::uint32_t pid);
  NoteState Note();

  [[nodiscard]] const std::string& RunID() const { return run_; }

  // The most connection answers a batch collects, and their total size; the newest
  // are kept so that a batch always fits in a reply.
  static constexpr std::size_t kMaxConfigs = 8;
  static constexpr std::size_t kMaxConfigBytes = 512 * 1024;

 private:
  struct Done;

  // Board: what the road reads and changes.
  Core& core() override { return core_; }
  [[nodiscard]] const Settings& settings() const override { return settings_; }
  Records records() override;
  Snapshot snapshot() override;
  void renew() override;
  void use(std::shared_ptr<const proto::ConnectResult> record) override;
  void set(ipc::Status status) override;
  void tell(ipc::Notice notice) override;
  void add(const std::function<void(ipc::Batch&)>& change) override;
  void amend(const std::function<void(ipc::Start&, ipc::Batch&)>& change) override;
  void synced(base::Time at) override;
  void setProtocol(const std::string& protocol) override;
  void fold(const Counters& last) override;
  std::shared_ptr<Mailbox<bool>> rerun() override;
  std::shared_ptr<Mailbox<std::string>> tries() override;
  bool claimTry() override;
  bool isAutoTry() override;

  ipc::State ErrorReply(const std::string& error) const;
  base::Result<void> begin(const std::string& uid, std::uint32_t pid, const ipc::Start& start);
  void end();
  bool update(const std::string& uid, const ipc::Update& u);
  ipc::State state();
  void Wipe();   // drops the previous user's data; mu held
  void Bound();  // keeps the batch within its bounds; mu held
  void Task(std::stop_token stop);
  void stopped(const std::string& code);

  // The kill-switch block: raised by holds, lifted when a tunnel comes up, by "open", by
  // the owner, and by the lease once the owner's application is gone.
  bool owns(const std::string& uid);
  void hold();
  void up();
  void unblock();
  void lift();
  void open();
  void GuardLoop(std::stop_token stop);
  void Log(const std::string& event, const base::Error* error) const;

  Core& core_;
  const std::string build_;
  const std::unique_ptr<Road> road_;
  const Settings settings_;
  const std::string run_;

  // Lock order: ops_ before block_ before mu_. mu_ is never held across a Core
  // call, a wait or a blocking queue operation.
  std::mutex ops_;
  std::mutex block_;
  mutable std::mutex mu_;

  // Guarded by mu_.
  bool closed_ = false;
  bool blocked_ = false;
  bool guarded_ = false;
  bool held_ = false;
  std::string owner_;
  std::string last_;
  std::uint32_t pid_ = 0;
  base::Time seen_;
  bool running_ = false;  // a session task runs
  std::shared_ptr<Done> done_;
  ipc::Status status_ = ipc::Status::kDisconnected;
  std::shared_ptr<const ipc::Start> start_;
  std::shared_ptr<const proto::ConnectResult> result_;
  std::string protocol_;
  base::Time connected_at_;
  std::int64_t base_up_ = 0;
  std::int64_t base_down_ = 0;
  std::uint64_t folds_ = 0;  // counts folds, so a reply never counts an engine twice
  // The engine's counters as a state reply last read them: replies within a second of it
  // reuse them instead of asking the engine each time. `engine` names the engine they came
  // from by the value of engine_ then, which changes whenever the counting engine may.
  struct Reading {
    Counters counters;
    base::Time at;
    std::uint64_t engine = 0;
  };
  std::optional<Reading> reading_;
  std::uint64_t engine_ = 0;
  base::Time last_sync_;
  ipc::Batch batch_;
  std::optional<ipc::Batch> sent_;
  std::shared_ptr<Mailbox<bool>> rerun_ = std::make_shared<Mailbox<bool>>();
  std::shared_ptr<Mailbox<std::string>> tries_ = std::make_shared<Mailbox<std::string>>();
  bool trying_ = false;
  bool auto_try_ = false;
  base::Time stable_since_;

  std::condition_variable_any guard_cv_;  // wakes the guard when guarded_ is raised
  std::jthread task_;                     // replaced only under ops_
  std::jthread guard_;                    // last: started after every field above
};

}  // namespace tunnel
