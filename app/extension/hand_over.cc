/*
 * Decides whether a vault item or a defaults value may cross to the extension, from its key and
 * the shape of its content. Both entry points, item and value, work as allow lists: the key picks
 * a check, and a key with no branch ends in false, so a new key passes nothing until it gets one.
 * The smaller checks on hosts, tokens and JSON do the work for them. No state is kept between
 * calls, so they can run in any order.
 */
#include "extension/hand_over.h"

#include <algorithm>

#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/keys.h"
#include "shared/api_hosts.h"
#include "shared/auto_entry.h"
#include "shared/host_chain.h"
#include "shared/protocol_memory.h"

namespace extension {
namespace {

// ASCII only, on purpose narrower than QChar's own letter test, which accepts the letters of other
// scripts.
bool letterOrDigit(char16_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isKind(QStringView text) { return text == u"normal" || text == u"stealth"; }

// The bytes as text when they are valid UTF-8.
std::optional<QString> utf8(QByteArrayView data) {
  // Stateless makes a sequence cut off at the end count as an error, where a stateful decoder
  // would wait for the rest.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding runs on this assignment, so hasError() means something only after it.
  QString text = decoder.decode(data);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// "<location id><separator><kind>" as a whole, the id being 1 to 64 of
// [A-Za-z0-9_-]. The id may itself hold the separator "-", so the kind is taken from
// the end.
bool locationAndKind(QStringView rest, QChar separator) {
  // With "-", "eu-west-1-stealth" is cut at index 9 into "eu-west-1" and "stealth"; a cut at the
  // first hyphen would leave "west-1-stealth" as the kind.
  const qsizetype cut = rest.lastIndexOf(separator);
  // Without a separator, cut + 1 would be 0 and the whole text would be tested as a kind.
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

bool TunnelState::host(const QString& text) {
  // The empty case must leave here, because front() and back() below need at least one character.
  if (text.isEmpty() || text.size() > 253) return false;
  if (!letterOrDigit(text.front().unicode()) || !letterOrDigit(text.back().unicode())) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return letterOrDigit(u) || u == u'.' || u == u'-';
  });
}

bool TunnelState::memory(QByteArrayView data) {
  // The size is tested before parsing, so an oversized input costs no parse.
  if (data.size() > kMaxParsed) return false;
  const auto steps = core::JSONDecoder::api().decode<QList<shared::RememberedStep>>(data);
  return steps && steps->size() <= 50;
}

bool TunnelState::config(QByteArrayView data) {
  if (data.size() > kMaxParsed) return false;
  // With exceptions off, broken JSON comes back as a discarded value, which is not an object and
  // leaves by the same return as an array or a number.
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
  // An empty list passes. The limit counts UTF-8 bytes, not characters: 64 two-byte letters
  // already fill the 128.
  return std::all_of(entries->begin(), entries->end(), [](const shared::AutoEntry& e) {
    return e.network.toUtf8().size() <= 128 && isKind(e.kind);
  });
}

bool TunnelState::token(const QString& text, qsizetype max) {
  // Any character outside ASCII becomes bytes of 128 and above here, so the range test below
  // refuses it along with spaces and control characters.
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty() || bytes.size() > max) return false;
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 33 && b <= 126;
  });
}

bool TunnelState::item(const QString& key, QByteArrayView data) {
  // The raw key of exactly 32 bytes; its base64 text, 44 characters long, is refused.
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
  static constexpr QStringView kAnswer = u"connect-";
  // "connect-de-stealth" leaves "de-stealth", which must split into a location id and a kind
  // before the content is parsed.
  if (key.startsWith(kAnswer) && locationAndKind(QStringView(key).mid(kAnswer.size()), u'-')) {
    return config(data);
  }
  return false;
}

bool TunnelState::value(const QString& key, const StateValue& v) {
  namespace keys = core::keys;
  // Each case returns inside its own block, so a key paired with the wrong case, such as a text
  // under a date key, ends in false.
  if (const QString* text = v.asString()) {
    if (key == keys::protocol.name) {
      return *text == u"auto" || *text == u"wireguard" || *text == u"vless-reality";
    }
    if (key == keys::serverType.name) {
      return *text == u"auto" || *text == u"stealth" || *text == u"normal";
    }
    if (key == keys::clientNetwork(QStringLiteral("wifi")).name ||
        key == keys::clientNetwork(QStringLiteral("cellular")).name ||
        key == keys::clientNetwork(QStringLiteral("other")).name) {
      return shared::ClientNetwork::valid(*text);
    }
    if (key == keys::lastGoodHost.name) return host(*text);
    if (key == keys::clientCountry.name) return twoCapitals(*text);
    // The text stored under this key is a location id, not the configuration itself.
    if (key == keys::lastConfig(QStringLiteral("normal")).name) return locationID(*text);
    return false;
  }
  if (v.asDate()) {
    // In these keys a dot parts the id from the kind, where the vault keys use a hyphen.
    const auto configAt = keys::configAtSuffix(key);
    return key == keys::lastGoodHostAt.name || key == keys::prefetchAt.name ||
           key == keys::serverTypeStealthUntil.name || key == keys::entitlementAt.name ||
           (configAt && locationAndKind(*configAt, u'.'));
  }
  if (v.asBool()) {
    return key == keys::directSites.name || key == keys::onDemandArmed.name ||
           key == keys::serverTypeSwitchBack.name || key == keys::serverTypeSwitchDuring.name ||
           key == keys::serverTypeNotify.name || key == keys::serverTypeMigrated.name;
  }
  if (const QByteArray* data = v.asData()) {
    if (key == keys::protocolMemory.name) return memory(*data);
    // One host that fails refuses the whole list; an empty list passes.
    if (key == keys::apiHosts.name) {
      const auto payload = core::JSONDecoder::api().decode<shared::ApiHostsPayload>(*data);
      return payload && payload->hosts.size() <= 64 &&
             std::all_of(payload->hosts.begin(), payload->hosts.end(),
                         [](const shared::ApiHostsPayload::Host& h) { return host(h.host); });
    }
    if (key == keys::serverTypeNetworks.name) return networks(*data);
    if (key == keys::entitlement.name) {
      if (data->size() > kMaxParsed) return false;
      // Any JSON object will do; its members are not looked at.
      return nlohmann::json::parse(data->begin(), data->end(), nullptr, false).is_object();
    }
    return false;
  }
  if (const StateValue::TextMap* map = v.asMap()) {
    // There are two kinds, so a third entry would need a key that is neither. An empty map passes.
    if (key != keys::serverTypeTargets.name || map->size() > 2) return false;
    for (auto it = map->begin(); it != map->end(); ++it) {
      if (!isKind(it.key()) || !locationID(it.value())) return false;
    }
    return true;
  }
  return false;  // every int, whatever the key
}

}  // namespace extension
