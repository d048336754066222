// The daemon's cards: the notice on the home screens (readiness, or the kill-switch
// block) and the install stage's card, as state the views draw.
#pragma once

#include <chrono>
#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "daemonclient/helper_setup.h"
#include "model/values.h"

namespace ui {

// The notice's texts (localisation keys) and the operation behind its action.
struct HelperCard {
  enum class Action { none, install, open };

  QString title;
  QString body;         // empty: none
  QString actionTitle;  // empty: none
  Action action = Action::none;

  bool operator==(const HelperCard&) const = default;
};

// What the notice shows for the daemon's state; nothing in `unknown`, `installing`,
// and `ready` unless the daemon holds the block while the tunnel is not up.
std::optional<HelperCard> helperNotice(daemonclient::HelperSetup::State state, bool blocked,
                                       model::Conn::Kind conn);
// The install card's body for the daemon's state.
QString helperInstallBody(daemonclient::HelperSetup::State state);
// Whether the install card offers its install button in this state.
bool helperInstallOffersButton(daemonclient::HelperSetup::State state);

// The set-up that models made from QML read: HelperSetup::shared() unless another was
// exposed (the screenshot runner's fixture). Set it before a view loads.
void exposeHelperSetup(daemonclient::HelperSetup* setup);

// Registers the two cards' view-models for QML as "Tolvo.Cards"; once, before the first
// view that shows a card loads.
void registerHelperCards();
daemonclient::HelperSetup& helperSetup();

// The notice over one HelperSetup and the connection state it is told. Each instance
// has its own `working` flag, true while its action runs.
class HelperNoticeModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(model::Conn::Kind conn READ conn WRITE setConn NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
  Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY changed)
  Q_PROPERTY(QString actionKey READ actionKey NOTIFY changed)
  Q_PROPERTY(bool working READ working NOTIFY workingChanged)

 public:
  // How long the daemon may take to lift the block.
  static constexpr std::chrono::milliseconds kOpenTimeout{5000};

  explicit HelperNoticeModel(daemonclient::HelperSetup& setup, QObject* parent = nullptr);
  explicit HelperNoticeModel(QObject* parent = nullptr)
      : HelperNoticeModel(helperSetup(), parent) {}

  [[nodiscard]] model::Conn::Kind conn() const { return conn_; }
  void setConn(model::Conn::Kind conn);
  [[nodiscard]] const std::optional<HelperCard>& card() const { return card_; }
  [[nodiscard]] bool shown() const { return card_.has_value(); }
  [[nodiscard]] QString titleKey() const { return card_ ? card_->title : QString(); }
  [[nodiscard]] QString bodyKey() const { return card_ ? card_->body : QString(); }
  [[nodiscard]] QString actionKey() const { return card_ ? card_->actionTitle : QString(); }
  [[nodiscard]] bool working() const { return working_; }

  // Runs the card's action unless one runs already; returns at once.
  Q_INVOKABLE void act();

  // Installs the daemon; the state it leaves tells the outcome, so errors are dropped.
  QCoro::Task<> install();
  // Asks the daemon to lift the block: `blocked` follows the reply, and stays as it
  // was when the exchange fails.
  QCoro::Task<> open();

 Q_SIGNALS:
  void changed();
  void workingChanged(bool working);

 private:
  void update();
  void setWorking(bool working);

  QPointer<daemonclient::HelperSetup> setup_;
  model::Conn::Kind conn_ = model::Conn::Kind::disconnected;
  std::optional<HelperCard> card_;
  bool working_ = false;
};

// The install stage's card over one HelperSetup.
class HelperInstallModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY changed)
  Q_PROPERTY(bool offersButton READ offersButton NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool working READ working NOTIFY changed)

 public:
  explicit HelperInstallModel(daemonclient::HelperSetup& setup, QObject* parent = nullptr);
  explicit HelperInstallModel(QObject* parent = nullptr)
      : HelperInstallModel(helperSetup(), parent) {}

  [[nodiscard]] QString bodyKey() const;
  [[nodiscard]] bool offersButton() const;
  // The button's loading form: while its install runs, or any installer does.
  [[nodiscard]] bool loading() const;
  [[nodiscard]] bool working() const { return working_; }

  // Starts an installation; returns at once.
  Q_INVOKABLE void install();
  QCoro::Task<> installNow();

 Q_SIGNALS:
  void changed();

 private:
  QPointer<daemonclient::HelperSetup> setup_;
  bool working_ = false;
};

}  // namespace ui
