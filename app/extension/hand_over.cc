#include "extension/hand_over.h"

#include <algorithm>

#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "shared/api_hosts.h"
#include "shared/auto_entry.h"
#include "shared/host_chain.h"
#include "shared/protocol_memory.h"
#include "shared/start_rules.h"

namespace extension {
namespace {

bool isKind(QStringView text) { return text == u"normal" || text == u"stealth"; }

// The bytes as text when they are valid UTF-8.
std::optional<QString> utf8(QByteArrayView data) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(data);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// "<prefix><location id><separator><kind>" as a whole, the id being 1 to 64 of
// [A-Za-z0-9_-]. The id may itself hold the separator "-", so the kind is taken from
// the end.
bool keyedByLocation(const QString& key, QStringView prefix, QChar separator) {
  if (!key.startsWith(prefix)) return false;
  const QStringView rest = QStringView(key).mid(prefix.size());
  const qsizetype cut = rest.lastIndexOf(separator);
  if (cut < 0) return false;
  return isKind(rest.mid(cut + 1)) &&
         tunnelstate::TunnelState::locationID(rest.left(cut).toString());
}

bool twoCapitals(const QString& text) {
  return text.size() == 2 && std::all_of(text.begin(), text.end(), [](QChar c) {
           return c.unicode() >= u'A' && c.unicode() <= u'Z';
         });
}

}  // namespace

bool TunnelState::host(const QString& text) { return shared::StartRules::hostName(text); }

bool TunnelState::memory(QByteArrayView data) {
  if (data.size() > kMaxParsed) return false;
  const auto steps = core::JSONDecoder::api().decode<QList<shared::RememberedStep>>(data);
  return steps && steps->size() <= 50;
}

bool TunnelState::config(QByteArrayView data) {
  if (data.size() > kMaxParsed) return false;
  const auto parsed = nlohmann::json::parse(data.begin(), data.end(), nullptr,
                                            /*allow_exceptions=*/false);
  if (!parsed.is_object()) return false;
  const auto it = parsed.find("locationId");
  return it != parsed.end() && it->is_string();
}

bool TunnelState::networks(QByteArrayView data) {
  if (data.size() > kMaxParsed) return false;
  const auto entries = core::JSONDecoder::api().decode<QList<shared::AutoEntry>>(data);
  if (!entries) return false;
  return std::all_of(entries->begin(), entries->end(), [](const shared::AutoEntry& e) {
    return e.network.toUtf8().size() <= 128 && isKind(e.kind);
  });
}

bool TunnelState::token(const QString& text, qsizetype max) {
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty() || bytes.size() > max) return false;
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 33 && b <= 126;
  });
}

bool TunnelState::item(const QString& key, QByteArrayView data) {
  if (key == u"wg-private-key") return data.size() == 32;
  if (key == u"device-id") {
    const auto text = utf8(data);
    return text && token(*text, 128);
  }
  if (key == u"connect-token") {
    const auto text = utf8(data);
    return text && token(*text, 1024);
  }
  if (key == u"connect-prefetch-normal") return config(data);
  if (keyedByLocation(key, u"connect-", u'-')) return config(data);
  return false;
}

bool TunnelState::value(const QString& key, const StateValue& v) {
  if (const QString* text = v.asString()) {
    if (key == u"protocol") {
      return *text == u"auto" || *text == u"wireguard" || *text == u"vless-reality";
    }
    if (key == u"serverType") {
      return *text == u"auto" || *text == u"stealth" || *text == u"normal";
    }
    if (key == u"clientNetwork.wifi" || key == u"clientNetwork.cellular" ||
        key == u"clientNetwork.other") {
      return shared::ClientNetwork::valid(*text);
    }
    if (key == u"lastGoodHost") return host(*text);
    if (key == u"clientCountry") return twoCapitals(*text);
    if (key == u"lastConfig.normal") return locationID(*text);
    return false;
  }
  if (v.asDate()) {
    return key == u"lastGoodHostAt" || key == u"prefetchAt" || key == u"serverType.stealthUntil" ||
           key == u"entitlementAt" || keyedByLocation(key, u"configAt.", u'.');
  }
  if (v.asBool()) {
    return key == u"directSites" || key == u"onDemand.armed" || key == u"serverType.switchBack" ||
           key == u"serverType.switchDuring" || key == u"serverType.notify" ||
           key == u"serverType.migrated";
  }
  if (const QByteArray* data = v.asData()) {
    if (key == u"protocolMemory") return memory(*data);
    if (key == u"apiHosts") {
      const auto payload = core::JSONDecoder::api().decode<shared::ApiHostsPayload>(*data);
      return payload && payload->hosts.size() <= 64 &&
             std::all_of(payload->hosts.begin(), payload->hosts.end(),
                         [](const shared::ApiHostsPayload::Host& h) { return host(h.host); });
    }
    if (key == u"serverType.networks") return networks(*data);
    if (key == u"entitlement") {
      if (data->size() > kMaxParsed) return false;
      return nlohmann::json::parse(data->begin(), data->end(), nullptr, false).is_object();
    }
    return false;
  }
  if (const StateValue::TextMap* map = v.asMap()) {
    if (key != u"serverType.targets" || map->size() > 2) return false;
    for (auto it = map->begin(); it != map->end(); ++it) {
      if (!isKind(it.key()) || !locationID(it.value())) return false;
    }
    return true;
  }
  return false;  // every int, whatever the key
}

}  // namespace extension
