// A VPN server stand-in for end-to-end tests: a WireGuard device, a DNS server and an HTTPS
// server on its tunnel address, all in the network namespace it is started in.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvocore {
class Engines;
}
namespace hosts::testing {
class TlsServer;
}

namespace e2e {

// The tunnel's addresses, as a service hands them out: the client is 10.66.0.7/32, the
// peer holds 10.66.0.1 and answers DNS there.
inline constexpr char kClientAddress[] = "10.66.0.7";
inline constexpr char kPeerAddress[] = "10.66.0.1";
inline constexpr int kWireGuardPort = 51820;

struct PeerOptions {
  std::string device;    // the peer's interface name: unique on the machine (the socket
                         // folder of wireguard-go is shared by every namespace)
  std::string host;      // the name the DNS server answers and the HTTPS certificate names
  std::string endpoint;  // where the client reaches the WireGuard port: "a.b.c.d:51820"
};

// One DNS question as it arrived.
struct Asked {
  std::string name;
  std::string from;  // the sender's IPv4 address
};

class Peer {
 public:
  // Starts in the calling thread's network namespace (the peer's threads stay there); the
  // peer must be destroyed in that namespace too, as its device's interface is removed by
  // index. Empty, with `error` set, when any part cannot start.
  static std::unique_ptr<Peer> Start(const PeerOptions& options, std::string& error);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The client's side of the keys, as raw 32 bytes: its private key (the account's) and the
  // peer's public key (the record's).
  [[nodiscard]] const std::string& ClientPrivateKey() const { return client_priv_; }
  [[nodiscard]] const std::string& PublicKey() const { return pub_; }
  // A connection record for this peer, as the service would answer "/v1/connect".
  [[nodiscard]] std::string ConnectRecord() const;
  // A start request's record for that connection with the peer's host as the only API host.
  [[nodiscard]] std::string StartRecord(bool kill_switch) const;
  // The certificate authority that issued the HTTPS server's certificate, as PEM.
  [[nodiscard]] std::string AuthorityPem() const;

  [[nodiscard]] std::vector<Asked> Questions() const;
  [[nodiscard]] int HttpsConnections() const;

 private:
  Peer() = default;
  void AnswerDns();

  PeerOptions options_;
  std::string client_priv_, pub_;
  std::unique_ptr<tolvocore::Engines> engines_;
  std::unique_ptr<hosts::testing::TlsServer> https_;
  int dns_fd_ = -1;
  int stop_r_ = -1, stop_w_ = -1;
  std::thread dns_;
  mutable std::mutex mu_;  // guards asked_
  std::vector<Asked> asked_;
};

}  // namespace e2e
