// The small values the application model holds and the screens switch on.
#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

#include "core/location.h"

namespace model {
Q_NAMESPACE

// The main window's stage; the model computes it.
enum class Stage { onboarding, privacy, signIn, vpnPermission, home, blocked, deleted };
Q_ENUM_NS(Stage)

// The server type the user chose: the automatic choice between the kinds, or one kind
// always. Stored and sent as "auto", "stealth" and "normal" (rawValue()).
enum class ServerType { automatic, stealth, normal };
Q_ENUM_NS(ServerType)

// Where the application stands with its updates. The cases before `none` block it
// until an update is installed; callers compare against `none` by this order.
enum class UpdateState { required, osTooOld, none, available };
Q_ENUM_NS(UpdateState)

// A sheet of the main window. Its raw value is its name.
enum class SheetKind { details, deviceLimit, update, whatsNew };
Q_ENUM_NS(SheetKind)

// One page of the settings navigation.
enum class Route {
  settings,
  plan,
  usage,
  devices,
  protocolChoice,
  language,
  theme,
  style,
  about,
  licences,
  disclosure,
  deleteAccount,
  deviceCode,
  password,
  shield,
  shieldReport,
};
Q_ENUM_NS(Route)

// The sheet named by `raw` exactly (case matters); none for any other text.
std::optional<SheetKind> sheetKindFrom(QStringView raw);
QString rawValue(SheetKind kind);

// The server type stored as `raw` exactly ("auto", "stealth", "normal"); none for any
// other text.
std::optional<ServerType> serverTypeFrom(QStringView raw);
// The text that stores and sends `type`.
QString rawValue(ServerType type);
// The localisation key that names `type` ("serverType.auto", …).
QString titleKey(ServerType type);

// The connection state shown everywhere. Only `error` carries a code: a service or
// stop code ("PLAN_EXPIRED") or one of the model's own ("local.API_UNREACHABLE").
class Conn {
  Q_GADGET
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(QString code READ code CONSTANT)

 public:
  enum class Kind { error, disconnected, connecting, connected, reasserting, disconnecting };
  Q_ENUM(Kind)

  Conn() = default;
  static Conn error(QString code) { return Conn(Kind::error, std::move(code)); }
  static Conn disconnected() { return Conn(Kind::disconnected); }
  static Conn connecting() { return Conn(Kind::connecting); }
  static Conn connected() { return Conn(Kind::connected); }
  static Conn reasserting() { return Conn(Kind::reasserting); }
  static Conn disconnecting() { return Conn(Kind::disconnecting); }

  [[nodiscard]] Kind kind() const { return kind_; }
  // The error's code; empty for every other case.
  [[nodiscard]] QString code() const { return code_; }
  [[nodiscard]] bool is(Kind kind) const { return kind_ == kind; }
  // The tunnel runs: connected, or reasserting a connection it had.
  [[nodiscard]] bool runs() const { return is(Kind::connected) || is(Kind::reasserting); }
  // The tunnel runs or is coming up.
  [[nodiscard]] bool busy() const { return runs() || is(Kind::connecting); }

  bool operator==(const Conn&) const = default;

 private:
  explicit Conn(Kind kind, QString code = {}) : kind_(kind), code_(std::move(code)) {}

  Kind kind_ = Kind::disconnected;
  QString code_;
};

// The one-tap suggestion after a busy or failed server. Only the first two cases
// carry a row.
class ConnectOffer {
  Q_GADGET
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(QString locationId READ locationId CONSTANT)

 public:
  enum class Kind { connectTo, connectStealth, connectNormally, connectNormalServer };
  Q_ENUM(Kind)

  ConnectOffer() = default;
  static ConnectOffer connectTo(core::RowKey row) { return {Kind::connectTo, std::move(row)}; }
  static ConnectOffer connectStealth(core::RowKey row) {
    return {Kind::connectStealth, std::move(row)};
  }
  static ConnectOffer connectNormally() { return {Kind::connectNormally, {}}; }
  static ConnectOffer connectNormalServer() { return {Kind::connectNormalServer, {}}; }

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] const core::RowKey& row() const { return row_; }
  [[nodiscard]] QString locationId() const { return row_.id; }

  bool operator==(const ConnectOffer&) const = default;

 private:
  ConnectOffer(Kind kind, core::RowKey row) : kind_(kind), row_(std::move(row)) {}

  Kind kind_ = Kind::connectNormally;
  core::RowKey row_;
};

