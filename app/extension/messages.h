// The provider messages between the application and the tunnel extension: request,
// reply, and the batch of results a reply can carry.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/defaults.h"
#include "extension/property_list.h"
#include "shared/auto_mode.h"
#include "shared/normal_try.h"
#include "shared/secret_store.h"

namespace extension {

// From the application. Optional fields are left out when absent; the others are
// always written.
struct TunnelRequest {
  qint64 v = 1;
  std::optional<QString> ack;          // the last batch id taken, set just before sending
  std::optional<QByteArray> snapshot;  // an encoded snapshot, when it changed
  bool reapply = false;                // apply the routing preferences again
  bool wipe = false;                   // discard the application state the extension holds
  std::optional<QString> tryNormal;    // a location id to try while on stealth

  bool operator==(const TunnelRequest&) const = default;
};

// Results the extension collected for the application, taken once by id.
struct TunnelBatch {
  // One connection configuration the extension fetched from the service.
  struct Config {
    QString locationId;
    QString kind;    // "normal" or "stealth"
    QByteArray raw;  // the service's answer, unchanged
    QDateTime at;

    bool operator==(const Config&) const = default;
  };

  QString id;
  std::optional<QByteArray> reports;  // JSON list of connection reports
  QList<Config> configs;
  std::optional<QString> notice;
  std::optional<shared::NormalTry::Outcome> tryOutcome;
  std::optional<shared::AutoNotice> autoNotice;
  std::optional<QByteArray> networks;  // JSON list of per-network entries

  bool operator==(const TunnelBatch&) const = default;
};

// From the extension.
struct TunnelReply {
  qint64 v = 1;
  qint64 up = 0;    // bytes sent by the running tunnel
  qint64 down = 0;  // bytes received
  std::optional<QString> proto;
  std::optional<QByteArray> memory;  // JSON list of remembered protocol steps
  std::optional<QString> lastGoodHost;
  std::optional<QDateTime> lastGoodHostAt;
  std::optional<QDateTime> lastSyncAt;
  std::optional<TunnelBatch> batch;
  std::optional<bool> tryTaken;
  std::optional<QDateTime> stableSince;
  std::optional<bool> trying;
  std::optional<QString> row;
  std::optional<bool> startVoid;

  // Takes the reply into the application: mirrors the tunnel's live facts into the
  // defaults, adopts the memory and the last good host, and, once per batch id, the
  // batch's reports, configurations, notices, try outcome and per-network memory.
  // Every value is checked first; one that fails is dropped and the rest applied.
  // The result is the notice that was stored ("STEALTH_SWITCH"), or nothing.
  std::optional<QString> apply(const QDateTime& now, shared::SecretStore& vault,
                               core::Defaults& defaults) const;

  bool operator==(const TunnelReply&) const = default;
};

void toPlist(plist::DictWriter& w, const TunnelRequest& r);
void fromPlist(plist::DictReader& r, TunnelRequest& q);
void toPlist(plist::DictWriter& w, const TunnelBatch::Config& c);
void fromPlist(plist::DictReader& r, TunnelBatch::Config& c);
void toPlist(plist::DictWriter& w, const TunnelBatch& b);
void fromPlist(plist::DictReader& r, TunnelBatch& b);
void toPlist(plist::DictWriter& w, const TunnelReply& p);
void fromPlist(plist::DictReader& r, TunnelReply& p);

namespace plist {
// The shared records carried inside a batch, as dictionaries of texts.
void toPlist(DictWriter& w, const shared::NormalTry::Outcome& o);
void fromPlist(DictReader& r, shared::NormalTry::Outcome& o);
void toPlist(DictWriter& w, const shared::AutoNotice& n);
void fromPlist(DictReader& r, shared::AutoNotice& n);
}  // namespace plist

}  // namespace extension
