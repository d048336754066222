/*
 * Brings one tunnel engine up or down together with the packet filter and the DNS override that
 * belong to it. StartWireGuard and StartXray both take a free interface name, start their engine,
 * record it in running_ and end in up, which applies the filter, then the DNS entries, and calls
 * Stop if either fails. running_, dns_addr_ and f_ are shared under mu_; Probe and Through copy
 * what they need and release it before any network work. Stop keeps a block or gate in force,
 * while Close drops those too.
 */
#include "maccore/core.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hosts/direct.h"
#include "hosts/doh.h"
#include "json/json.h"
#include "sys/conn.h"
#include "tolvocore/handshake.h"
#include "tolvocore/interfaces.h"

namespace maccore {
namespace {

using namespace std::chrono_literals;

// Entries that don't parse and IPv6 entries are passed over, so the order of the list decides
// which IPv4 address the tunnel uses.
std::optional<base::Prefix> FirstIPv4(const std::vector<std::string>& prefixes) {
  for (const auto& text : prefixes) {
    auto p = base::Prefix::Parse(text);
    if (p && p->addr.Is4()) return p;
  }
  return std::nullopt;
}

std::uint32_t ToU32(const base::Addr& a) {
  const auto& b = a.Bytes();
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

base::Addr FromU32(std::uint32_t v) {
  return base::Addr::V4({static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

bool Wireless(const std::string& device) {
  std::error_code ec;
  // With the error_code overload a failed lookup counts as not wireless instead of throwing.
  return std::filesystem::exists(std::filesystem::path("/sys/class/net") / device / "wireless", ec);
}

// Waits until `fd` is ready for `events`, within the context.
base::Result<void> WaitFd(const base::Context& ctx, int fd, short events) {
  for (;;) {
    if (ctx.Done()) return std::unexpected(ctx.Err());
    pollfd p{fd, events, 0};
    // Waits are cut into slices of at most 100 ms so that a cancelled context is noticed soon,
    // even with no deadline. A slice that times out, or is interrupted by a signal, goes round
    // again.
    const int rc = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(Millis(ctx), 100)));
    // Error and hang-up conditions also count as ready; the caller learns of them from its next
    // call on the socket.
    if (rc > 0) return {};
    if (rc < 0 && errno != EINTR) return std::unexpected(base::Errno("poll"));
  }
}

// One A query to `server` ("a.b.c.d:53") over UDP: the host's first IPv4 address.
base::Result<std::string> LookUp(const base::Context& ctx, const std::string& server,
                                 const std::string& host) {
  // A literal address needs no query and is handed back as it is; Connect later refuses one that
  // isn't IPv4.
  if (base::Addr::Parse(host)) return host;
  auto query = hosts::DnsQuery(host);
  if (!query) return std::unexpected(query.error());
  auto to = base::AddrPort::Parse(server);
  if (!to || !to->addr.Is4()) return base::Fail("dns: bad server " + server);
  sys::Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return std::unexpected(base::Errno("socket"));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(to->port));
  std::memcpy(&sa.sin_addr, to->addr.Bytes().data(), 4);
  // Connecting the UDP socket sends nothing, but makes the kernel deliver datagrams from this
  // server alone and report an unreachable port as an error on the socket.
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 ||
      ::send(fd.Get(), query->data(), query->size(), 0) < 0) {
    return std::unexpected(base::Errno("dns"));
  }
  if (auto w = WaitFd(ctx, fd.Get(), POLLIN); !w) return std::unexpected(w.error());
  // Larger than any UDP payload, so the answer can't be cut short by the buffer.
  std::string answer(65536, '\0');
  const ssize_t n = ::recv(fd.Get(), answer.data(), answer.size(), 0);
  if (n <= 0) return std::unexpected(base::Errno("dns"));
  answer.resize(static_cast<std::size_t>(n));
  return hosts::FirstAddress(answer, host);
}

// A TCP connection over IPv4 to address:443 within the context.
base::Result<sys::Fd> Connect(const base::Context& ctx, const std::string& address) {
  auto a = base::Addr::Parse(address);
  if (!a || !a->Is4()) return base::Fail("dial: not an IPv4 address " + address);
  sys::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return std::unexpected(base::Errno("socket"));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(443);
  std::memcpy(&sa.sin_addr, a->Bytes().data(), 4);
  // A non-blocking connect normally returns EINPROGRESS; the outcome is collected below, once the
  // socket turns writable.
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 &&
      errno != EINPROGRESS) {
    return std::unexpected(base::Errno("dial"));
  }
  if (auto w = WaitFd(ctx, fd.Get(), POLLOUT); !w) return std::unexpected(w.error());
  // A refused connection makes the socket writable as well, so SO_ERROR is what tells success from
  // failure.
  int err = 0;
  socklen_t len = sizeof(err);
  ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &err, &len);
  if (err != 0) return std::unexpected(base::Errno("dial", err));
  return fd;
}

}  // namespace

