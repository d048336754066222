// What the daemon accepts in a start, checked where the application takes data in, so
// that nothing it keeps or sends can make the daemon refuse every start.
#pragma once

#include <optional>

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace shared::StartRules {

// The signed host list: 1 to 64 hosts.
inline constexpr qsizetype kMaxHosts = 64;
// Per-network kinds and protocol memory: network keys of at most 64 UTF-8 bytes, at
// most 50 entries of each.
inline constexpr qsizetype kMaxNetworkBytes = 64;
inline constexpr qsizetype kMaxKinds = 50;
inline constexpr qsizetype kMaxMemory = 50;
// Failed moves back of one network's kind entry: 0 to 100.
inline constexpr qint64 kMaxBackoff = 100;

// 1 to 253 characters: ASCII letters and digits at both ends, letters, digits, "." and
// "-" between. A trailing dot is refused, and so is anything that could change what a
// request URL means.
bool hostName(QStringView host);

// "normal" or "stealth".
bool kind(QStringView kind);

// A network key the daemon keeps: at most 64 bytes of UTF-8.
bool networkKey(const QString& network);

// "wireguard" without a transport, or "vless-reality" with none, "raw" or "xhttp".
bool step(QStringView protocol, const std::optional<QString>& transport);

// The back-off level within 0 to 100.
qint64 backoff(qint64 level);

}  // namespace shared::StartRules
