#include "doh_standin.h"

#include "dns_wire.h"

namespace hosts::testing {

DohStandIn::DohStandIn(Table table) : table_(std::move(table)) {
  static const Identity id = Authority().Issue({"127.0.0.1"});
  // server_ is the last member, so it is destroyed before the table, mutex and list its handler
  // uses.
  server_ = TlsServer::Start(id, [this](const Seen& seen) {
    auto q = ReadQuery(seen.body);
    if (!q) return Reply{.status = 400};
    {
      // Guards asked_ alone; table_ never changes after construction.
      std::lock_guard lock(mu_);
      asked_.push_back(q->name);
    }
    auto it = table_.find(q->name);
    std::string answer = it == table_.end()
                             ? Answer(*q, {}, 3)
                             : Answer(*q, {{.type = kTypeA, .data = V4(it->second)}});
    return Reply{.fields = {{"Content-Type", "application/dns-message"}}, .body = answer};
  });
}

std::string DohStandIn::Address() const { return "127.0.0.1:" + std::to_string(server_->Port()); }

std::vector<std::string> DohStandIn::Asked() const {
  std::lock_guard lock(mu_);
  return asked_;
}

}  // namespace hosts::testing