base::Result<std::string> Ptp(const std::string& prefix) {
  auto p = base::Prefix::Parse(prefix);
  if (!p || !p->addr.Is4()) return base::Fail(kErrIPv4);
  const std::uint32_t a = ToU32(p->addr);
  if (a == 0) return base::Fail(kErrIPv4);
  const std::uint32_t peer = a - 1;
  for (int len = 31; len >= 8; --len) {
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - len);
    if ((peer & mask) == (a & mask)) return FromU32(peer).String() + "/" + std::to_string(len);
  }
  return base::Fail(kErrIPv4);
}

std::int64_t Millis(const base::Context& ctx) {
  const auto deadline = ctx.Deadline();
  if (!deadline) return 5000;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - base::Context::Clock::now())
          .count();
  // A deadline 30 ms past gives 1, not -30: poll takes a negative timeout as waiting for ever.
  return left < 2 ? 1 : left;
}

std::optional<base::Addr> Next(const base::Addr& a) {
  if (!a.Is4()) return std::nullopt;
  const std::uint32_t v = ToU32(a);
  if (v == UINT32_MAX) return std::nullopt;
  return FromU32(v + 1);
}

Core::Core(CoreParts parts) : parts_(std::move(parts)) {
  if (!parts_.wireless) parts_.wireless = Wireless;
  f_.gid = parts_.gid;
}

base::Result<void> Core::ApplyLocked() {
  // Set again each time because Close resets f_ as a whole, gid included.
  f_.gid = parts_.gid;
  return parts_.filter.Set(f_);
}

bool Core::Adapter() { return tolvocore::AdapterUp(parts_.table); }

// Without an is_app callback no process counts as alive.
bool Core::Alive(std::uint32_t pid, const std::string& uid) {
  return parts_.is_app ? parts_.is_app(pid, uid) : false;
}

// One flag changes, but the filter gets the whole of f_, so the tunnel, kill switch and gate
// settings go along unchanged. The flag stays in f_ even if the filter reports an error, and the
// next apply carries it.
base::Result<void> Core::Block(bool on) {
  std::lock_guard lock(mu_);
  f_.block = on;
  return ApplyLocked();
}

base::Result<void> Core::Gate(bool on) {
  std::lock_guard lock(mu_);
  f_.gate = on;
  return ApplyLocked();
}

std::pair<std::string, bool> Core::Interface() {
  const int index = tolvocore::PhysicalInterface(parts_.table);
  // The bool says whether there is a physical interface at all. When one exists but its name can't
  // be found, the answer is still true, with the kind "other".
  if (index == 0) return {"other", false};
  auto links = parts_.table.Links();
  if (!links) return {"other", true};
  for (const auto& l : *links) {
    if (l.index == index) return {parts_.wireless(l.name) ? "wifi" : "other", true};
  }
  return {"other", true};
}

hosts::Sender Core::Outside() {
  hosts::Dialer dialer;
  // The hook captures the table itself rather than this Core, so the table has to outlive the
  // returned sender.
  sys::RouteTable& table = parts_.table;
  dialer.hook = [&table](std::string_view network, std::string_view address, int fd) {
    return tolvocore::OutsideTunnel(table, network, address, fd);
  };
  dialer.roots = parts_.roots;
  return hosts::Direct(std::move(dialer));
}

