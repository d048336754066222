/*
 * Ties a session's phases to one Connection, which borrows the core and settings from the Board
 * and shares its two mailboxes. First starts a new run, and Monitor and Retry carry on with it.
 * The callback handed over with the routes feeds the re-run box, which cuts the monitor's sleep
 * short and leads to a rebuild.
 */
#include "tunnel/road.h"

#include <utility>
#include <vector>

#include "proto/direct_routes.h"
#include "proto/report.h"

namespace tunnel {

Connection::Connection(Board& board)
    : board_(board),
      core_(board.core()),
      settings_(board.settings()),
      rerun_(board.rerun()),
      tries_(board.tries()) {}

void Connection::Log(const std::string& event, const base::Error* error) const {
  if (settings_.log) settings_.log(event, error);
}

void Connection::report(const proto::ConnectResult& record, const std::string& protocol,
                        const std::string& transport, bool success, base::Time at,
                        const std::string& country, const std::string& network) {
  proto::Report r;
  r.machine_id = record.machine_id;
  r.kind = record.kind;
  r.protocol = protocol;
  r.transport = transport;
  r.outcome = success ? proto::kSuccess : proto::kFailure;
  r.at = at.UTC();
  r.country_code = country;
  r.network = network;
  // Read when the row is made, so the mark must be set before the attempt whose rows it covers.
  r.automatic = auto_rows_;
  board_.add([&](ipc::Batch& b) { b.reports.push_back(std::move(r)); });
}

void Connection::routes(const ipc::Start& start, const base::Addr& server) {
  // The server stays reachable outside the tunnel.
  std::vector<base::Prefix> prefixes{base::Prefix{server, server.BitLen()}};
  // With the kill switch on, only the server's own prefix is installed.
  if (start.routes && start.country == "IR" && start.prefs.direct_sites &&
      !start.prefs.kill_switch) {
    for (auto& p : proto::Prefixes(*start.routes)) prefixes.push_back(std::move(p));
  }
  // Holds its own reference to the box, so it may outlive this Connection; repeated calls before
  // the monitor takes the value collapse into one re-run.
  core_.Routes(std::move(prefixes), [rerun = rerun_] { rerun->TryPut(true); });
}

std::string SessionRoad::First(Board& board, const base::Context& ctx) {
  // Replaces any earlier run, so `changed_` and `auto_rows_` start out false again.
  run_.emplace(board);
  return run_->first(ctx);
}

std::string SessionRoad::Monitor(Board& board, const base::Context& ctx) {
  // Keeps the run that First made, and with it `changed_`.
  if (!run_) run_.emplace(board);
  return run_->monitor(ctx);
}

std::pair<bool, std::string> SessionRoad::Retry(Board& board, const base::Context& ctx) {
  if (!run_) run_.emplace(board);
  return run_->retry(ctx);
}

}  // namespace tunnel
