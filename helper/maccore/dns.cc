/*
 * Publishes a tunnel's IPv4 and DNS entries in the dynamic store and withdraws them as a pair. The
 * free functions work on whatever session they are given, while Dns holds on to the session that
 * added the entries. Set and Clear lock mu_ and share ClearLocked, which expects it held.
 */
#include "maccore/dns.h"

namespace maccore {

Dictionary IPv4Entry(const std::string& interface, const std::string& local,
                     const std::string& router) {
  return {
      {kPropInterfaceName, interface},
      {kPropIPv4Addresses, std::vector<std::string>{local}},
      {kPropIPv4Router, router},
      {kPropOverridePrimary, std::int64_t{1}},
  };
}

Dictionary DNSEntry(const std::string& interface, const std::vector<std::string>& servers) {
  return {
      {kPropDNSServerAddresses, servers},
      {kPropInterfaceName, interface},
  };
}

bool SetDNS(StoreSession& session, const std::string& interface, const std::string& local,
            const std::string& router, const std::vector<std::string>& servers) {
  if (!session.AddTemporary(kIPv4Key, IPv4Entry(interface, local, router))) return false;
  return session.AddTemporary(kDNSKey, DNSEntry(interface, servers));
}

void ClearDNS(StoreSession& session) {
  session.Remove(kDNSKey);
  session.Remove(kIPv4Key);
}

base::Result<void> Dns::Set(const std::string& interface, const std::string& local,
                            const std::string& router, const std::vector<std::string>& servers) {
  std::lock_guard lock(mu_);
  // The old pair goes first, so a Set that fails leaves no override at all, not the previous one.
  ClearLocked();
  auto session = store_.Open(kStoreSessionName);
  if (!session) return base::Fail(kErrDnsStore);
  if (!SetDNS(*session, interface, local, router, servers)) {
    // An IPv4 entry without its DNS entry would make the tunnel primary with the old
    // servers: take back whatever went in.
    ClearDNS(*session);
    return base::Fail(kErrDnsSet);
  }
  // Temporary values last as long as their session, so it is kept once both entries are in.
  session_ = std::move(session);
  return {};
}

void Dns::Clear() {
  std::lock_guard lock(mu_);
  ClearLocked();
}

void Dns::ClearLocked() {
  if (!session_) return;
  ClearDNS(*session_);
  session_.reset();
}

void PurgeDNS(DynamicStore& store) {
  // If no session can be opened, nothing is removed and no error is reported.
  if (auto session = store.Open(kStoreSessionName)) ClearDNS(*session);
}

}  // namespace maccore
