// The interface class of the current network path ("wifi", "cellular", "other"), the first half of
// a network key.
#pragma once

#include <QList>
#include <QString>

namespace shared {

enum class InterfaceType { WiFi, Cellular, Wired, Loopback, Other };

// A network path as a path monitor reports it.
struct NetworkPath {
  QList<InterfaceType> used;       // the interfaces the path goes over
  QList<InterfaceType> available;  // every usable interface, in the platform's order

  bool operator==(const NetworkPath&) const = default;
};

class NetworkKey {
 public:
  NetworkKey() = delete;

  // "wifi" when the path uses Wi-Fi, else "cellular" when it uses a cellular
  // interface, else the first Wi-Fi or cellular interface available; "other"
  // without one (wired, loopback, tunnels, no network).
  static QString interface(const NetworkPath& path);
};

// Where the current network path comes from; the application's path monitor reads it.
class NetworkPaths {
 public:
  virtual ~NetworkPaths() = default;
  [[nodiscard]] virtual NetworkPath current() const = 0;

 protected:
  NetworkPaths() = default;
  NetworkPaths(const NetworkPaths&) = default;
  NetworkPaths& operator=(const NetworkPaths&) = default;
};

// The path on Linux: the interfaces of the default routes (IPv4 first) are the ones
// the path uses; the interfaces that are up and running, by index, are available.
// Read from "proc/net/route", "proc/net/ipv6_route" and "sys/class/net" under a
// root ("/" for the system's; tests build their own tree).
class LinuxNetworkPaths final : public NetworkPaths {
 public:
  explicit LinuxNetworkPaths(QString root = QStringLiteral("/"));

  [[nodiscard]] NetworkPath current() const override;

  // Wi-Fi when the interface has wireless extensions, a radio ("phy80211") or the
  // device type "wlan"; cellular for the device type "wwan", names beginning "ww",
  // modem drivers (qmi_wwan, cdc_mbim) and point-to-point links (dial-up modems);
  // loopback and wired by the link type; anything else is other.
  [[nodiscard]] InterfaceType classify(const QString& name) const;

  // The interfaces of the default routes, the lowest metric first, IPv4 before IPv6.
  [[nodiscard]] QList<QString> defaultRouteInterfaces() const;

 private:
  [[nodiscard]] QString netPath(const QString& name, const QString& file) const;

  QString root_;
};

}  // namespace shared
