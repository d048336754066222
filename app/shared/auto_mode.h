// Automatic server-kind mode: the rules over the per-network memory, its settings, the
// entitlement gate, and the records a connection start and a move carry.
#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/defaults.h"
#include "core/json.h"
#include "shared/auto_entry.h"

namespace shared {

// A move between normal and stealth that the tunnel side made (keys::serverTypeNotice).
struct AutoNotice {
  QString move;  // "toNormal" or "toStealth"
  QString locationId;
  QString network;

  bool operator==(const AutoNotice&) const = default;
};

void readJSON(core::json::Object& o, AutoNotice& n);
void writeJSON(core::json::ObjectWriter& o, const AutoNotice& n);

// The automatic decision of one connection start (keys::startPlan), written by the
// connect road and taken once by the tunnel back end.
struct StartPlan {
  bool automatic = false;     // JSON "auto"
  std::optional<double> cut;  // present: a normal-first start that may move back

  bool operator==(const StartPlan&) const = default;

  // Takes the stored plan (a plan without auto and cut when there is none or it does
  // not read), removes it, and returns {its key: its JSON bytes}.
  static QVariantMap options(core::Defaults& defaults);
};

void readJSON(core::json::Object& o, StartPlan& p);
void writeJSON(core::json::ObjectWriter& o, const StartPlan& p);

// What the entitlement says about automatic mode.
struct AutoGate {
  bool autoServerType = false;    // the service offers the server type "auto"
  bool serving = false;           // the account is being served
  bool normalThrottled = false;   // normal data throttled in a cycle that has not ended
  bool stealthExhausted = false;  // stealth allowance used up in a cycle that has not ended

  bool operator==(const AutoGate&) const = default;

  // The gate of a stored entitlement document. Each fact reads as false when its
  // member is missing or of another type; the meters count only while the document's
  // "cycleEnd" lies after `now`. No document, or one that is not a JSON object,
  // gives a gate of four falses.
  static AutoGate parse(const std::optional<QByteArray>& entitlement, const QDateTime& now);
  // The gate of the newer of the two stored copies (keys::entitlement with its time,
  // keys::widgetPlan with its time; a tie reads the entitlement).
  static AutoGate cached(const QDateTime& now, const core::Defaults& defaults);
};

// The automatic decision of one connect attempt; not stored.
class AutoPlan {
 public:
  enum class Kind {
    normal,       // the normal kind; `fallback`: stealth may follow when normal fails
    normalFirst,  // the normal kind, moving back to stealth when it does not hold
    stealth,
  };

  static AutoPlan normal(bool fallback) { return AutoPlan(Kind::normal, fallback); }
  static AutoPlan normalFirst() { return AutoPlan(Kind::normalFirst, false); }
  static AutoPlan stealth() { return AutoPlan(Kind::stealth, false); }

  [[nodiscard]] Kind kind() const { return kind_; }
  // Only a normal plan carries it; false for the others.
  [[nodiscard]] bool fallback() const { return fallback_; }
  // The server kind the plan connects on: "normal" or "stealth".
  [[nodiscard]] QString serverKind() const;

  bool operator==(const AutoPlan&) const = default;

 private:
  AutoPlan(Kind kind, bool fallback) : kind_(kind), fallback_(fallback) {}

  Kind kind_;
  bool fallback_;
};

// Pure rules over the stored per-network list.
namespace AutoRules {

inline constexpr qint64 kKeepSeconds = 2'592'000;  // 30 days since last use
inline constexpr qsizetype kMaxEntries = 50;
// The wait in days before the next try of a normal server, chosen by an entry's
// backoff (the last one for every higher backoff).
inline constexpr std::array<int, 4> backoffDays = {1, 3, 7, 30};

// The list as it may be stored: the entries pinned at `now` (in input order), then
// of the others those used less than 30 days ago, the most recent ones up to 50 in
// all, earliest first.
QList<AutoEntry> pruned(const QList<AutoEntry>& entries, const QDateTime& now);

// One unpinned stealth entry, used `now`, per distinct network key, in ascending
// order of the keys.
QList<AutoEntry> migrated(const QStringList& networks, const QDateTime& now);

// What the list of remembered networks shows for an entry: its kind when the user
// pinned it (a pin without end), else "auto", even while a timed pin holds.
QString choice(const AutoEntry& entry);

}  // namespace AutoRules

// Accessors of the automatic-mode settings; every call reads the store afresh.
namespace AutoMemory {

// Forgets every remembered network: the per-network memory and the networks on which a
// move to stealth was already told.
void forget(core::Defaults& defaults);
// Stores `entry` in front of the list, in the place of the network's older entry, and
// prunes the list at `now`.
void write(const AutoEntry& entry, const QDateTime& now, core::Defaults& defaults);

// keys::serverTypeNetworks; empty when absent or not a JSON array. An element that
// does not decode is skipped, so one damaged entry does not cost the others (nor,
// at the next write, every remembered network and pin).
QList<AutoEntry> networks(const core::Defaults& defaults);
// The remembered entry of a network key (exact, case-sensitive): the first one of
// the pruned list; the store is not rewritten.
std::optional<AutoEntry> entry(const QString& network, const QDateTime& now,
                               const core::Defaults& defaults);
// The key of the current network: the interface kind, "|", and the service's name of
// the network stored for that kind, or "none".
QString networkKey(const QString& interfaceType, const core::Defaults& defaults);
// The gate allows "auto", keys::serverTypeMigrated is true and keys::serverType is "auto".
bool automatic(const AutoGate& gate, const core::Defaults& defaults);
// keys::serverTypeTargets (a dictionary value, not JSON): kind ("normal", "stealth") to the
// location last used for it; empty when absent.
QMap<QString, QString> targets(const core::Defaults& defaults);
// keys::serverTypeSwitchDuring; false unless the Boolean true is stored.
bool switchDuring(const core::Defaults& defaults);
// keys::serverTypeStealthUntil.
std::optional<QDateTime> stealthUntil(const core::Defaults& defaults);
// keys::serverTypeNotify; true unless the Boolean false is stored.
bool notify(const core::Defaults& defaults);
// keys::serverTypeSwitchBack; true unless the Boolean false is stored.
bool switchBack(const core::Defaults& defaults);

}  // namespace AutoMemory

}  // namespace shared