// The engine is looked up once, when the sender is made, not for each request; a sender taken
// before a change of engine keeps its old path. Unless Xray runs, requests are dialled directly
// without the Outside hook and follow the routing table.
hosts::Sender Core::Through() {
  std::string running;
  {
    std::lock_guard lock(mu_);
    running = running_;
  }
  if (running != "xray") {
    hosts::Dialer dialer;
    dialer.roots = parts_.roots;
    return hosts::Direct(std::move(dialer));
  }
  tolvocore::Engines& engines = parts_.engines;
  return [&engines](const base::Context& ctx, const std::string& host, const hosts::Request& req,
                    const std::string&) -> hosts::SendResult<hosts::Response> {
    json::Value headers = json::Value::object();
    for (const auto& [name, value] : req.header) headers[name] = value;
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(req.timeout);
    // The shorter limit wins: a request timeout of 10 s with 3000 ms left in the context gives
    // 3000.
    auto answer = engines.XrayFetch(req.method, "https://" + host + req.path, json::Dump(headers),
                                    req.body, std::min<std::int64_t>(timeout.count(), Millis(ctx)));
    if (!answer) return std::unexpected(hosts::SendError{answer.error()});
    auto v = json::ParseValue(*answer);
    // On a non-const value, operator[] gives null for a missing member, so an answer without a
    // status fails the integer test instead of throwing.
    if (!v || !v->is_object() || !(*v)["status"].is_number_integer()) {
      return std::unexpected(hosts::SendError{base::Error{"tolvocore: bad answer"}});
    }
    hosts::Response r;
    r.status = (*v)["status"].get<int>();
    if ((*v)["headers"].is_object()) {
      for (auto it = (*v)["headers"].begin(); it != (*v)["headers"].end(); ++it) {
        if (it.value().is_string()) r.header[it.key()] = {it.value().get<std::string>()};
      }
    }
    if ((*v)["body"].is_string()) r.body = (*v)["body"].get<std::string>();
    return r;
  };
}

base::Result<void> Core::Probe(const base::Context& ctx, const std::string& host) {
  std::string running, dns;
  {
    std::lock_guard lock(mu_);
    running = running_;
    dns = dns_addr_;
  }
  // Xray does the whole probe inside the engine; for WireGuard the name lookup, connection and
  // handshake are done here.
  if (running == "xray") return parts_.engines.ProbeXray(host, 443, Millis(ctx));
  if (running != "wireguard") return base::Fail(kErrNothingRuns);
  // The lookup and the connection both follow the routing table: into the tunnel.
  auto address = LookUp(ctx, dns, host);
  if (!address) return std::unexpected(address.error());
  auto fd = Connect(ctx, *address);
  if (!fd) return std::unexpected(fd.error());
  return tolvocore::Handshake(ctx, fd->Get(), host, parts_.roots);
}

void Core::Routes(std::vector<base::Prefix> prefixes, std::function<void()> changed) {
  parts_.routes.Set(prefixes, std::move(changed));
}

base::Result<tolvocore::TunSettings> WireGuardSettings(const std::string& name,
                                                       const proto::Adapter& adapter) {
  auto own = FirstIPv4(adapter.addresses);
  if (!own) return base::Fail(kErrIPv4);
  auto peer = Ptp(own->String());
  if (!peer) return std::unexpected(peer.error());
  if (adapter.dns.empty()) return base::Fail(kErrNoDNS);
  const auto peer_prefix = *base::Prefix::Parse(*peer);
  std::vector<std::string> routes;
  for (const auto& r : adapter.routes) {
    auto p = base::Prefix::Parse(r);
    // A route to the peer itself would send the tunnel's own traffic into the tunnel.
    if (p && p->bits == 32 && p->addr == peer_prefix.addr) continue;
    routes.push_back(r);
  }
  return tolvocore::TunSettings{name, adapter.mtu, {*peer}, std::move(routes)};
}

