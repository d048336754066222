#include "shared/start_rules.h"

#include <algorithm>

namespace shared::StartRules {
namespace {

bool letterOrDigit(char16_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

}  // namespace

bool hostName(QStringView host) {
  if (host.isEmpty() || host.size() > 253) return false;
  if (!letterOrDigit(host.front().unicode()) || !letterOrDigit(host.back().unicode())) {
    return false;
  }
  return std::all_of(host.begin(), host.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return letterOrDigit(u) || u == u'.' || u == u'-';
  });
}

bool kind(QStringView kind) { return kind == u"normal" || kind == u"stealth"; }

bool networkKey(const QString& network) { return network.toUtf8().size() <= kMaxNetworkBytes; }

bool step(QStringView protocol, const std::optional<QString>& transport) {
  // An empty transport is no transport: the daemon reads it as absent.
  const bool none = !transport || transport->isEmpty();
  if (protocol == u"wireguard") return none;
  if (protocol == u"vless-reality") return none || *transport == u"raw" || *transport == u"xhttp";
  return false;
}

qint64 backoff(qint64 level) { return std::clamp<qint64>(level, 0, kMaxBackoff); }

}  // namespace shared::StartRules
