/*
 * Works out what the device list screen and the device-limit sheet show, and starts their removals
 * and swaps. Free functions turn a device list, an entitlement and dates into plain layouts; the
 * two screen classes feed them from the model and compute afresh on each read instead of caching.
 * The screens keep only their open confirmation and, for removals, a busy flag. Work on the
 * service goes through the model's later() into coroutines that hold guarded pointers, since a
 * screen may go away while they wait.
 */
#include "ui/account/devices_screen.h"

#include "core/isolate.h"
#include "core/l10n.h"
#include "model/app_model.h"

using namespace Qt::StringLiterals;

namespace ui {
namespace {

// What the card says while no entitlement is known.
constexpr qint64 kDefaultChangeLimit = 2;
constexpr qint64 kDefaultWindowDays = 30;
constexpr qint64 kDefaultDeviceLimit = 5;

QString whole(qint64 n) { return core::L->num(double(n), 0, false); }

// A coroutine of its own, so that the model pointer lives in its frame.
QCoro::Task<> load(QPointer<model::AppModel> model) {
  if (model) co_await model->loadDevices();
}

}  // namespace

// With 2 of 2 changes used and a next date of 1 May, the answer is 1 May even on 3 May. With 1 of
// 2 used, only changeBlockedUntil counts, and only while later than now. A used-up allowance with
// neither date gives nothing.
std::optional<QDateTime> changeBlockedDate(const std::optional<core::Entitlement>& entitlement,
                                           const std::optional<QDateTime>& changeBlockedUntil,
                                           const QDateTime& now) {
  if (entitlement) {
    const core::DeviceChangeSummary& changes = entitlement->deviceChanges;
    if (changes.used >= changes.limit) {
      if (changes.nextAvailableAt) return changes.nextAvailableAt;
      if (changeBlockedUntil) return changeBlockedUntil;
    }
  }
  if (changeBlockedUntil && *changeBlockedUntil > now) return changeBlockedUntil;
  return std::nullopt;
}

ChangeLimitFace changeLimitFace(const std::optional<core::Entitlement>& entitlement,
                                const std::optional<QDateTime>& changeBlockedUntil,
                                const QDateTime& now) {
  const qint64 limit = entitlement ? entitlement->deviceChanges.limit : kDefaultChangeLimit;
  const qint64 days = entitlement ? entitlement->deviceChanges.windowDays : kDefaultWindowDays;
  const qint64 devices = entitlement ? entitlement->deviceLimit : kDefaultDeviceLimit;
  ChangeLimitFace face;
  // Three counts, each agreeing with its own noun: two sentences and the period inside the
  // first are counted texts of their own.
  const QString every = core::L->plural(u"devices.changeLimit.every"_s, days);
  face.text = core::L(u"devices.changeLimit"_s,
                      {{u"replace"_s, core::L->plural(u"devices.changeLimit.replace"_s, limit,
                                                      {{u"every"_s, every}})},
                       {u"atOnce"_s, core::L->plural(u"devices.changeLimit.atOnce"_s, devices)}});
  if (const auto until = changeBlockedDate(entitlement, changeBlockedUntil, now))
    face.blocked =
        core::L(u"devices.changeLimit.blockedUntil"_s, {{u"date"_s, core::L->date(until, true)}});
  return face;
}

QString freeSlotBody(const QString& email) {
  return core::L(u"devices.freeSlot.body"_s, {{u"email"_s, core::ltr(email)}});
}

// For a limit of 5 and three devices including this one, this device takes slot 1, the others 2
// and 3, and the free cards 4 and 5.
DevicesLayout devicesLayout(const core::DeviceList& list, const std::optional<QString>& deviceID) {
  DevicesLayout out;
  out.used = list.results.size();
  out.limit = list.deviceLimit;
  const qint64 spare = out.limit - out.used;
  // A list may exceed its limit: 6 devices against 5 give a spare of -1, which becomes 0 free, so
  // the text says full and no card is made.
  const qint64 free = std::max<qint64>(spare, 0);
  out.count =
      core::L(u"devices.count"_s, {{u"used"_s, whole(out.used)}, {u"limit"_s, whole(out.limit)}});
  out.free = free < 1 ? core::L(u"devices.full"_s) : core::L->plural(u"devices.free"_s, free);
  out.empty = list.results.isEmpty();

  // The pointers refer into the caller's list, which stays unchanged for the whole call; they must
  // not be kept beyond it.
  QList<const core::Device*> others;
  for (const core::Device& device : list.results) {
    if (deviceID && device.id == *deviceID) {
      // A repeated record with this id is neither shown twice nor moved to the others, though it
      // still counts as used.
      if (!out.thisDevice) out.thisDevice = deviceRowFace(device, 1, deviceID);
    } else {
      others << &device;
    }
  }
  // When this device is unknown or absent from the list, slot 1 goes to the first of the others
  // instead of staying vacant.
  const qint64 first = out.thisDevice ? 2 : 1;
  for (qsizetype i = 0; i < others.size(); ++i)
    out.others << deviceRowFace(*others[i], first + i, deviceID);
  // Spare slots alone are enough to show the section, even when no other device is listed.
  out.showsOthers = !others.isEmpty() || spare > 0;
  for (qint64 j = 0; j < free; ++j) out.freeSlots << out.used + j + 1;
  return out;
}

bool DevicesScreen::loaded() const { return model() && model()->devices().has_value(); }

DevicesLayout DevicesScreen::layout() const {
  // The default layout has `empty` false, so a list not yet loaded is not taken for one without
  // devices.
  if (!loaded()) return {};
  return devicesLayout(*model()->devices(), model()->deviceID());
}

QVariant DevicesScreen::thisDevice() const {
  const DevicesLayout l = layout();
  return l.thisDevice ? QVariant(l.thisDevice->toMap()) : QVariant();
}

QVariantList DevicesScreen::others() const {
  QVariantList out;
  // Looping over a member of the returned temporary keeps the whole layout alive for the loop.
  // Reaching the list through a function that returns a reference would not, before C++23.
  for (const DeviceRowFace& face : layout().others) {
    QVariantMap row = face.toMap();
    row.insert(u"removeA11y"_s, core::L(u"devices.removeA11y"_s, {{u"name"_s, face.name}}));
    row.insert(u"confirmTitle"_s, core::L(u"devices.remove.title"_s, {{u"name"_s, face.name}}));
    out << row;
  }
  return out;
}

QVariantList DevicesScreen::freeSlots() const {
  QVariantList out;
  // With no signed-in user the cards are still built, with an empty address in their body.
  const QString email = model() && model()->user() ? model()->user()->email : QString();
  for (const qint64 slot : layout().freeSlots)
    out << QVariantMap{
        {u"slot"_s, slot}, {u"label"_s, slotLabel(slot)}, {u"body"_s, freeSlotBody(email)}};
  return out;
}

QString DevicesScreen::confirmBody() const {
  const qint64 limit = loaded() ? model()->devices()->deviceLimit : 0;
  return core::L->plural(u"devices.remove.body"_s, limit);
}

ChangeLimitFace DevicesScreen::changeLimit() const {
  // Without a model the defaults fill the text, and with neither date given the system clock has
  // no influence. Otherwise the model's clock decides whether a date is still ahead.
  if (!model()) return changeLimitFace(std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
  return changeLimitFace(model()->entitlement(), model()->changeBlockedUntil(), model()->now());
}

void DevicesScreen::appear() {
  if (!model()) return;
  // The job captures a guarded model pointer and not the screen, so closing the screen does not
  // leave it with a dangling pointer.
  model()->later([model = QPointer(model())] { return load(model); });
}

// A running removal does not prevent opening another confirmation, but its end closes that one
// too. An empty id closes whatever is open.
void DevicesScreen::askRemove(const QString& id) {
  if (confirming_ == id) return;
  confirming_ = id;
  refresh();
}

void DevicesScreen::cancel() {
  if (confirming_.isEmpty()) return;
  confirming_.clear();
  refresh();
}

void DevicesScreen::remove() {
  if (busy_ || confirming_.isEmpty() || !model()) return;
  // Set before the job is queued, not inside it, so a second press is already turned away while
  // the first removal waits its turn.
  busy_ = true;
  refresh();
  // The id is copied now because confirming_ may be cleared or name another device before the job
  // runs.
  model()->later([self = QPointer(this), app = QPointer(model()), id = confirming_] {
    return removeNow(self, app, id);
  });
}

// A static coroutine with parameters by value: they are copied into its frame, whereas the
// captures of the lambda that calls it may be gone after the first suspension. The screen is
// checked after the wait, before its members are touched.
QCoro::Task<> DevicesScreen::removeNow(QPointer<DevicesScreen> self,
                                       QPointer<model::AppModel> model, QString id) {
  if (model) co_await model->removeDevice(std::move(id));
  if (!self) co_return;
  // Whatever the outcome, and whichever confirmation is open by now.
  self->busy_ = false;
  self->confirming_.clear();
  self->refresh();
}

// ---- The device-limit sheet ----

DeviceLimitLayout deviceLimitLayout(const std::optional<core::DeviceList>& list,
                                    const std::optional<core::Entitlement>& entitlement,
                                    const std::optional<QString>& deviceID) {
  DeviceLimitLayout out;
  // The list's limit wins over the entitlement's. With only an entitlement, the limit is known but
  // the count stays 0 and no device is shown. Unlike in devicesLayout(), this device keeps its
  // place: third in the list, it is labelled slot 3.
  if (list) {
    out.limit = list->deviceLimit;
    out.used = list->results.size();
    for (qsizetype i = 0; i < list->results.size(); ++i)
      out.devices << deviceRowFace(list->results[i], i + 1, deviceID);
  } else if (entitlement) {
    out.limit = entitlement->deviceLimit;
  }
  out.title = core::L->plural(u"error.DEVICE_LIMIT.title"_s, out.limit);
  return out;
}

DeviceLimitScreen::DeviceLimitScreen(QObject* parent) : ViewModel(parent) {}

// The id is compared first, so an alert raised since for something else stays up.
DeviceLimitScreen::~DeviceLimitScreen() {
  // A confirmation left up would outlive the sheet it was for.
  if (model() && confirmation_ && model()->alert() && model()->alert()->id == *confirmation_)
    model()->setAlert(std::nullopt);
}

void DeviceLimitScreen::connectModel(model::AppModel& model, QObject& scope) {
  // An event: the confirmation closed by its host or replaced lets go of the pick.
  connect(&model, &model::AppModel::alertChanged, &scope, [this] { alertChanged(); });
}

DeviceLimitLayout DeviceLimitScreen::layout() const {
  if (!model()) return deviceLimitLayout(std::nullopt, std::nullopt, std::nullopt);
  return deviceLimitLayout(model()->devices(), model()->entitlement(), model()->deviceID());
}

QString DeviceLimitScreen::title() const { return layout().title; }

QVariantList DeviceLimitScreen::devices() const {
  QVariantList out;
  for (const DeviceRowFace& face : layout().devices) {
    QVariantMap row = face.toMap();
    row.insert(u"replaceA11y"_s, core::L(u"devices.replaceA11y"_s, {{u"name"_s, face.name}}));
    out << row;
  }
  return out;
}

// Looked up by id on each call, since the model's list can change while the confirmation is open.
// A device no longer listed gives nothing, and the confirmation texts then carry an empty name.
// The result is a copy, independent of the list.
std::optional<core::Device> DeviceLimitScreen::picked() const {
  if (replacing_.isEmpty() || !model() || !model()->devices()) return std::nullopt;
  for (const core::Device& device : model()->devices()->results)
    if (device.id == replacing_) return device;
  return std::nullopt;
}

QString DeviceLimitScreen::confirmTitle() const {
  const auto device = picked();
  return core::L(u"devices.replace.title"_s,
                 {{u"name"_s, device ? deviceFriendlyName(*device) : QString()}});
}

QString DeviceLimitScreen::confirmBody() const {
  const auto device = picked();
  return core::L(u"devices.replace.body"_s,
                 {{u"name"_s, device ? deviceFriendlyName(*device) : QString()}});
}

ChangeLimitFace DeviceLimitScreen::changeLimit() const {
  if (!model()) return changeLimitFace(std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
  return changeLimitFace(model()->entitlement(), model()->changeBlockedUntil(), model()->now());
}

void DeviceLimitScreen::pick(const QString& id) {
  if (replacing_ == id) return;
  // Stored before the alert is built: confirmTitle() and confirmBody() find the device through
  // replacing_ and would otherwise name the previous pick or none.
  replacing_ = id;
  // The confirmation is the model's alert, presented over the whole sheet by the sheet's
  // alert host: its Escape and its buttons close the confirmation, never the sheet.
  if (model()) {
    if (!id.isEmpty()) {
      // The alert belongs to the model and can outlast this screen, so its buttons check a guarded
      // pointer before calling back.
      const QPointer<DeviceLimitScreen> self = this;
      model::AlertInfo confirmation(confirmTitle(), confirmBody(),
                                    {{core::L(u"error.DEVICE_LIMIT.replace"_s), true,
                                      [self, id] {
                                        if (self) self->replace(id);
                                      }},
                                     {core::L(u"common.cancel"_s), false, [self] {
                                        if (self) self->dismiss();
                                      }}});
      // Recorded before setAlert(), because alertChanged() compares against it. With an earlier
      // confirmation's id still here, the new alert would look like a replacement and the fresh
      // pick would be cleared.
      confirmation_ = confirmation.id;
      model()->setAlert(std::move(confirmation));
    } else if (confirmation_ && model()->alert() && model()->alert()->id == *confirmation_) {
      // Let go of first, so that alertChanged() takes the clearing for no event of its own and
      // returns at once.
      confirmation_.reset();
      model()->setAlert(std::nullopt);
    }
  }
  refresh();
}

void DeviceLimitScreen::dismiss() { pick(QString()); }

void DeviceLimitScreen::alertChanged() {
  // Dismissed by the host (Escape) or replaced by another alert: nothing is picked any more.
  if (!confirmation_) return;
  // The change may be the arrival of this screen's own confirmation; the pick then stands.
  if (model() && model()->alert() && model()->alert()->id == *confirmation_) return;
  confirmation_.reset();
  // An empty pick has already been dealt with, so no second refresh is needed.
  if (replacing_.isEmpty()) return;
  replacing_.clear();
  refresh();
}

void DeviceLimitScreen::replace(const QString& id) {
  // The confirmation is closed before the swap is queued, so an alert the model raises later about
  // the outcome is not mistaken for a change to it.
  dismiss();
  if (id.isEmpty() || !model()) return;
  model()->later([app = QPointer(model()), id] { return swap(app, id); });
}

QCoro::Task<> DeviceLimitScreen::swap(QPointer<model::AppModel> model, QString id) {
  // The model tells every outcome, and closes the sheet on success.
  if (!model) co_return;
  // Named: a temporary in the awaited call's arguments would be destroyed twice by this
  // compiler once the call suspends.
  const std::optional<QString> replacing = std::move(id);
  (void)co_await model->registerDevice(replacing);
}


}  // namespace ui
