// The connection details sheet: where the connection goes, its live rates and time, this
// session's totals, the tunnel address with its copy action, and the disconnect button.
// Every text and action is decided here; the view lays it out.
#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/connect_result.h"
#include "design/enums.h"
#include "model/details_model.h"
#include "ui/common/view_model.h"

namespace core {
class UIPasteboard;
}

namespace model {
class AppModel;
}

namespace ui {

// The fixed rules of the sheet, shared by the view and its tests.
struct DetailsRules {
  // A press on the address copies it once it has lasted this long without moving further.
  static constexpr int kHoldMs = 500;
  static constexpr double kHoldSlop = 10;

  // The presented sheet's corners: 28 in the pulse look, 12 in signal.
  [[nodiscard]] static double sheetRadius(design::AppStyle look);
  // The live tile's and the disconnect button's corners: 14 in pulse, 8 in signal.
  [[nodiscard]] static double tileRadius(design::AppStyle look);
  // The live tile stacks its cells at the accessibility text sizes.
  [[nodiscard]] static bool tileStacked(design::TypeSize size);
  // The country's name (or the code), the server kind, and the isolated protocol when the
  // tunnel reported one, joined by the chip separator.
  [[nodiscard]] static QString placeLine(const core::ConnectResult& result,
                                         const std::optional<QString>& upProtocol);
  // Whole seconds from `start` (now without one) to `now`; 0 for a start in the future.
  [[nodiscard]] static qint64 elapsedSeconds(const std::optional<QDateTime>& start,
                                             const QDateTime& now);
  // The text between a left-to-right isolate and its pop, so that it keeps its order in a
  // right-to-left line.
  [[nodiscard]] static QString isolated(const QString& text);
};

class DetailsSheetState : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString countryCode READ countryCode NOTIFY changed)
  Q_PROPERTY(QString city READ city NOTIFY changed)
  Q_PROPERTY(QString placeLine READ placeLine NOTIFY changed)
  Q_PROPERTY(QString downRate READ downRate NOTIFY changed)
  Q_PROPERTY(QString upRate READ upRate NOTIFY changed)
  Q_PROPERTY(QString duration READ duration NOTIFY durationChanged)
  Q_PROPERTY(QString downloaded READ downloaded NOTIFY changed)
  Q_PROPERTY(QString uploaded READ uploaded NOTIFY changed)
  Q_PROPERTY(QString sessionData READ sessionData NOTIFY changed)
  Q_PROPERTY(bool hasTunnel READ hasTunnel NOTIFY changed)
  // The bare address, and as shown (isolated).
  Q_PROPERTY(QString address READ address NOTIFY changed)
  Q_PROPERTY(QString addressShown READ addressShown NOTIFY changed)

 public:
  explicit DetailsSheetState(QObject* parent = nullptr);
  ~DetailsSheetState() override;

  // A fixture's model in place of the application model; it must outlive the sheet.
  // Nothing watches it: refresh() reads it.
  void setPort(model::DetailsModel* port);
  // Where copy() writes; the general pasteboard unless replaced.
  void setPasteboard(core::UIPasteboard* pasteboard) { pasteboard_ = pasteboard; }

  [[nodiscard]] bool hasResult() const { return result_.has_value(); }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString countryCode() const;
  [[nodiscard]] const QString& city() const { return city_; }
  [[nodiscard]] const QString& placeLine() const { return placeLine_; }
  [[nodiscard]] const QString& downRate() const { return downRate_; }
  [[nodiscard]] const QString& upRate() const { return upRate_; }
  [[nodiscard]] QString duration() const;
  [[nodiscard]] qint64 seconds() const { return seconds_; }
  [[nodiscard]] const QString& downloaded() const { return downloaded_; }
  [[nodiscard]] const QString& uploaded() const { return uploaded_; }
  [[nodiscard]] const QString& sessionData() const { return sessionData_; }
  [[nodiscard]] bool hasTunnel() const { return hasResult() && result_->wireguard.has_value(); }
  [[nodiscard]] QString address() const;
  [[nodiscard]] QString addressShown() const { return DetailsRules::isolated(address()); }

  // The live tile's second: reads the model's clock.
  Q_INVOKABLE void tick();
  // Puts the bare address on the pasteboard and tells the user through the toast.
  Q_INVOKABLE void copy();
  // The close button.
  Q_INVOKABLE void close();
  // The disconnect button: the sheet goes first, then the connection.
  Q_INVOKABLE void disconnectNow();
  // A press on the address, in the view's points: it copies once it has lasted long
  // enough without moving more than the slop; a release or a longer move before that
  // ends it.
  Q_INVOKABLE void pressBegan(double x, double y);
  Q_INVOKABLE void pressMoved(double x, double y);
  Q_INVOKABLE void pressEnded();

  Q_INVOKABLE static double sheetRadius(design::AppStyle look) {
    return DetailsRules::sheetRadius(look);
  }
  Q_INVOKABLE static double tileRadius(design::AppStyle look) {
    return DetailsRules::tileRadius(look);
  }
  Q_INVOKABLE static bool tileStacked(design::TypeSize size) {
    return DetailsRules::tileStacked(size);
  }

 Q_SIGNALS:
  void changed();
  void durationChanged();

 protected:
  // Reads the model again.
  void update() override;

 private:
  [[nodiscard]] std::shared_ptr<model::DetailsModel> port() const;

  // Shared so that an action that closes the sheet, and with it this object, can still
  // finish its calls.
  std::shared_ptr<model::DetailsModel> port_;
  core::UIPasteboard* pasteboard_ = nullptr;
  QTimer ticker_;
  QTimer hold_;
  QPointF pressAt_;

  std::optional<core::ConnectResult> result_;
  QString city_;
  QString placeLine_;
  QString downRate_;
  QString upRate_;
  QString downloaded_;
  QString uploaded_;
  QString sessionData_;
  qint64 seconds_ = 0;
};

}  // namespace ui
