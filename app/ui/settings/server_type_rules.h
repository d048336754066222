// The server-type screen's rules block: the three switches of the automatic mode, the note
// about the kill switch, the remembered networks with their choice menus, and forgetting them.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "model/app_model.h"
#include "shared/auto_entry.h"
#include "ui/common/view_model.h"

namespace ui {

// A network key as the user reads it: the kind's name ("wifi", "cellular" and "ethernet"
// as such, anything else as unknown), then, joined by the chip separator, the network's
// identifier isolated left to right, unless it is missing or "none".
[[nodiscard]] QString networkTitle(const QString& key);
// "auto", "stealth" or anything else (normal), as the row and its menu show it.
[[nodiscard]] QString networkChoiceText(const QString& choice);

// One remembered network's row, its texts in the current language.
struct NetworkRow {
  QString network;  // the key the menu's choice is for
  QString title;
  QString choice;  // "auto" unless the user pinned the network for good
  QString choiceText;
  bool last = false;

  bool operator==(const NetworkRow&) const = default;
};

[[nodiscard]] QList<NetworkRow> networkRows(const QList<shared::AutoEntry>& entries);

// `ServerTypeAdvanced`'s state over the model ("ServerTypeRules" in QML). Every action is
// done, and the model's values follow, before it returns. UI thread.
class ServerTypeRules : public ViewModel {
  Q_OBJECT
  // [{key, body, on, last}]: the row key (its title), its explanation, the switch's state.
  Q_PROPERTY(QVariantList switches READ switches NOTIFY changed)
  // The kill switch is off: the note under the switches shows.
  Q_PROPERTY(bool killSwitchNote READ killSwitchNote NOTIFY changed)
  // [{network, title, choice, choiceText, last}] in stored order.
  Q_PROPERTY(QVariantList networks READ networks NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // [{id, text}]: the choices every network's menu offers, in order.
  Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)

 public:
  explicit ServerTypeRules(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] QVariantList switches() const;
  [[nodiscard]] bool killSwitchNote() const;
  [[nodiscard]] QList<NetworkRow> rows() const;
  [[nodiscard]] QVariantList networks() const;
  [[nodiscard]] bool empty() const;
  [[nodiscard]] QVariantList menu() const;

  // The user switched the row `key` ("serverType.switchBack", "serverType.switchDuring" or
  // "serverType.notify"); any other key changes nothing.
  Q_INVOKABLE void flip(const QString& key, bool on);
  // The user chose `id` in the menu of `network`.
  Q_INVOKABLE void choose(const QString& network, const QString& id);
  // Forgets every remembered network, without asking.
  Q_INVOKABLE void forget();

 Q_SIGNALS:
  void changed();
};

}  // namespace ui
