// The daemon's answer to every verified request but "vault": the session, then the block note.
#pragma once

#include "cmd/note.h"
#include "macsock/server.h"
#include "tunnel/session.h"

namespace cmd {

class DaemonHandler : public macsock::Handler {
 public:
  DaemonHandler(tunnel::Session& session, BlockNote& note) : session_(session), note_(note) {}

  ipc::State Handle(const macsock::Caller& caller, const ipc::Request& request) override {
    ipc::State reply = session_.Handle(caller.User(), caller.pid, request);
    // The note follows the owner's own state, whoever this reply went to.
    note_.Follow(session_.Note());
    return reply;
  }

 private:
  tunnel::Session& session_;
  BlockNote& note_;
};

}  // namespace cmd
