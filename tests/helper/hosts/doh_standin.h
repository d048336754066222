// A DNS-over-HTTPS resolver stand-in on loopback that answers A queries from a table.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tls_server.h"

namespace hosts::testing {

class DohStandIn {
 public:
  using Table = std::map<std::string, std::string>;  // name to IPv4 address

  // Names in `table` get one A record with their address; others get an empty
  // "no such name" answer.
  explicit DohStandIn(Table table);

  [[nodiscard]] bool Up() const { return server_ != nullptr; }
  // The resolver's address as the sender takes it: "127.0.0.1:<port>".
  [[nodiscard]] std::string Address() const;
  // The names asked, in order.
  [[nodiscard]] std::vector<std::string> Asked() const;
  [[nodiscard]] const TlsServer& Server() const { return *server_; }

 private:
  Table table_;
  mutable std::mutex mu_;
  std::vector<std::string> asked_;
  std::unique_ptr<TlsServer> server_;
};

}  // namespace hosts::testing
