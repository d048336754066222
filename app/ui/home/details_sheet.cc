/*
 * Turns the running connection into the texts of the details sheet and carries out its copy, close
 * and disconnect actions. All access to the model goes through a port, which is either an adapter
 * over the application model or a fixture's own object. Each refresh calls update(), which copies
 * the port's values into ready-made strings; the base class then compares the properties and emits
 * the signals of those that changed. One timer drives the clock while there is a connection, and
 * another measures a long press on the address.
 */
#include "ui/home/details_sheet.h"

#include <QLineF>

#include "core/compat.h"
#include "core/isolate.h"
#include "core/l10n.h"
#include "core/region_names.h"
#include "design/typography.h"
#include "model/app_model.h"

namespace ui {

using namespace Qt::StringLiterals;

double DetailsRules::sheetRadius(design::AppStyle look) {
  return look == design::AppStyle::signal ? 12 : 28;
}

double DetailsRules::tileRadius(design::AppStyle look) {
  return look == design::AppStyle::signal ? 8 : 14;
}

bool DetailsRules::tileStacked(design::TypeSize size) { return design::isAccessibilitySize(size); }

QString DetailsRules::isolated(const QString& text) { return core::ltr(text); }

// A server kind other than "stealth" reads as normal. The protocol adds a third part only when
// reported, so without it the line has two parts and one separator.
QString DetailsRules::placeLine(const core::ConnectResult& result,
                                const std::optional<QString>& upProtocol) {
  QStringList parts{
      core::RegionNames::platform().display(result.countryCode),
      core::L(result.kind == u"stealth"_s ? u"home.mode.stealth"_s : u"home.mode.normal"_s)};
  if (upProtocol) {
    // The reported name completes the localisation key, so each protocol the tunnel can report
    // needs a "protocol." text.
    const QString key = u"protocol."_s + *upProtocol;
    parts.append(isolated(core::L(key)));
  }
  return parts.join(core::L(u"home.chip.separator"_s));
}

// A start 1900 ms ago gives 1; a start 5000 ms ahead gives -5, which is raised to 0.
qint64 DetailsRules::elapsedSeconds(const std::optional<QDateTime>& start, const QDateTime& now) {
  // No start yet counts from now, that is 0.
  if (!start) return 0;
  // Truncated toward zero; a clock set back reads 0.
  return std::max<qint64>(0, start->msecsTo(now) / 1000);
}

namespace {

// The application model seen through the sheet's port.
class AppModelPort final : public model::DetailsModel {
 public:
  explicit AppModelPort(model::AppModel& app) : app_(&app) {}
  // Returns a reference, so the fallback has to be a member: a temporary would be gone before the
  // caller reads it. The other optional getters do the same.
  [[nodiscard]] const std::optional<core::ConnectResult>& result() const override {
    return app_ ? app_->result() : none_;
  }
  [[nodiscard]] const std::optional<QString>& upProtocol() const override {
    return app_ ? app_->upProtocol() : noText_;
  }
  [[nodiscard]] qint64 down() const override { return app_ ? app_->down() : 0; }
  [[nodiscard]] qint64 up() const override { return app_ ? app_->up() : 0; }
  [[nodiscard]] double downRate() const override { return app_ ? app_->downRate() : 0; }
  [[nodiscard]] double upRate() const override { return app_ ? app_->upRate() : 0; }
  [[nodiscard]] const std::optional<QDateTime>& connectedAt() const override {
    return app_ ? app_->connectedAt() : noDate_;
  }
  [[nodiscard]] QDateTime now() const override {
    return app_ ? app_->now() : QDateTime::currentDateTimeUtc();
  }
  void setToast(std::optional<QString> value) override {
    if (app_) app_->setToast(std::move(value));
  }
  void closeSheet() override {
    if (app_) app_->setSheet(std::nullopt);
  }
  void disconnect() override {
    if (app_) app_->disconnect();
  }

 private:
  // The sheet may outlive the model by a turn while the window closes.
  QPointer<model::AppModel> app_;
  std::optional<core::ConnectResult> none_;
  std::optional<QString> noText_;
  std::optional<QDateTime> noDate_;
};

}  // namespace

DetailsSheetState::DetailsSheetState(QObject* parent) : ViewModel(parent) {
  // The rates and totals are shown here, and traffic changes reach only view-models that ask for
  // them.
  hearTraffic();
  // The sheet reads the application model through its port, made before the first reading.
  connect(this, &ViewModel::modelChanged, this, [this] {
    // Replacing the port does not cut off an action in progress, because each action holds its own
    // shared copy.
    port_ = model() != nullptr ? std::make_shared<AppModelPort>(*model()) : nullptr;
  });
  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, &DetailsSheetState::tick);
  hold_.setSingleShot(true);
  hold_.setInterval(DetailsRules::kHoldMs);
  connect(&hold_, &QTimer::timeout, this, &DetailsSheetState::copy);
}

