/*
 * Answers a JSON request line with a reply built in layers: the state the test set, then the
 * members set for that op, then "v", the build and any batch still out. Requests arrive on the
 * listener's thread through serve() or straight from a test through answer(), so one mutex covers
 * the settings and the request log. A line that is not a JSON object gets no reply and is not
 * recorded.
 */
#include "app/daemonclient/tunnel_daemon.h"

namespace daemonclient::testing {

using nlohmann::json;

TunnelDaemon::TunnelDaemon() : listener_([this](Connection& c) { serve(c); }) {}

void TunnelDaemon::setState(json state) {
  std::lock_guard lock(mutex_);
  state_ = std::move(state);
}

void TunnelDaemon::setReplyFor(const std::string& op, json reply) {
  std::lock_guard lock(mutex_);
  if (reply.is_null()) {
    replies_.erase(op);
  } else {
    replies_[op] = std::move(reply);
  }
}

void TunnelDaemon::setBatch(std::optional<json> batch) {
  std::lock_guard lock(mutex_);
  batch_ = std::move(batch);
}

bool TunnelDaemon::batchOut() const {
  std::lock_guard lock(mutex_);
  return batch_.has_value();
}

std::vector<json> TunnelDaemon::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<json> TunnelDaemon::requests(const std::string& op) const {
  std::vector<json> out;
  // Goes through the other overload, which locks and returns a copy; taking the non-recursive
  // mutex here as well would deadlock.
  for (const json& r : requests()) {
    if (r.value("op", "") == op) out.push_back(r);
  }
  return out;
}

void TunnelDaemon::serve(Connection& connection) {
  if (const auto reply = answer(connection.readRequest())) connection.write(*reply);
}

std::optional<QByteArray> TunnelDaemon::answer(const QByteArray& line) {
  json request = json::parse(line.toStdString(), nullptr, false);
  if (request.is_discarded() || !request.is_object()) return std::nullopt;  // as the daemon
  json reply;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const std::string op = request.value("op", "");
    // Done before the reply is built, so the acknowledging request's own reply is already without
    // the batch: with "id" 7 out, a request with "ack" 7 gets none.
    if (batch_ && request.contains("ack") && request["ack"] == (*batch_)["id"]) batch_.reset();
    reply = state_;
    if (const auto found = replies_.find(op); found != replies_.end()) {
      reply.update(found->second);
    }
    // Set after the update, so neither the state nor an op's members can replace these two.
    reply["v"] = 1;
    reply["build"] = kBuild;
    if (batch_) reply["batch"] = *batch_;
  }
  return QByteArray::fromStdString(reply.dump() + "\n");
}

}  // namespace daemonclient::testing
