// The control-protocol records as the application writes and reads them on the daemon's socket.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/json.h"
#include "daemonclient/netkind.h"
#include "shared/api_hosts.h"
#include "shared/connection_report.h"
#include "shared/protocol_memory.h"

namespace daemonclient {

// Every request carries this version; a reply with any other is not understood.
inline constexpr qint64 kProtocolVersion = 1;

// The UTF-8 text of one JSON value of any kind, carried through unread: written in
// its place as that value (not as a quoted text), read back as compact text.
// Integers keep their exact value; the rest of its spelling may change.
struct RawJSON {
  QByteArray data;

  bool operator==(const RawJSON&) const = default;
};

// The device's credentials for the daemon's own service calls.
struct Account {
  QString deviceId;
  QString connectToken;
  QByteArray privateKey;  // the 32-byte WireGuard private key

  bool operator==(const Account&) const = default;
};

// The tunnel preferences. The daemon knows an on-demand flag too; the application
// never sends one.
struct Prefs {
  QString protocol;  // "auto", "wireguard" or "vless-reality"
  bool killSwitch = false;
  bool directSites = false;

  bool operator==(const Prefs&) const = default;
};

// The API host state for the daemon's own service calls.
struct Hosts {
  std::optional<shared::ApiHostsPayload> list;  // the verified signed host list
  std::optional<QString> lastGood;              // the API host that last answered
  std::optional<QDateTime> lastGoodAt;

  bool operator==(const Hosts&) const = default;
};

// The automatic server-kind settings of a start.
struct Auto {
  std::optional<QString> stealth;      // a stealth location id
  std::optional<QString> normal;       // a normal location id to switch to
  std::optional<bool> moveBack;        // ask for a move back to a normal server
  std::optional<bool> switchDuring;    // may switch to normal while stealth runs
  std::optional<qint64> stealthUntil;  // whole seconds since 1970, not a date text
  std::optional<QString> deadStealth;  // a stealth location known not to work

  bool operator==(const Auto&) const = default;
};

// The description of the wanted tunnel.
struct Start {
  RawJSON config;                   // the service's connection answer as it came
  std::optional<RawJSON> fallback;  // another server's answer the daemon may use instead
  Account account;
  Prefs prefs;
  QString country;                                 // two letters; "ZZ" when none is known
  std::optional<QMap<QString, QString>> networks;  // interface kind -> client network id
  std::optional<QList<shared::RememberedStep>> memory;
  Hosts hosts;
  std::optional<RawJSON> routes;        // the direct-routes file as stored
  std::optional<Auto> automatic;        // JSON "auto"
  std::optional<QList<NetKind>> kinds;  // a present empty list is written as []
  std::optional<bool> autoRows;

  bool operator==(const Start&) const = default;
};

// Changes to a running session; each member only when that item changes.
struct Update {
  std::optional<Prefs> prefs;
  std::optional<Account> account;
  std::optional<RawJSON> fallback;
  std::optional<Try> attempt;           // JSON "try"
  std::optional<QList<NetKind>> kinds;  // a present empty list is written as []

  bool operator==(const Update&) const = default;
};

// A request on the caller's vault.
struct Vault {
  bool all = false;  // the whole vault; written only when true
  std::optional<QStringList> get;
  // A value stores those bytes; no value deletes the key.
  std::optional<QMap<QString, std::optional<QByteArray>>> set;

  bool operator==(const Vault&) const = default;
};

struct Request {
  qint64 v = kProtocolVersion;
  QString op;                  // "state", "start", "stop", "update", "open" or "vault"
  std::optional<bool> hold;    // with "stop": keep traffic blocked; only ever true
  std::optional<QString> ack;  // the id of the last batch taken
  std::optional<Start> start;
  std::optional<Update> update;
  std::optional<Vault> vault;

  bool operator==(const Request&) const = default;
};

// Results that the daemon hands out once, until a request acknowledges them.
struct Batch {
  QString id;
  std::optional<QList<shared::ConnectionReport>> reports;
  std::optional<QList<RawJSON>> configs;  // connection answers the daemon fetched itself
  std::optional<QString> notice;
  std::optional<QString> stopReason;
  std::optional<RawJSON> kinds;  // the daemon's per-network kinds, read by NetKind::rows

  bool operator==(const Batch&) const = default;
};

// The daemon's reply to every request.
struct State {
  qint64 v = 0;
  std::optional<QString> error;  // "app", "invalid", "busy" or "vault"
  std::optional<QString> build;
  std::optional<QString> run;  // changes whenever the daemon restarts
  std::optional<QString> status;
  std::optional<bool> blocked;
  std::optional<QString> locationId;
  std::optional<QString> kind;
  std::optional<QString> protocol;
  std::optional<qint64> up;
  std::optional<qint64> down;
  std::optional<QDateTime> connectedAt;
  std::optional<QDateTime> stableSince;
  std::optional<bool> trying;
  std::optional<QList<shared::RememberedStep>> memory;
  std::optional<QString> lastGood;
  std::optional<QDateTime> lastGoodAt;
  std::optional<QDateTime> lastSyncAt;
  std::optional<Batch> batch;
  std::optional<QMap<QString, QByteArray>> vault;

  bool operator==(const State&) const = default;
};

void readJSON(core::json::Reader& r, RawJSON& v);
void writeJSON(core::json::Writer& w, const RawJSON& v);

void readJSON(core::json::Object& o, Account& a);
void writeJSON(core::json::ObjectWriter& o, const Account& a);
void readJSON(core::json::Object& o, Prefs& p);
void writeJSON(core::json::ObjectWriter& o, const Prefs& p);
void writeJSON(core::json::ObjectWriter& o, const Hosts& h);
void writeJSON(core::json::ObjectWriter& o, const Auto& a);
void writeJSON(core::json::ObjectWriter& o, const Start& s);
void writeJSON(core::json::ObjectWriter& o, const Update& u);
void writeJSON(core::json::ObjectWriter& o, const Vault& v);
void writeJSON(core::json::ObjectWriter& o, const Request& r);
void readJSON(core::json::Object& o, Batch& b);
void readJSON(core::json::Object& o, State& s);

}  // namespace daemonclient