// The server-type notice of the home screen.
class ServerNotice {
  Q_GADGET
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(QString locationId READ locationId CONSTANT)
  Q_PROPERTY(QString network READ network CONSTANT)

 public:
  enum class Kind { toNormal, toStealth, busyStealth, migrated };
  Q_ENUM(Kind)

  ServerNotice() = default;
  // Automatic mode moved the connection on this network (its key) to a normal server.
  static ServerNotice toNormal(core::RowKey row, QString network) {
    return {Kind::toNormal, std::move(row), std::move(network)};
  }
  static ServerNotice toStealth(core::RowKey row) { return {Kind::toStealth, std::move(row), {}}; }
  static ServerNotice busyStealth(core::RowKey row) {
    return {Kind::busyStealth, std::move(row), {}};
  }
  static ServerNotice migrated() { return {Kind::migrated, {}, {}}; }

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] const core::RowKey& row() const { return row_; }
  [[nodiscard]] QString locationId() const { return row_.id; }
  [[nodiscard]] QString network() const { return network_; }

  bool operator==(const ServerNotice&) const = default;

 private:
  ServerNotice(Kind kind, core::RowKey row, QString network)
      : kind_(kind), row_(std::move(row)), network_(std::move(network)) {}

  Kind kind_ = Kind::migrated;
  core::RowKey row_;
  QString network_;
};

// An alert of the main window. Each one is new: it has its own id and no equality,
// so showing the same words again is a change the window sees.
class AlertInfo {
  Q_GADGET
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString body READ bodyText CONSTANT)

 public:
  struct Action {
    QString label;
    bool destructive = false;
    std::function<void()> run;
  };

  AlertInfo() = default;
  AlertInfo(QString title_, std::optional<QString> body_, QList<Action> actions_)
      : title(std::move(title_)), body(std::move(body_)), actions(std::move(actions_)) {}

  QUuid id = QUuid::createUuid();
  QString title;
  std::optional<QString> body;
  QList<Action> actions;  // in display order

  [[nodiscard]] QString bodyText() const { return body.value_or(QString()); }
  // Chooses the button at `index`; nothing for an index out of range.
  void choose(qsizetype index) const;

  bool operator==(const AlertInfo&) const = delete;
};

// The plan summary of the home screen and the menu-bar panel. Only `active` carries
// figures.
class PlanCard {
  Q_GADGET
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(int days READ days CONSTANT)
  Q_PROPERTY(int devicesUsed READ devicesUsed CONSTANT)
  Q_PROPERTY(int deviceLimit READ deviceLimit CONSTANT)
  Q_PROPERTY(QDateTime ends READ endsDate CONSTANT)

 public:
  enum class Kind { active, loading, failed, none, onHold, ended };
  Q_ENUM(Kind)

  PlanCard() = default;
  // `ends`: none when the plan renews.
  static PlanCard active(int days, int devicesUsed, int deviceLimit,
                         std::optional<QDateTime> ends) {
    PlanCard card(Kind::active);
    card.days_ = days;
    card.devicesUsed_ = devicesUsed;
    card.deviceLimit_ = deviceLimit;
    card.ends_ = std::move(ends);
    return card;
  }
  static PlanCard loading() { return PlanCard(Kind::loading); }
  static PlanCard failed() { return PlanCard(Kind::failed); }
  static PlanCard none() { return PlanCard(Kind::none); }
  static PlanCard onHold() { return PlanCard(Kind::onHold); }
  static PlanCard ended() { return PlanCard(Kind::ended); }

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] int days() const { return days_; }
  [[nodiscard]] int devicesUsed() const { return devicesUsed_; }
  [[nodiscard]] int deviceLimit() const { return deviceLimit_; }
  [[nodiscard]] const std::optional<QDateTime>& ends() const { return ends_; }
  [[nodiscard]] QDateTime endsDate() const { return ends_.value_or(QDateTime()); }

  bool operator==(const PlanCard&) const = default;

 private:
  explicit PlanCard(Kind kind) : kind_(kind) {}

  Kind kind_ = Kind::loading;
  int days_ = 0;
  int devicesUsed_ = 0;
  int deviceLimit_ = 0;
  std::optional<QDateTime> ends_;
};

}  // namespace model

Q_DECLARE_METATYPE(model::Conn)
Q_DECLARE_METATYPE(model::ConnectOffer)
Q_DECLARE_METATYPE(model::ServerNotice)
Q_DECLARE_METATYPE(model::AlertInfo)
Q_DECLARE_METATYPE(model::PlanCard)
