// Why the tunnel extension ended a tunnel by itself: its stop error read as a cause.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace extension {

// The error the extension last stopped the tunnel with, as the system reports it: a
// domain, a code and user information ("at" a date, "row" a text, "failures" an
// integer).
struct ProviderError {
  QString domain;
  qint64 code = 0;
  QVariantMap userInfo;
};

// The causes; the raw values are the extension's codes and are not contiguous.
class TunnelStop {
 public:
  enum Cause : int {
    User = 1,
    Plain = 2,
    Held = 3,
    ServerUnreachable = 10,
    PlanExpired = 11,
    AccountBlocked = 13,
    TokenInvalid = 14,
    StealthAllowanceUsed = 15,
    MachineFull = 16,
    LocationUnavailable = 17,
  };

  // The domain of the extension's stop errors.
  static constexpr const char* kDomain = "org.tolvo.tunnel";

  // The cause for a code; none for any code outside the table.
  static std::optional<TunnelStop> fromRawValue(qint64 raw);
  // The cause of the error: none without one, in another domain, with an unknown
  // code, or when its "at" lies before `since` (a stop of an earlier session).
  static std::optional<TunnelStop> from(const std::optional<ProviderError>& error,
                                        const QDateTime& since);
  // The error's "row" when it is a text and a valid row key.
  static std::optional<QString> row(const std::optional<ProviderError>& error);

  [[nodiscard]] Cause cause() const { return cause_; }
  [[nodiscard]] int rawValue() const { return cause_; }
  // The service reason code to show; none for user, plain and held.
  [[nodiscard]] std::optional<QString> reason() const;
  // The word to store as the on-demand hold: "USER" for user and held, else the reason.
  [[nodiscard]] std::optional<QString> hold() const;

  bool operator==(const TunnelStop&) const = default;

 private:
  explicit TunnelStop(Cause cause) : cause_(cause) {}
  Cause cause_;
};

}  // namespace extension
