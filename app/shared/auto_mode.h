// Automatic server-kind mode: the rules over the per-network memory, its settings, the
// entitlement gate, and the records a connection start and a move carry.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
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

// Pure rules over the stored per-network list.
namespace AutoRules {

inline constexpr qint64 kKeepSeconds = 2'592'000;  // 30 days since last use
inline constexpr qsizetype kMaxEntries = 50;

// The list as it may be stored: the entries pinned at `now` (in input order), then
// of the others those used less than 30 days ago, the most recent ones up to 50 in
// all, earliest first.
QList<AutoEntry> pruned(const QList<AutoEntry>& entries, const QDateTime& now);

}  // namespace AutoRules

// Read accessors of the automatic-mode settings; every call reads the store afresh.
namespace AutoMemory {

// keys::serverTypeNetworks; empty when absent or undecodable (one bad entry spoils all).
QList<AutoEntry> networks(const core::Defaults& defaults);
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

}  // namespace AutoMemory

}  // namespace shared