DetailsSheetState::~DetailsSheetState() = default;

// The model is dropped first because its change handler overwrites port_; the fixture's port must
// be stored after that. A null port is allowed: the pointer then tests false and update() leaves
// early.
void DetailsSheetState::setPort(model::DetailsModel* port) {
  setModel(nullptr);
  // Not owned: the fixture keeps it.
  port_ = std::shared_ptr<model::DetailsModel>(port, [](model::DetailsModel*) {});
  refresh();
}

std::shared_ptr<model::DetailsModel> DetailsSheetState::port() const { return port_; }

QString DetailsSheetState::title() const { return core::L(u"details.title"_s); }

QString DetailsSheetState::countryCode() const {
  return result_ ? result_->countryCode : QString();
}

QString DetailsSheetState::duration() const { return core::L->duration(seconds_); }

// hasTunnel() covers both optionals, the result and its tunnel part, before they are dereferenced.
QString DetailsSheetState::address() const {
  return hasTunnel() ? result_->wireguard->address : QString();
}

// Called before the properties are read again, so everything they return must be brought up to
// date here. Without a port the previous values stay.
void DetailsSheetState::update() {
  const std::shared_ptr<model::DetailsModel> p = port();
  if (!p) return;
  result_ = p->result();
  city_ = result_ ? result_->city.resolved(core::L10n::shared().lang()) : QString();
  placeLine_ = result_ ? DetailsRules::placeLine(*result_, p->upProtocol()) : QString();
  downRate_ = core::L->speed(p->downRate());
  upRate_ = core::L->speed(p->upRate());
  downloaded_ = core::L->bytes(p->down(), false);
  uploaded_ = core::L->bytes(p->up(), false);
  sessionData_ = core::L->bytes(p->up() + p->down(), false);
  // The tile and its clock exist only with a connection.
  if (result_ && !ticker_.isActive()) ticker_.start();
  if (!result_) ticker_.stop();
  seconds_ = DetailsRules::elapsedSeconds(p->connectedAt(), p->now());
}

void DetailsSheetState::tick() { refresh(); }

// Reached from the hold timer or directly from the view. Stopping the timer first keeps a press
// still in progress from copying a second time.
void DetailsSheetState::copy() {
  hold_.stop();
  const std::shared_ptr<model::DetailsModel> p = port();
  if (!p || !hasTunnel()) return;
  core::UIPasteboard& pasteboard =
      pasteboard_ != nullptr ? *pasteboard_ : core::UIPasteboard::general();
  // The address as the result holds it, without the isolates the view adds.
  pasteboard.setString(address());
  p->setToast(core::L(u"common.copied"_s));
}

void DetailsSheetState::close() {
  // A press still being held must not copy once the sheet is closing.
  hold_.stop();
  if (const std::shared_ptr<model::DetailsModel> p = port()) p->closeSheet();
}

void DetailsSheetState::disconnectNow() {
  hold_.stop();
  // Closing the sheet may take this object with it; the port is held here.
  const std::shared_ptr<model::DetailsModel> p = port();
  if (!p) return;
  // After this call no member may be used, as the object may be gone; the local port keeps the
  // next call valid.
  p->closeSheet();
  p->disconnect();
}

void DetailsSheetState::pressBegan(double x, double y) {
  pressAt_ = QPointF(x, y);
  hold_.start();
}

// Distance is measured from where the press began, not from the last move, so slow drift adds up.
// From (0, 0), a move to (6, 8) is exactly 10 and keeps the hold, while (8, 8) is about 11.3 and
// ends it.
void DetailsSheetState::pressMoved(double x, double y) {
  if (hold_.isActive() && QLineF(pressAt_, QPointF(x, y)).length() > DetailsRules::kHoldSlop)
    hold_.stop();
}

// After a completed hold the timer is already stopped, so the release changes nothing.
void DetailsSheetState::pressEnded() { hold_.stop(); }

}  // namespace ui
