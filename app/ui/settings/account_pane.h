// The settings window's account pane: who is signed in and on which plan, which account
// links show, and the routes they push.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "core/account.h"
#include "core/entitlement.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// What the pane shows, its texts in the current language.
struct AccountContent {
  // The e-mail address between left-to-right isolate marks, kept in its order inside
  // right-to-left text; only the marks without a user.
  QString email;
  QString planName;
  // The status pill's status; none without a plan.
  std::optional<QString> pill;
  bool deviceCode = false;
  QString passwordKey;
  bool operator==(const AccountContent&) const = default;
};

[[nodiscard]] AccountContent accountContent(const std::optional<core::User>& user,
                                            const std::optional<core::Entitlement>& entitlement,
                                            const QString& lang);

// The pane over the model ("AccountPaneState" in QML). UI thread.
class AccountPane : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString email READ email NOTIFY changed)
  Q_PROPERTY(QString planName READ planName NOTIFY changed)
  Q_PROPERTY(bool hasPill READ hasPill NOTIFY changed)
  Q_PROPERTY(QString pillStatus READ pillStatus NOTIFY changed)
  Q_PROPERTY(bool showsDeviceCode READ showsDeviceCode NOTIFY changed)
  Q_PROPERTY(QString passwordTitle READ passwordTitle NOTIFY changed)

 public:
  explicit AccountPane(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] AccountContent content() const;
  [[nodiscard]] QString email() const { return content().email; }
  [[nodiscard]] QString planName() const { return content().planName; }
  [[nodiscard]] bool hasPill() const { return content().pill.has_value(); }
  [[nodiscard]] QString pillStatus() const { return content().pill.value_or(QString()); }
  [[nodiscard]] bool showsDeviceCode() const { return content().deviceCode; }
  [[nodiscard]] QString passwordTitle() const;

  // A link: pushes the route named as the model's enumeration spells it ("deviceCode",
  // "password", "deleteAccount") onto the settings window's stack. Other names do nothing.
  Q_INVOKABLE void open(const QString& route);

 Q_SIGNALS:
  void changed();
};

}  // namespace ui
