// The engine adapter: at most one running engine (the proxy engine or the WireGuard device),
// its traffic counters, and connections to hosts through the running proxy engine.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"
#include "tolvocore/engine.h"
#include "tolvocore/uapi.h"
#include "tolvocore/wireguard.h"

namespace tolvocore {

// The body of a fetched answer is read up to this size; a longer one fails the fetch.
inline constexpr std::size_t kMaxFetchBody = 4 * 1024 * 1024;
// A fetch makes at most this many requests, the redirects it follows included.
inline constexpr int kMaxFetchRequests = 10;

struct EngineOptions {
  std::shared_ptr<ProxyEngine> proxy;  // none: SystemProxyEngine()
  WireGuardOptions wireguard;
  // A file of certificate authorities trusted instead of the system's; tests only.
  std::string roots;
};

// Safe to use from any thread. One lock (the adapter lock) serialises starts, stops, counter
// reads and the look-up of the running proxy instance; probes and fetches run outside it and
// end when Stop cancels the engine's context.
class Engines {
 public:
  explicit Engines(EngineOptions options = {});
  // Stops whatever runs.
  ~Engines();
  Engines(const Engines&) = delete;
  Engines& operator=(const Engines&) = delete;

  // Starts the proxy engine from its JSON configuration. Refused with "tolvocore: already
  // running" while an engine or a device runs; the engine's own errors come back unchanged.
  base::Result<void> StartXray(std::string_view config);
  // Starts the WireGuard device on interface `settings.name` and applies `text` (which holds
  // the private key, and is never logged); sets TunName() to the interface. Refused as above.
  // A failed start leaves nothing running and TunName() empty.
  base::Result<void> StartWireGuardMac(const std::string& text, const TunSettings& settings);
  // Stops whichever engine runs (a device's interface name leaves TunName()); nothing when
  // none does.
  void Stop();
  // {"up":...,"down":...,"wgHandshakeAt":...}: bytes sent and received and the latest
  // WireGuard handshake in seconds since the epoch, 0 each when unknown.
  std::string Stats();
  // The running WireGuard device's own flow to its server; none without a device.
  std::optional<WgFlow> WireGuardFlow();

  // A TLS handshake with `host` (its certificate checked) on a connection to `host`:`port`
  // through the proxy engine, within `ms` milliseconds.
  base::Result<void> ProbeXray(const std::string& host, int port, std::int64_t ms);
  // One HTTPS exchange through the proxy engine within `ms` milliseconds, following redirects
  // to https URLs. `headers` is a JSON object of texts (or empty). The answer:
  // {"status":...,"headers":{name: values joined by ", "},"body":...}.
  base::Result<std::string> XrayFetch(const std::string& method, const std::string& url,
                                      const std::string& headers, const std::string& body,
                                      std::int64_t ms);

  // Process-wide settings for devices started afterwards: the device's log level (errors
  // only by default), and the group it runs under.
  void SetVerbose(bool on);
  void SetGroup(std::optional<gid_t> gid);

 private:
  struct Running {
    std::shared_ptr<ProxyInstance> instance;
    base::Context ctx;
  };
  // The running instance and a context of `ms` milliseconds under the engine's own.
  base::Result<Running> RunningXray(std::int64_t ms);

  // The adapter lock; guards everything below. Taken before the device's and its process's own
  // locks; the device's output and end callbacks take none of them.
  std::mutex mu_;
  EngineOptions options_;
  bool ipv6_refused_ = false;
  std::shared_ptr<ProxyInstance> instance_;
  std::stop_source stop_;  // the engine's context: ends when the engine stops
  base::Context base_;
  std::unique_ptr<WireGuardDevice> device_;
};

// The daemon's one adapter, with this system's engines.
Engines& Process();

}  // namespace tolvocore
