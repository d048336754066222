// The kill-switch block: raised by holds, lifted when a tunnel comes up, by "open",
// by the owner, and by the lease once the owner's application is gone.
#include "tunnel/session.h"

namespace tunnel {

bool Session::owns(const std::string& uid) {
  std::lock_guard lock(mu_);
  return owner_.empty() || owner_ == uid;
}

void Session::hold() {
  std::lock_guard block(block_);
  bool wanted = false;
  {
    std::lock_guard lock(mu_);
    wanted = start_ && start_->prefs.kill_switch && !connected_at_.IsZero();
    held_ = true;
  }
  if (!wanted) return;  // a block already in force stays
  auto r = core_.Block(true);
  if (!r) Log("block", &r.error());
  std::lock_guard lock(mu_);
  blocked_ = r.has_value();
  if (blocked_ && !guarded_) {
    guarded_ = true;
    guard_cv_.notify_all();
  }
}

void Session::Blocked(const std::string& uid, std::uint32_t pid) {
  std::lock_guard block(block_);
  auto r = core_.Block(true);
  if (!r) {
    Log("block", &r.error());
    return;
  }
  std::lock_guard lock(mu_);
  blocked_ = true;
  owner_ = uid;
  pid_ = pid;
  seen_ = settings_.now();
  if (!guarded_) {
    guarded_ = true;
    guard_cv_.notify_all();
  }
}

void Session::unblock() {
  std::lock_guard block(block_);
  lift();
}

void Session::lift() {
  (void)core_.Block(false);
  std::lock_guard lock(mu_);
  blocked_ = false;
  if (!running_) owner_.clear();
}

void Session::up() {
  std::lock_guard block(block_);
  bool lift_now = false;
  {
    std::lock_guard lock(mu_);
    status_ = ipc::Status::kConnected;
    connected_at_ = stable_since_ = settings_.now();
    // A block from the switch-over or from a restart ends here; one from a hold stays.
    lift_now = blocked_ && !held_;
  }
  if (lift_now) lift();
}

void Session::open() {
  std::lock_guard ops(ops_);
  unblock();
}

// One guard thread for the session's life: it sleeps until a block is raised, then
// checks the lease every tick until the block is gone.
void Session::GuardLoop(std::stop_token stop) {
  const base::Context ctx(stop);
  for (;;) {
    {
      std::unique_lock lock(mu_);
      guard_cv_.wait(lock, stop, [&] { return guarded_; });
      if (stop.stop_requested()) return;
    }
    for (;;) {
      // The session's own sleep: a test's clock drives the lease as it drives the rest.
      settings_.sleep(ctx, settings_.tick);
      if (stop.stop_requested()) return;
      std::lock_guard ops(ops_);
      bool blocked = false;
      bool expired = false;
      std::uint32_t pid = 0;
      std::string owner;
      {
        std::lock_guard lock(mu_);
        expired = !running_ && settings_.now().Sub(seen_) > settings_.lease;
        pid = pid_;
        owner = owner_;
        blocked = blocked_;
        guarded_ = blocked_;
      }
      if (blocked && expired && !core_.Alive(pid, owner)) unblock();
      if (!blocked) break;
    }
  }
}

}  // namespace tunnel
