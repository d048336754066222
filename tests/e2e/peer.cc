/*
 * Runs one end of a WireGuard tunnel together with the DNS and HTTPS servers reachable inside it,
 * and writes the JSON records a client needs to connect to it. Start brings the parts up in order
 * of dependence: the device first, since it holds the address both servers bind to, then HTTPS,
 * then the DNS socket and its thread. That thread shares only the list of questions with callers,
 * under a mutex; the other fields it reads are set before it starts. The destructor stops the
 * thread through a pipe, then takes the servers down before the device.
 */
#include "peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/base64.h"
#include "dns_wire.h"
#include "pki.h"
#include "test_keys.h"
#include "tls_server.h"
#include "tolvocore/engines.h"

namespace e2e {
namespace {

using testkeys::Hex;
using testkeys::KeyPair;
using testkeys::NewKey;

// Reads errno, so call it right after the failed call, before cleanup can overwrite the value.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<Peer> Peer::Start(const PeerOptions& options, std::string& error) {
  std::unique_ptr<Peer> p(new Peer());
  p->options_ = options;
  // Both key pairs are made here: the client's private key is kept for StartRecord, while the
  // peer's own goes only into the device text below.
  const KeyPair client = NewKey();
  const KeyPair own = NewKey();
  p->client_priv_ = client.priv;
  p->pub_ = own.pub;

  p->engines_ = std::make_unique<tolvocore::Engines>();
  const std::string text = fmt::format(
      "private_key={}\nlisten_port={}\nreplace_peers=true\npublic_key={}\n"
      "replace_allowed_ips=true\nallowed_ip={}/32\n",
      Hex(own.priv), kWireGuardPort, Hex(client.pub), kClientAddress);
  // 10.66.0.0/31 puts the peer on 10.66.0.1; the client's address is routed into the device.
  auto started =
      p->engines_->StartWireGuardMac(text, {.name = options.device,
                                            .mtu = 1420,
                                            .addresses = {"10.66.0.0/31"},
                                            .routes = {std::string(kClientAddress) + "/32"}});
  if (!started) {
    error = "peer device: " + started.error().text;
    // Returning early destroys the half-built peer; the destructor copes because unopened
    // descriptors are still -1 and the thread is not joinable.
    return nullptr;
  }

  p->https_ = hosts::testing::TlsServer::Start(
      hosts::testing::Authority().Issue({options.host}),
      [](const hosts::testing::Seen&) {
        return hosts::testing::Reply{
            .status = 200, .fields = {{"Content-Type", "application/json"}}, .body = "{}"};
      },
      {.address = kPeerAddress, .port = 443});
  if (!p->https_) {
    error = "peer https: cannot listen on " + std::string(kPeerAddress) + ":443";
    return nullptr;
  }

  p->dns_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(53);
  ::inet_pton(AF_INET, kPeerAddress, &sa.sin_addr);
  if (p->dns_fd_ < 0 || ::bind(p->dns_fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
    error = Errno("peer dns");
    return nullptr;
  }
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    error = Errno("peer pipe");
    return nullptr;
  }
  p->stop_r_ = pipe[0];
  p->stop_w_ = pipe[1];
  // Started last, when nothing can fail any more. The raw pointer stays valid after p is returned,
  // as the object itself does not move and its destructor joins the thread.
  p->dns_ = std::thread([raw = p.get()] { raw->AnswerDns(); });
  return p;
}

Peer::~Peer() {
  if (stop_w_ >= 0) {
    char c = 0;
    (void)!::write(stop_w_, &c, 1);
  }
  // The join comes before the closes, so the thread never polls a descriptor that is closed or
  // already reused.
  if (dns_.joinable()) dns_.join();
  for (int fd : {dns_fd_, stop_r_, stop_w_}) {
    if (fd >= 0) ::close(fd);
  }
  https_.reset();
  engines_.reset();
}

void Peer::AnswerDns() {
  for (;;) {
    pollfd fds[2] = {{dns_fd_, POLLIN, 0}, {stop_r_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the DNS socket, so a stop wins over questions still waiting.
    if (fds[1].revents != 0) return;
    // 512 bytes is the classic limit of a DNS message over UDP; recvfrom cuts off anything longer.
    std::string message(512, '\0');
    sockaddr_in from{};
    socklen_t len = sizeof(from);
    const ssize_t n = ::recvfrom(dns_fd_, message.data(), message.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0) continue;
    message.resize(static_cast<std::size_t>(n));
    const auto q = hosts::testing::ReadQuery(message);
    if (!q) continue;
    char source[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, source, sizeof(source));
    {
      // Recorded before the reply is sent, so a client that has its answer is already in
      // Questions(). The lock is released before the send.
      std::lock_guard lock(mu_);
      asked_.push_back({q->name, source});
    }
    std::string answer;
    if (q->name != options_.host) {
      answer = hosts::testing::Answer(*q, {}, 3);  // no such name
    } else if (q->type == hosts::testing::kTypeA) {
      answer = hosts::testing::Answer(*q, {{.data = hosts::testing::V4(kPeerAddress)}});
    } else {
      // The name exists but has no record of this type: an AAAA question gets an empty answer
      // rather than "no such name", which could make a resolver give up on the A record too.
      answer = hosts::testing::Answer(*q, {});
    }
    (void)::sendto(dns_fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   len);
  }
}

std::string Peer::ConnectRecord() const {
  // Doubled braces are literal ones to fmt. Values go in without JSON escaping, so the endpoint
  // must hold no quote or backslash.
  return fmt::format(
      R"({{"machineId":"m-e2e-01","locationId":"nl-ams","kind":"normal","countryCode":"NL",)"
      R"("city":{{"en":"Amsterdam"}},"issuedAt":"2026-12-01T10:00:00Z",)"
      R"("protocolOrder":[{{"protocol":"wireguard"}}],)"
      R"("wireguard":{{"address":"{}/32","dns":["{}"],"mtu":1420,"peerPublicKey":"{}",)"
      R"("endpoint":"{}","allowedIPs":["0.0.0.0/0"],"persistentKeepalive":25}}}})",
      kClientAddress, kPeerAddress, common::Base64Encode(pub_), options_.endpoint);
}

std::string Peer::StartRecord(bool kill_switch) const {
  // The connect record goes in unquoted, as a nested object; fmt does not scan arguments for
  // braces, so its own need no doubling.
  return fmt::format(
      R"({{"config":{},"account":{{"deviceId":"dev-e2e","connectToken":"tok-e2e",)"
      R"("privateKey":"{}"}},"prefs":{{"protocol":"auto","killSwitch":{},"directSites":false}},)"
      R"("country":"DE","hosts":{{"list":{{"v":1,"issuedAt":"2026-01-01T00:00:00Z",)"
      R"("expiresAt":"2099-01-01T00:00:00Z","hosts":[{{"host":"{}"}}]}}}}}})",
      ConnectRecord(), common::Base64Encode(client_priv_), kill_switch ? "true" : "false",
      options_.host);
}

std::string Peer::AuthorityPem() const { return hosts::testing::Authority().Pem(); }

std::vector<Asked> Peer::Questions() const {
  // The copy is made before the lock is released, so the caller's list does not change while the
  // thread adds to the original.
  std::lock_guard lock(mu_);
  return asked_;
}

int Peer::HttpsConnections() const { return https_ ? https_->Accepted() : 0; }

}  // namespace e2e
