// A stand-in for the daemon's tunnel ops ("state", "start", "stop", "update"): it answers
// every request with the state the test set, hands out a batch until a request
// acknowledges it, and records every request it read. Served over a test listener or
// answered in process.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <nlohmann/json.hpp>

#include "app/daemonclient/test_listener.h"

namespace daemonclient::testing {

class TunnelDaemon {
 public:
  TunnelDaemon();

  [[nodiscard]] QString path() const { return listener_.path(); }

  // The members of every reply from now on ("v" 1 and the build are added).
  void setState(nlohmann::json state);
  // Members that replace the state's in the replies to one op, until cleared with null.
  void setReplyFor(const std::string& op, nlohmann::json reply);
  // A batch handed out with every reply until a request's "ack" equals its "id".
  void setBatch(std::optional<nlohmann::json> batch);
  [[nodiscard]] bool batchOut() const;

  // Every request read so far, parsed; those of one op.
  [[nodiscard]] std::vector<nlohmann::json> requests() const;
  [[nodiscard]] std::vector<nlohmann::json> requests(const std::string& op) const;

  // The reply to one request line, or none for no reply.
  std::optional<QByteArray> answer(const QByteArray& line);

  static constexpr char kBuild[] = "test-build";

 private:
  void serve(Connection& connection);

  mutable std::mutex mutex_;  // guards everything below
  nlohmann::json state_ = {{"status", "disconnected"}};
  std::map<std::string, nlohmann::json> replies_;
  std::optional<nlohmann::json> batch_;
  std::vector<nlohmann::json> requests_;
  // Last, so that it stops serving before the state above goes.
  TestListener listener_;
};

}  // namespace daemonclient::testing
