// The main window's location button: what it shows of the place in use, in the pulse
// look's capsule or the signal panel's row, and its tap that opens the location picker.
#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/region_names.h"
#include "model/home_model.h"
#include "model/values.h"
#include "ui/common/view_model.h"
#include "ui/home/home_location.h"

namespace ui {

// The button's items and sizes for one location and connection.
struct LocationButtonFace {
  std::optional<QString> code;  // the flag's country; none shows the fastest bolt
  QString title;
  QString subtitle;  // shown only when not empty
  std::optional<QString> latency;
  QStringList chips;  // the protocols in use; empty shows none
  QString kind;
  QString a11y;
  bool enabled = true;
  double leadingPadding = 12;
  double minHeight = 40;

  bool operator==(const LocationButtonFace&) const = default;
};

// `stretch` is the signal panel's full-width row; otherwise the pulse look's capsule. A
// measured latency wins over the chips, which only the row shows, and only on a running
// tunnel. The button waits only while the connection is being taken down.
[[nodiscard]] LocationButtonFace locationButtonFace(const HomeLocation& location,
                                                    const model::Conn& conn, bool stretch);
// The row's hover background, a palette token; empty for none. The capsule has none.
[[nodiscard]] QString locationButtonBackground(bool stretch, bool hovered);

// The button's face as the view reads it, rebuilt whenever what it reads changes.
class MacLocationButtonState : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool stretch READ stretch WRITE setStretch NOTIFY faceChanged)
  Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY faceChanged)
  Q_PROPERTY(bool hasCode READ hasCode NOTIFY faceChanged)
  Q_PROPERTY(QString code READ code NOTIFY faceChanged)
  Q_PROPERTY(QString title READ title NOTIFY faceChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY faceChanged)
  Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY faceChanged)
  Q_PROPERTY(bool hasLatency READ hasLatency NOTIFY faceChanged)
  Q_PROPERTY(QString latency READ latency NOTIFY faceChanged)
  Q_PROPERTY(QStringList chips READ chips NOTIFY faceChanged)
  Q_PROPERTY(QString kind READ kind NOTIFY faceChanged)
  Q_PROPERTY(QString a11y READ a11y NOTIFY faceChanged)
  Q_PROPERTY(bool enabled READ enabled NOTIFY faceChanged)
  Q_PROPERTY(double leadingPadding READ leadingPadding NOTIFY faceChanged)
  Q_PROPERTY(double minHeight READ minHeight NOTIFY faceChanged)
  Q_PROPERTY(QString background READ background NOTIFY faceChanged)

 public:
  explicit MacLocationButtonState(QObject* parent = nullptr);

  // A fixture's home model, read while no application model is set; it must outlive the
  // state. Nothing watches it: refresh() reads it again.
  void setHomeModel(model::HomeModel* home);
  // The names of the countries; the platform's unless a test gives its own.
  void setRegionNames(const core::RegionNames& names);

  [[nodiscard]] bool stretch() const { return stretch_; }
  void setStretch(bool stretch);
  [[nodiscard]] bool hovered() const { return hovered_; }
  void setHovered(bool hovered);

  [[nodiscard]] const LocationButtonFace& face() const { return face_; }
  [[nodiscard]] bool hasCode() const { return face_.code.has_value(); }
  [[nodiscard]] QString code() const { return face_.code.value_or(QString()); }
  [[nodiscard]] const QString& title() const { return face_.title; }
  [[nodiscard]] const QString& subtitle() const { return face_.subtitle; }
  [[nodiscard]] bool hasSubtitle() const { return !face_.subtitle.isEmpty(); }
  [[nodiscard]] bool hasLatency() const { return face_.latency.has_value(); }
  [[nodiscard]] QString latency() const { return face_.latency.value_or(QString()); }
  [[nodiscard]] const QStringList& chips() const { return face_.chips; }
  [[nodiscard]] const QString& kind() const { return face_.kind; }
  [[nodiscard]] const QString& a11y() const { return face_.a11y; }
  [[nodiscard]] bool enabled() const { return face_.enabled; }
  [[nodiscard]] double leadingPadding() const { return face_.leadingPadding; }
  [[nodiscard]] double minHeight() const { return face_.minHeight; }
  [[nodiscard]] QString background() const { return locationButtonBackground(stretch_, hovered_); }

  // The tap: the picker request, which the home layout answers by showing the sidebar
  // with the focus in its search field. A pending request stays.
  Q_INVOKABLE void pick();

 Q_SIGNALS:
  void faceChanged();

 protected:
  void update() override;

 private:
  model::HomeModel* home_ = nullptr;
  const core::RegionNames* names_ = &core::RegionNames::platform();
  bool stretch_ = false;
  bool hovered_ = false;
  LocationButtonFace face_;
};

}  // namespace ui
