// The system DNS override: our own network service in the dynamic store while a tunnel is up.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"
#include "maccore/dynamic_store.h"

namespace maccore {

inline constexpr char kErrDnsStore[] = "dns: store";
inline constexpr char kErrDnsSet[] = "dns: set";

// The client name of the daemon's store sessions.
inline constexpr char kStoreSessionName[] = "org.tolvo.helper";

// Our two keys; everything under "State:/Network/Service/org.tolvo.vpn/" is the daemon's.
inline constexpr char kIPv4Key[] = "State:/Network/Service/org.tolvo.vpn/IPv4";
inline constexpr char kDNSKey[] = "State:/Network/Service/org.tolvo.vpn/DNS";

// Property names inside the entries, as the system configuration spells them.
inline constexpr char kPropInterfaceName[] = "InterfaceName";
inline constexpr char kPropIPv4Addresses[] = "Addresses";
inline constexpr char kPropIPv4Router[] = "Router";
inline constexpr char kPropOverridePrimary[] = "OverridePrimary";
inline constexpr char kPropDNSServerAddresses[] = "ServerAddresses";

// The IPv4 entry and the DNS entry for a tunnel interface.
Dictionary IPv4Entry(const std::string& interface, const std::string& local,
                     const std::string& router);
Dictionary DNSEntry(const std::string& interface, const std::vector<std::string>& servers);

// Adds both entries as temporary values, the DNS entry only when the IPv4 entry went in;
// true when both did.
bool SetDNS(StoreSession& session, const std::string& interface, const std::string& local,
            const std::string& router, const std::vector<std::string>& servers);
// Removes the DNS entry, then the IPv4 entry.
void ClearDNS(StoreSession& session);

// Owns the override: at most one pair of entries, held by one store session. The IPv4 entry
// makes the tunnel the primary interface; the DNS entry lists the tunnel's DNS servers.
class Dns {
 public:
  explicit Dns(DynamicStore& store) : store_(store) {}
  ~Dns() { Clear(); }
  Dns(const Dns&) = delete;
  Dns& operator=(const Dns&) = delete;

  // Replaces our entries with new ones. Fails with kErrDnsStore (nothing added) or
  // kErrDnsSet (nothing left behind: never an IPv4 entry without its DNS entry).
  base::Result<void> Set(const std::string& interface, const std::string& local,
                         const std::string& router, const std::vector<std::string>& servers);
  // Removes the entries and ends the session; with nothing set it does nothing.
  void Clear();

 private:
  void ClearLocked();

  DynamicStore& store_;
  std::mutex mu_;  // serialises Set and Clear
  std::unique_ptr<StoreSession> session_;
};

// Removes both keys through a fresh session, whichever process added them.
void PurgeDNS(DynamicStore& store);

}  // namespace maccore
