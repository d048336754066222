/*
 * Gathers the vault items, defaults values and route file that the tunnel extension works from,
 * and turns them into a property list and back. The configuration keys are settled first, because
 * they decide both which vault items and which configuration times are read. What is found in the
 * vault or the defaults enters the snapshot only after the TunnelState check for its key. Two
 * snapshots can then be compared without the values that the extension reports back itself.
 * Encoding and decoding go through plist::write and plist::read, which call the toPlist and
 * fromPlist overloads at the end.
 */
#include "extension/snapshot.h"

#include <algorithm>

#include <QFile>

#include "core/keys.h"
#include "extension/hand_over.h"
#include "shared/auto_mode.h"

namespace extension {
namespace {

// Looked up for every snapshot, whichever configuration the tunnel uses.
const QStringList kFixedItems = {QStringLiteral("wg-private-key"), QStringLiteral("device-id"),
                                 QStringLiteral("connect-token"),
                                 QStringLiteral("connect-prefetch-normal")};

// "configAt.<id>.<kind>" for "connect-<id>-<kind>"; nothing for any other key.
std::optional<QString> configTimeKey(const QString& configKey) {
  static const QString prefix = QStringLiteral("connect-");
  if (!configKey.startsWith(prefix)) return std::nullopt;
  const QStringView rest = QStringView(configKey).mid(prefix.size());
  // An id may itself contain hyphens, so the kind is split off at the last one:
  // "connect-us-east-normal" gives the id "us-east" and the kind "normal".
  const qsizetype cut = rest.lastIndexOf(u'-');
  // Covers both a missing hyphen ("connect-token", cut -1) and an empty id ("connect--normal", cut
  // 0).
  if (cut <= 0) return std::nullopt;
  const QStringView id = rest.left(cut);
  const QStringView kind = rest.mid(cut + 1);
  if (kind != u"normal" && kind != u"stealth") return std::nullopt;
  // Compared by code unit so that only ASCII letters and digits pass; QChar's own letter test
  // would let in other alphabets.
  const bool idChars = std::all_of(id.begin(), id.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'-';
  });
  if (!idChars) return std::nullopt;
  return core::keys::configAt(id.toString(), kind.toString()).name;
}

// Works on its own copy, so the snapshot's map stays whole. Entries go with their keys, so a
// listed key present on one side only makes no difference to a comparison either.
template <typename K, typename V>
std::map<K, V> without(std::map<K, V> map, const QSet<QString>& keys) {
  std::erase_if(map, [&keys](const auto& entry) { return keys.contains(entry.first); });
  return map;
}

}  // namespace

// Built once, on the first call. Configuration times are not in this list because their keys
// contain a location id; current() adds them for the configurations at hand.
const QStringList& TunnelSnapshot::valueKeys() {
  static const QStringList names = [] {
    QStringList out;
    namespace keys = core::keys;
    for (const char* kind : {"wifi", "cellular", "other"}) {
      out.push_back(keys::clientNetwork(QString::fromLatin1(kind)).name);
    }
    for (const QString& key : {keys::protocol.name,
                               keys::directSites.name,
                               keys::protocolMemory.name,
                               keys::apiHosts.name,
                               keys::lastGoodHost.name,
                               keys::lastGoodHostAt.name,
                               keys::clientCountry.name,
                               keys::prefetchAt.name,
                               keys::lastConfig(QStringLiteral("normal")).name,
                               keys::onDemandArmed.name,
                               keys::serverType.name,
                               keys::serverTypeMigrated.name,
                               keys::serverTypeSwitchBack.name,
                               keys::serverTypeSwitchDuring.name,
                               keys::serverTypeNotify.name,
                               keys::serverTypeStealthUntil.name,
                               keys::serverTypeNetworks.name,
                               keys::serverTypeTargets.name,
                               keys::entitlement.name,
                               keys::entitlementAt.name}) {
      out.push_back(key);
    }
    return out;
  }();
  return names;
}

// These are values that TunnelReply::apply stores from the extension's replies. If they counted in
// the comparison, taking a reply could by itself make the snapshot look changed.
const QSet<QString>& TunnelSnapshot::extensionOwned() {
  static const QSet<QString> keys = {core::keys::protocolMemory.name, core::keys::lastGoodHost.name,
                                     core::keys::lastGoodHostAt.name};
  return keys;
}

