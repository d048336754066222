#include "tolvocore/wireguard.h"

#include <linux/rtnetlink.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <system_error>

#include "sys/netlink.h"
#include "tolvocore/uapi.h"

namespace tolvocore {
namespace {

using namespace std::chrono_literals;

// The address one after `a` in its family; invalid after the family's last address.
base::Addr Next(const base::Addr& a) {
  auto bytes = a.Bytes();
  const int size = a.Is4() ? 4 : 16;
  for (int i = size - 1; i >= 0; --i) {
    if (++bytes[static_cast<std::size_t>(i)] != 0) {
      if (a.Is4()) return base::Addr::V4({bytes[0], bytes[1], bytes[2], bytes[3]});
      return base::Addr::V6(bytes);
    }
  }
  return {};
}

// The device's last line, for the error of a start that failed; shared with the child's
// supervising thread.
struct Tail {
  std::mutex mu;
  std::string line;
};

base::Error Because(const std::string& what, std::error_code ec) {
  return {"tolvocore: " + what + ": " + ec.message()};
}

}  // namespace

std::optional<base::Prefix> InterfaceAddress(std::string_view gateway) {
  const auto p = base::Prefix::Parse(gateway);
  if (!p) return std::nullopt;
  const base::Addr next = Next(p->addr);
  if (next.Valid() && p->Contains(next)) return base::Prefix{next, p->bits};
  return p;
}

bool ValidInterfaceName(std::string_view name) {
  if (name.empty() || name.size() > 15 || name.front() == '-') return false;
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
  });
}

WireGuardDevice::WireGuardDevice(WireGuardOptions options, std::string name)
    : options_(std::move(options)),
      name_(std::move(name)),
      socket_(options_.sockets / (name_ + ".sock")) {
  if (!options_.log) options_.log = [](std::string_view line) { std::cerr << line << '\n'; };
}

WireGuardDevice::~WireGuardDevice() { Close(); }

base::Result<std::unique_ptr<WireGuardDevice>> WireGuardDevice::Start(
    const WireGuardOptions& options, const std::string& text, const TunSettings& settings) {
  if (!ValidInterfaceName(settings.name)) return base::Fail("tolvocore: bad interface name");
  if (settings.mtu < 68 || settings.mtu > 65535) return base::Fail("tolvocore: bad MTU");
  std::vector<base::Prefix> addresses;
  for (const auto& a : settings.addresses) {
    const auto address = InterfaceAddress(a);
    if (!address) return base::Fail("tolvocore: bad address " + a);
    addresses.push_back(*address);
  }
  // Each destination once: the kernel refuses a second route to it.
  std::vector<base::Prefix> routes;
  for (const auto& r : settings.routes) {
    const auto route = base::Prefix::Parse(r);
    if (!route) return base::Fail("tolvocore: bad route " + r);
    if (std::ranges::find(routes, route->Masked()) == routes.end())
      routes.push_back(route->Masked());
  }

  std::unique_ptr<WireGuardDevice> dev(new WireGuardDevice(options, settings.name));
  const auto log = dev->options_.log;
  const auto tail = std::make_shared<Tail>();
  const std::string who = "wireguard-go for " + settings.name;
  auto child = sys::Child::Spawn(
      {.program = options.program,
       .args = {"-f", settings.name},
       .env = {"WG_PROCESS_FOREGROUND=1",
               std::string("LOG_LEVEL=") + (options.verbose ? "verbose" : "error")},
       .gid = options.gid},
      [log, tail](std::string_view line) {
        log("tolvocore/wg: " + std::string(line));
        std::lock_guard lock(tail->mu);
        tail->line = line;
      },
      [log, who](const std::string& how) { log("tolvocore/wg: " + who + " " + how); });
  if (!child) return base::Fail("tolvocore: " + child.error().text);
  dev->child_ = std::move(*child);
  const auto fail = [&](base::Error e) -> std::unexpected<base::Error> {
    dev->Close();
    return std::unexpected(std::move(e));
  };

  // The device opens its socket once its interface exists, a few milliseconds after the
  // start: looked for every millisecond, so that connecting waits no longer than it must.
  const auto deadline = std::chrono::steady_clock::now() + options.ready;
  std::optional<sys::Conn> conn;
  while (!conn) {
    if (auto c = UapiConnect(dev->socket_, dev->child_->Pid())) {
      conn = std::move(*c);
      break;
    }
    if (dev->child_->Wait(1ms)) {
      std::string why = who + " " + dev->child_->How();
      std::lock_guard lock(tail->mu);
      if (!tail->line.empty()) why += ": " + tail->line;
      return fail({"tolvocore: " + why});
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return fail({"tolvocore: " + who + " did not open its socket in time"});
    }
  }
  if (auto set = UapiSet(*conn, text, options.exchange); !set) return fail(set.error());
  conn->Close();

  sys::Netlink nl;
  auto links = nl.Links();
  if (!links) return fail({"tolvocore: " + links.error().text});
  const sys::Link* link = sys::FindLink(*links, settings.name);
  if (link == nullptr) return fail({"tolvocore: no interface " + settings.name});
  dev->index_ = link->index;
  const int index = link->index;
  // The MTU first: an interface too small for IPv6 then refuses IPv6 routes rather than
  // dropping them later without a word.
  if (auto ec = nl.SetLink(index, {.mtu = static_cast<std::uint32_t>(settings.mtu)})) {
    return fail(Because("MTU", ec));
  }
  for (const auto& a : addresses) {
    if (auto ec = nl.AddAddress(index, a)) return fail(Because("address " + a.String(), ec));
  }
  if (auto ec = nl.SetLink(index, {.up = true})) return fail(Because("up", ec));
  for (const auto& r : routes) {
    const sys::Route route{.dst = r, .index = index, .protocol = RTPROT_BOOT};
    if (auto ec = nl.Add(route)) return fail(Because("route " + r.String(), ec));
  }
  return dev;
}

base::Result<std::string> WireGuardDevice::Get() {
  if (!child_) return base::Fail("tolvocore: wg: no device");
  auto conn = UapiConnect(socket_, child_->Pid());
  if (!conn) return std::unexpected(conn.error());
  return UapiGet(*conn, options_.exchange);
}

bool WireGuardDevice::Alive() const { return child_ && child_->Running(); }

void WireGuardDevice::Close() {
  if (!child_) return;
  child_->Stop(options_.grace);
  child_.reset();

  // The interface ends with the process that held it; one the kernel kept is removed here,
  // but only the one this device had (the name alone might be another's by now).
  if (index_ > 0) {
    sys::Netlink nl;
    if (auto links = nl.Links()) {
      const sys::Link* link = sys::FindLink(*links, index_);
      if (link != nullptr && link->name == name_) (void)nl.DeleteLink(index_);
    }
    index_ = 0;
  }
  // The device removes its socket when it ends in order; a killed one leaves it behind. A
  // socket that still answers belongs to someone else and stays.
  std::error_code ec;
  if (std::filesystem::is_socket(socket_, ec) && !sys::Conn::Dial(socket_.string())) {
    std::filesystem::remove(socket_, ec);
  }
}

}  // namespace tolvocore
