// The devices screen's decisions: the count and free lines, which device takes which slot,
// the free-slot cards, the one open removal confirmation and the device-change allowance;
// and the device-limit sheet's: the limit, the devices to give up and the one swap.
#pragma once

#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include "core/account.h"
#include "core/device.h"
#include "core/entitlement.h"
#include "model/app_model.h"
#include "ui/account/device_rows.h"
#include "ui/common/view_model.h"

namespace ui {

// The date until which devices cannot be changed, if one is to be shown: a used-up
// allowance shows its date even when it has passed; otherwise only a refusal's date
// still ahead.
[[nodiscard]] std::optional<QDateTime> changeBlockedDate(
    const std::optional<core::Entitlement>& entitlement,
    const std::optional<QDateTime>& changeBlockedUntil, const QDateTime& now);

// The change-limit card's two lines in the current language; `blocked` empty for none.
struct ChangeLimitFace {
  QString text;
  QString blocked;
};

[[nodiscard]] ChangeLimitFace changeLimitFace(const std::optional<core::Entitlement>& entitlement,
                                              const std::optional<QDateTime>& changeBlockedUntil,
                                              const QDateTime& now);

// The free-slot card's body, the address kept left to right inside any language.
[[nodiscard]] QString freeSlotBody(const QString& email);

// What the screen shows of a device list, before any confirmation.
struct DevicesLayout {
  QString count;  // "{used} of {limit}"
  QString free;   // full, or the plural of free slots
  qint64 used = 0;
  qint64 limit = 0;
  bool empty = false;
  std::optional<DeviceRowFace> thisDevice;  // always slot 1
  QList<DeviceRowFace> others;
  bool showsOthers = false;
  QList<qint64> freeSlots;
};

[[nodiscard]] DevicesLayout devicesLayout(const core::DeviceList& list,
                                          const std::optional<QString>& deviceID);

// `DevicesView`'s state over the model. Each appearance reloads the list; one
// confirmation and one removal at a time for the whole screen.
class DevicesScreen : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
  Q_PROPERTY(int used READ used NOTIFY changed)
  Q_PROPERTY(int limit READ limit NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // A row map (id, symbol, name, thisDevice, status, slot), or null.
  Q_PROPERTY(QVariant thisDevice READ thisDevice NOTIFY changed)
  // [{row map..., removeA11y, confirmTitle}]
  Q_PROPERTY(QVariantList others READ others NOTIFY changed)
  Q_PROPERTY(bool showsOthers READ showsOthers NOTIFY changed)
  // [{slot, label, body}]
  Q_PROPERTY(QVariantList freeSlots READ freeSlots NOTIFY changed)
  Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY changed)
  Q_PROPERTY(QString confirming READ confirming NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString changeLimitText READ changeLimitText NOTIFY changed)
  Q_PROPERTY(QString changeBlockedText READ changeBlockedText NOTIFY changed)

 public:
  explicit DevicesScreen(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] bool loaded() const;
  [[nodiscard]] DevicesLayout layout() const;
  [[nodiscard]] QString countText() const { return layout().count; }
  [[nodiscard]] QString freeText() const { return layout().free; }
  [[nodiscard]] int used() const { return int(layout().used); }
  [[nodiscard]] int limit() const { return int(layout().limit); }
  [[nodiscard]] bool empty() const { return layout().empty; }
  [[nodiscard]] QVariant thisDevice() const;
  [[nodiscard]] QVariantList others() const;
  [[nodiscard]] bool showsOthers() const { return layout().showsOthers; }
  [[nodiscard]] QVariantList freeSlots() const;
  [[nodiscard]] QString confirmBody() const;
  // The id of the device whose removal is being confirmed; empty for none.
  [[nodiscard]] const QString& confirming() const { return confirming_; }
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] ChangeLimitFace changeLimit() const;
  [[nodiscard]] QString changeLimitText() const { return changeLimit().text; }
  [[nodiscard]] QString changeBlockedText() const { return changeLimit().blocked; }

  // The screen came into view: ask the service for the list again.
  Q_INVOKABLE void appear();
  // A remove button: opens this device's confirmation, closing any other.
  Q_INVOKABLE void askRemove(const QString& id);
  // Closes the confirmation; a removal under way runs on to its end.
  Q_INVOKABLE void cancel();
  // Removes the device being confirmed; nothing while a removal runs.
  Q_INVOKABLE void remove();

 Q_SIGNALS:
  void changed();

 private:
  static QCoro::Task<> removeNow(QPointer<DevicesScreen> self, QPointer<model::AppModel> model,
                                 QString id);

  QString confirming_;
  bool busy_ = false;
};

// What the device-limit sheet shows: every device of the list in its order, slots counted
// from 1, against the list's limit, else the entitlement's, else 0.
struct DeviceLimitLayout {
  qint64 used = 0;
  qint64 limit = 0;
  QString title;  // the limit in the heading
  QList<DeviceRowFace> devices;
};

[[nodiscard]] DeviceLimitLayout deviceLimitLayout(
    const std::optional<core::DeviceList>& list,
    const std::optional<core::Entitlement>& entitlement, const std::optional<QString>& deviceID);

// `DeviceLimitSheet`'s state over the model: the device picked for replacement while its
// confirmation is open, and the swap. The model tells every outcome; the swap runs on
// after the sheet has gone.
class DeviceLimitScreen : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(int used READ used NOTIFY changed)
  Q_PROPERTY(int limit READ limit NOTIFY changed)
  // [{row map..., replaceA11y}]
  Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
  // The id of the device picked for replacement; empty for none.
  Q_PROPERTY(QString replacing READ replacing NOTIFY changed)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
  Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY changed)
  Q_PROPERTY(QString changeLimitText READ changeLimitText NOTIFY changed)
  Q_PROPERTY(QString changeBlockedText READ changeBlockedText NOTIFY changed)

 public:
  explicit DeviceLimitScreen(QObject* parent = nullptr);
  ~DeviceLimitScreen() override;
  DeviceLimitScreen(const DeviceLimitScreen&) = delete;
  DeviceLimitScreen& operator=(const DeviceLimitScreen&) = delete;

  [[nodiscard]] DeviceLimitLayout layout() const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] int used() const { return int(layout().used); }
  [[nodiscard]] int limit() const { return int(layout().limit); }
  [[nodiscard]] QVariantList devices() const;
  [[nodiscard]] const QString& replacing() const { return replacing_; }
  [[nodiscard]] QString confirmTitle() const;
  [[nodiscard]] QString confirmBody() const;
  [[nodiscard]] ChangeLimitFace changeLimit() const;
  [[nodiscard]] QString changeLimitText() const { return changeLimit().text; }
  [[nodiscard]] QString changeBlockedText() const { return changeLimit().blocked; }

  // A replace button: raises the confirmation for this device as the model's alert.
  Q_INVOKABLE void pick(const QString& id);
  // The confirmation closed, whichever way: nothing is picked any more.
  Q_INVOKABLE void dismiss();
  // The confirmation's destructive action, with the device it was opened for (the
  // confirmation may have let go of it already). Starts one swap; nothing for no id.
  Q_INVOKABLE void replace(const QString& id);

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] std::optional<core::Device> picked() const;
  void alertChanged();
  static QCoro::Task<> swap(QPointer<model::AppModel> model, QString id);

 protected:
  void connectModel(model::AppModel& model, QObject& scope) override;

 private:
  QString replacing_;
  // The model's alert that asks to confirm the pick, while it is up.
  std::optional<QUuid> confirmation_;
};

}  // namespace ui
