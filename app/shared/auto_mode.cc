#include "shared/auto_mode.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/iso_date.h"
#include "core/keys.h"
#include "shared/host_chain.h"

namespace shared {
namespace {

std::optional<QDateTime> dateOf(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const QString text = QString::fromStdString(value.get<std::string>());
  if (auto d = core::parseInternetDate(text, core::Fraction::None)) return d;
  return core::parseInternetDate(text, core::Fraction::Required);
}

bool flag(const nlohmann::json& object, const char* outer, const char* inner = nullptr) {
  const auto found = object.find(outer);
  if (found == object.end()) return false;
  if (inner == nullptr) return found->is_boolean() && found->get<bool>();
  if (!found->is_object()) return false;
  return flag(*found, inner);
}

bool pinnedAt(const AutoEntry& entry, const QDateTime& now) {
  return entry.pinnedUntil && now < *entry.pinnedUntil;
}

}  // namespace

void readJSON(core::json::Object& o, AutoNotice& n) {
  o.field("move", n.move).field("locationId", n.locationId).field("network", n.network);
}

void writeJSON(core::json::ObjectWriter& o, const AutoNotice& n) {
  o.field("move", n.move).field("locationId", n.locationId).field("network", n.network);
}

QVariantMap StartPlan::options(core::Defaults& defaults) {
  const core::Key<core::Json>& key = core::keys::startPlan;
  const StartPlan plan = defaults.codable<StartPlan>(key).value_or(StartPlan{});
  defaults.remove(key);
  const auto bytes = core::JSONEncoder::api().encode(plan);
  return {{key.name, bytes.value_or(QByteArray("{\"auto\":false}"))}};
}

void readJSON(core::json::Object& o, StartPlan& p) {
  o.field("auto", p.automatic).field("cut", p.cut);
}

void writeJSON(core::json::ObjectWriter& o, const StartPlan& p) {
  o.field("auto", p.automatic).field("cut", p.cut);
}

AutoGate AutoGate::parse(const std::optional<QByteArray>& entitlement, const QDateTime& now) {
  AutoGate gate;
  if (!entitlement) return gate;
  const auto doc = nlohmann::json::parse(entitlement->toStdString(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return gate;
  gate.autoServerType = flag(doc, "features", "autoServerType");
  gate.serving = flag(doc, "serving");
  const auto cycle = doc.find("cycleEnd");
  const auto cycleEnd = cycle == doc.end() ? std::nullopt : dateOf(*cycle);
  if (cycleEnd && now < *cycleEnd) {
    gate.normalThrottled = flag(doc, "normal", "throttled");
    gate.stealthExhausted = flag(doc, "stealth", "exhausted");
  }
  return gate;
}

AutoGate AutoGate::cached(const QDateTime& now, const core::Defaults& defaults) {
  // A missing time counts as the distant past.
  const auto model = defaults.get(core::keys::entitlementAt);
  const auto widget = defaults.get(core::keys::widgetPlanAt);
  const bool widgetNewer = widget && (!model || *widget > *model);
  return parse(defaults.get(widgetNewer ? core::keys::widgetPlan : core::keys::entitlement), now);
}

QList<AutoEntry> AutoRules::pruned(const QList<AutoEntry>& entries, const QDateTime& now) {
  QList<AutoEntry> pinned;
  QList<AutoEntry> others;
  for (const AutoEntry& entry : entries) {
    if (pinnedAt(entry, now)) {
      pinned.push_back(entry);
    } else if (entry.usedAt.secsTo(now) < kKeepSeconds) {
      others.push_back(entry);
    }
  }
  std::stable_sort(others.begin(), others.end(),
                   [](const AutoEntry& a, const AutoEntry& b) { return a.usedAt < b.usedAt; });
  const qsizetype room = std::max<qsizetype>(0, kMaxEntries - pinned.size());
  const qsizetype first = std::max<qsizetype>(0, others.size() - room);
  QList<AutoEntry> out = pinned;
  for (qsizetype i = first; i < others.size(); ++i) out.push_back(others[i]);
  return out;
}

QString AutoPlan::serverKind() const {
  return kind_ == Kind::stealth ? QStringLiteral("stealth") : QStringLiteral("normal");
}

QList<AutoEntry> AutoRules::migrated(const QStringList& networks, const QDateTime& now) {
  QStringList names = networks;
  names.sort();
  names.removeDuplicates();
  QList<AutoEntry> out;
  out.reserve(names.size());
  for (const QString& name : names) {
    AutoEntry e;
    e.network = name;
    e.kind = QStringLiteral("stealth");
    e.since = now;
    e.usedAt = now;
    out.push_back(std::move(e));
  }
  return out;
}

QString AutoRules::choice(const AutoEntry& entry) {
  return entry.pinnedUntil == distantFuture() ? entry.kind : QStringLiteral("auto");
}

void AutoMemory::forget(core::Defaults& defaults) {
  defaults.remove(core::keys::serverTypeNetworks);
  defaults.remove(core::keys::serverTypeToStealthShown);
}

void AutoMemory::write(const AutoEntry& entry, const QDateTime& now, core::Defaults& defaults) {
  QList<AutoEntry> list = networks(defaults);
  list.removeIf([&](const AutoEntry& e) { return e.network == entry.network; });
  list.prepend(entry);
  defaults.setCodable(core::keys::serverTypeNetworks, AutoRules::pruned(list, now));
}

QList<AutoEntry> AutoMemory::networks(const core::Defaults& defaults) {
  QList<AutoEntry> out;
  const auto data = defaults.get(core::keys::serverTypeNetworks);
  if (!data) return out;
  const auto elements = core::json::arrayElements(*data);
  if (!elements) return out;
  for (const QByteArray& element : *elements) {
    if (auto e = core::JSONDecoder::api().decode<AutoEntry>(element)) out.push_back(std::move(*e));
  }
  return out;
}

std::optional<AutoEntry> AutoMemory::entry(const QString& network, const QDateTime& now,
                                           const core::Defaults& defaults) {
  for (AutoEntry& e : AutoRules::pruned(networks(defaults), now)) {
    if (e.network == network) return std::move(e);
  }
  return std::nullopt;
}

QString AutoMemory::networkKey(const QString& interfaceType, const core::Defaults& defaults) {
  return interfaceType + u'|' +
         ClientNetwork::value(interfaceType, defaults).value_or(QStringLiteral("none"));
}

bool AutoMemory::automatic(const AutoGate& gate, const core::Defaults& defaults) {
  return gate.autoServerType && defaults.value(core::keys::serverTypeMigrated) &&
         defaults.value(core::keys::serverType) == u"auto";
}

QMap<QString, QString> AutoMemory::targets(const core::Defaults& defaults) {
  return defaults.get(core::keys::serverTypeTargets).value_or(QMap<QString, QString>{});
}

bool AutoMemory::switchDuring(const core::Defaults& defaults) {
  return defaults.value(core::keys::serverTypeSwitchDuring);
}

std::optional<QDateTime> AutoMemory::stealthUntil(const core::Defaults& defaults) {
  return defaults.get(core::keys::serverTypeStealthUntil);
}

bool AutoMemory::notify(const core::Defaults& defaults) {
  return defaults.value(core::keys::serverTypeNotify);
}

bool AutoMemory::switchBack(const core::Defaults& defaults) {
  return defaults.get(core::keys::serverTypeSwitchBack).value_or(true);
}

}  // namespace shared