TunnelSnapshot TunnelSnapshot::current(const QString& configRef, shared::SecretStore& vault,
                                       const core::Defaults& defaults, const QString& routesFile) {
  // The tunnel's own configuration comes first, then the last normal one, then the target of each
  // kind. The first two may be the same key; it is then read twice but still gives one entry, as
  // the maps are filled by key.
  QStringList configKeys = {configRef};
  if (const auto last = defaults.get(core::keys::lastConfig(QStringLiteral("normal")))) {
    configKeys.push_back(QStringLiteral("connect-%1-normal").arg(*last));
  }
  // QMap iterates its kinds in ascending order already.
  const QMap<QString, QString> targets = shared::AutoMemory::targets(defaults);
  for (auto it = targets.begin(); it != targets.end(); ++it) {
    // Kind and id come from stored defaults and are about to form a vault key, so both are checked
    // before the key is built.
    if (it.key() != u"normal" && it.key() != u"stealth") continue;
    if (!TunnelState::locationID(it.value())) continue;
    const QString key = QStringLiteral("connect-%1-%2").arg(it.value(), it.key());
    if (!configKeys.contains(key)) configKeys.push_back(key);
  }

  TunnelSnapshot out;
  for (const QString& key : kFixedItems + configKeys) {
    const auto bytes = vault.get(key);
    if (bytes && TunnelState::item(key, *bytes)) out.items.insert_or_assign(key, *bytes);
  }

  QStringList valueKeysToRead = valueKeys();
  // Derived from the key's text alone; a reference not of the form "connect-<id>-<kind>" simply
  // adds no time.
  for (const QString& key : configKeys) {
    if (const auto timeKey = configTimeKey(key)) valueKeysToRead.push_back(*timeKey);
  }
  for (const QString& key : valueKeysToRead) {
    const auto value = StateValue::from(defaults.object(key));
    if (value && TunnelState::value(key, *value)) out.values.insert_or_assign(key, *value);
  }

  if (defaults.value(core::keys::clientCountry) == u"IR") {
    QFile file(routesFile);
    if (file.open(QIODevice::ReadOnly)) {
      QByteArray bytes = file.readAll();
      // readAll() returns what it got even when reading breaks off, so the error state is asked
      // separately: no routes are preferred to a truncated file.
      if (file.error() == QFileDevice::NoError) out.routes = std::move(bytes);
    }
  }
  return out;
}

// With no other snapshot the answer is false, so a first one counts as different.
bool TunnelSnapshot::sameForExtension(const std::optional<TunnelSnapshot>& other) const {
  if (!other) return false;
  if (items != other->items || routes != other->routes) return false;
  return without(values, extensionOwned()) == without(other->values, extensionOwned());
}

std::expected<QByteArray, QString> TunnelSnapshot::encoded() const { return plist::write(*this); }

std::expected<TunnelSnapshot, QString> TunnelSnapshot::decoded(QByteArrayView bytes) {
  return plist::read<TunnelSnapshot>(bytes);
}

void toPlist(plist::DictWriter& w, const TunnelSnapshot& s) {
  plist::Dict items;
  for (const auto& [key, bytes] : s.items) items.emplace(key, plist::Value(bytes));
  plist::Dict values;
  for (const auto& [key, value] : s.values) {
    // Encoding gives nothing for a value without a property-list form, such as an invalid date.
    // One such value fails the whole snapshot, reported under "values".
    auto encoded = plist::encode(value);
    if (!encoded) return w.fail("values");
    values.emplace(key, std::move(*encoded));
  }
  w.put("v", s.v).put("items", items).put("values", values).put("routes", s.routes);
}

void fromPlist(plist::DictReader& r, TunnelSnapshot& s) {
  plist::Dict items;
  plist::Dict values;
  // The two maps are first read as plain dictionaries, since their keys are not known in advance;
  // the entries are converted below. After a first error the remaining calls do nothing, so one
  // check at the end is enough.
  r.required("v", s.v)
      .required("items", items)
      .required("values", values)
      .optional("routes", s.routes);
  if (r.error()) return;
  s.items.clear();
  for (const auto& [key, value] : items) {
    const QByteArray* bytes = value.get<QByteArray>();
    // One entry of the wrong type fails the whole read. The record may be partly filled by then,
    // but plist::read returns only the error.
    if (!bytes) return r.fail(QStringLiteral("\"items\": \"%1\" is not data").arg(key));
    s.items.emplace(key, *bytes);
  }
  s.values.clear();
  for (const auto& [key, value] : values) {
    StateValue decoded;
    QString why;
    if (!plist::decode(value, decoded, why)) {
      // The messages nest from the outside in: a text where the date of key k belongs reads
      // "values": "k": "date": "_0": wrong type.
      return r.fail(QStringLiteral("\"values\": \"%1\": %2").arg(key, why));
    }
    s.values.emplace(key, std::move(decoded));
  }
}

}  // namespace extension
