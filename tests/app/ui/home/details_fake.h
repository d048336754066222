// A details-sheet model for tests: plain fields, a fixed clock, and a record of the calls
// in order.
#pragma once

#include <QStringList>

#include "core/compat.h"
#include "model/details_model.h"

namespace ui::testing {

// Stands in for the model behind the details sheet, together with a fixed connection result and a
// clipboard held in memory. A test writes the plain fields directly, and the overridden getters
// hand them back unchanged. The commands change no connection: each adds its name to one shared
// list, which lets a test compare their order.
struct FakeDetails final : model::DetailsModel {
  std::optional<core::ConnectResult> result_;
  std::optional<QString> upProtocol_;
  qint64 down_ = 0;
  qint64 up_ = 0;
  double downRate_ = 0;
  double upRate_ = 0;
  std::optional<QDateTime> connectedAt_;
  // A fixed UTC time, so durations computed from it come out the same on every run.
  QDateTime now_ = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
  std::optional<QString> toast;
  QStringList calls;

  const std::optional<core::ConnectResult>& result() const override { return result_; }
  const std::optional<QString>& upProtocol() const override { return upProtocol_; }
  qint64 down() const override { return down_; }
  qint64 up() const override { return up_; }
  double downRate() const override { return downRate_; }
  double upRate() const override { return upRate_; }
  const std::optional<QDateTime>& connectedAt() const override { return connectedAt_; }
  QDateTime now() const override { return now_; }
  void setToast(std::optional<QString> value) override {
    // Logged along with the sheet's other commands, so a test that copies also finds this entry in
    // the list.
    calls << QStringLiteral("setToast");
    toast = std::move(value);
  }
  void closeSheet() override { calls << QStringLiteral("closeSheet"); }
  void disconnect() override { calls << QStringLiteral("disconnect"); }
};

// A stealth connection to Frankfurt with a WireGuard part.
inline core::ConnectResult frankfurt(const QString& kind = QStringLiteral("stealth"),
                                     bool wireguard = true) {
  core::ConnectResult r;
  r.locationId = QStringLiteral("de-fra");
  r.kind = kind;
  r.countryCode = QStringLiteral("DE");
  // Two languages are filled in, which leaves any other one to show the fallback.
  r.city = core::LocalizedText{{QStringLiteral("en"), QStringLiteral("Frankfurt")},
                               {QStringLiteral("fa"), QStringLiteral("فرانکفورت")}};
  // Without this part the result still counts as a connection, but it has no tunnel address.
  if (wireguard) r.wireguard = core::ConnectResult::WG{QStringLiteral("10.64.12.7/32")};
  return r;
}

// The clipboard a test reads back.
struct HeldText final : core::Clipboard {
  std::optional<QString> held;
  // Counts explicit clears; setText() replaces the text without adding to it.
  int clears = 0;
  std::optional<QString> text() const override { return held; }
  void clear() override {
    ++clears;
    held.reset();
  }
  void setText(const QString& text) override { held = text; }
};

}  // namespace ui::testing
