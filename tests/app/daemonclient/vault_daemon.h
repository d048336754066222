// A stand-in for the daemon's "vault" op: one user's vault in a map, with the daemon's
// request checks and limits, served over a test listener or answered in process.
#pragma once

#include <mutex>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "app/daemonclient/test_listener.h"

namespace daemonclient::testing {

class VaultDaemon {
 public:
  // What the daemon does instead of serving, until cleared.
  enum class Fault {
    None,
    NoReply,  // reads the request and closes without a reply
    Refuse,   // answers every request with the error "vault", changing nothing
    Busy,     // answers with the error "busy", which no vault request should get
  };

  // The daemon's limits on a vault after a change.
  static constexpr int kMaxKeys = 64;
  static constexpr qsizetype kMaxBytes = 262144;

  VaultDaemon();

  [[nodiscard]] QString path() const { return listener_.path(); }

  // The vault as it stands; put() stores as if an earlier run had.
  void put(const QString& key, const QByteArray& value);
  [[nodiscard]] QMap<QString, QByteArray> contents() const;

  void setFault(Fault fault);

  // The reply to one request line, or none for no reply.
  std::optional<QByteArray> answer(const QByteArray& request);

  // Requests read so far, whether served or not, as sent (newline included).
  [[nodiscard]] QList<QByteArray> requests() const;
  // Of those, the ones that asked for the whole vault, and the ones carrying changes.
  [[nodiscard]] int loads() const;
  [[nodiscard]] int writes() const;

 private:
  void serve(Connection& connection);

  mutable std::mutex mutex_;  // guards everything below
  QMap<QString, QByteArray> vault_;
  QList<QByteArray> requests_;
  Fault fault_ = Fault::None;
  int loads_ = 0;
  int writes_ = 0;
  // Last, so that it stops serving before the state above goes.
  TestListener listener_;
};

}  // namespace daemonclient::testing