base::Result<void> Core::StartWireGuard(const std::string& text, const proto::Adapter& adapter) {
  // Checked before a device is made: a refused adapter leaves nothing to undo.
  auto settings = WireGuardSettings(tolvocore::FreeUtun(parts_.table), adapter);
  if (!settings) return std::unexpected(settings.error());
  if (auto r = parts_.engines.StartWireGuardMac(text, *settings); !r) return r;
  const auto router = base::Prefix::Parse(settings->addresses.front())->addr;
  const auto flow = parts_.engines.WireGuardFlow();
  {
    std::lock_guard lock(mu_);
    // Recorded before up, so that the engine's own flow is in the same filter state that brings in
    // the kill switch.
    if (flow) f_.engine = EngineFlow{flow->server, flow->local_port};
    const std::string& first = adapter.dns.front();
    // An IPv6 server needs brackets to keep the port apart: fd00::1 becomes [fd00::1]:53. The list
    // isn't empty here, since WireGuardSettings has refused that case.
    dns_addr_ = (first.find(':') != std::string::npos ? "[" + first + "]" : first) + ":53";
    running_ = "wireguard";
  }
  return up(settings->name, router, adapter);
}

base::Result<void> Core::StartXray(const proto::Xray& part, const proto::Adapter& adapter) {
  const std::string name = tolvocore::FreeUtun(parts_.table);
  auto own = FirstIPv4(adapter.addresses);
  if (!own) return base::Fail(kErrNoIPv4);
  proto::Adapter named = adapter;
  named.name = name;
  auto config = part.XrayConfig(named, "auto");
  if (!config) return std::unexpected(config.error());
  // Cleared by hand if the engine fails to start, because that return never reaches up and its
  // call to Stop.
  tolvocore::SetTunName(name);
  if (auto r = parts_.engines.StartXray(*config); !r) {
    tolvocore::SetTunName("");
    return r;
  }
  {
    std::lock_guard lock(mu_);
    running_ = "xray";
  }
  return up(name, own->addr, adapter);
}

base::Result<void> Core::up(const std::string& device, const base::Addr& router,
                            const proto::Adapter& adapter) {
  base::Result<void> result;
  {
    std::lock_guard lock(mu_);
    f_.tun = device;
    f_.kill_switch = std::find(adapter.block_leak.begin(), adapter.block_leak.end(),
                               "allexceptlan") != adapter.block_leak.end();
    result = ApplyLocked();
  }
  if (result) {
    const auto local = Next(router);
    result = parts_.dns.Set(device, local ? local->String() : "", router.String(), adapter.dns);
  }
  // Stop locks mu_ itself and the mutex isn't recursive, so this must stay outside the block
  // above. The first error is the one returned.
  if (!result) Stop();
  return result;
}

tunnel::Counters Core::Stats() {
  tunnel::Counters c;
  auto v = json::ParseValue(parts_.engines.Stats());
  if (!v || !v->is_object()) return c;
  // A counter that is missing or not an integer keeps its starting value, as do all of them when
  // the engine's text can't be read.
  auto read = [&](const char* key, std::int64_t& out) {
    if (v->contains(key) && (*v)[key].is_number_integer()) out = (*v)[key].get<std::int64_t>();
  };
  read("up", c.up);
  read("down", c.down);
  read("wgHandshakeAt", c.handshake);
  return c;
}

void Core::Stop() {
  // The DNS override goes before the engine, so that lookups aren't left pointing at a dead
  // tunnel; the filter lets go of the kill switch last.
  parts_.dns.Clear();
  parts_.engines.Stop();
  tolvocore::SetTunName("");
  std::lock_guard lock(mu_);
  running_.clear();
  f_.tun.clear();
  f_.kill_switch = false;
  f_.engine.reset();
  (void)ApplyLocked();  // a hold or gate in force stays in force
}

void Core::Close() {
  Stop();
  parts_.routes.Set({}, nullptr);
  std::lock_guard lock(mu_);
  // Handed to the filter directly, since ApplyLocked would put the gid back into the empty state.
  f_ = Filters{};
  (void)parts_.filter.Set(f_);  // an empty state releases the filter altogether
}

}  // namespace maccore
