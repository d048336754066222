// The decisions of the windows' frames: what the main window and the settings window
// show for the model's stage and update state, the main window's sheets, and when a
// frame asks for another window.
#pragma once

#include <functional>
#include <optional>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include "core/compat.h"
#include "design/enums.h"
#include "model/values.h"
#include "ui/common/view_model.h"

namespace ui {

// What fills the main window.
enum class MainContent { updateRequired, home, stage };

// The update gate wins over every stage; then the home layout at `home`, the stage
// screens at every other stage.
MainContent mainContent(model::UpdateState update, model::Stage stage);

// Whether the application may not be used until an update is installed.
bool updateBlocks(model::UpdateState update);

// A sheet of the main window: its fixed size in points, whether it shows the bar with the
// close button (else only Escape closes it), and whether the window outlines it (the update
// sheets draw their own border, by look and appearance).
struct SheetFrame {
  QSize size{0, 0};
  bool closeBar = false;
  bool edge = true;
  bool operator==(const SheetFrame&) const = default;
};
SheetFrame sheetFrame(model::SheetKind kind);
// A sheet's corner radius in a look: the details sheet's own (28 pulse, 12 signal), else
// 14 and 8.
double sheetRadius(model::SheetKind kind, design::AppStyle look);

// The identity of a window's content: the language, "-", the look's name. A new identity
// rebuilds the content, so view state inside starts again.
QString contentIdentity(const QString& lang, design::AppStyle look);

// The colour scheme the windows ask for: dark in the signal look whatever the theme;
// else the theme "dark" or "light" exactly; none (the desktop's) for anything else.
std::optional<core::MacTraits::Style> preferredAppearance(design::AppStyle look,
                                                          const QString& theme);

// What a frame reads of the model: its update state, or from a source a test gives. UI thread.
class FrameBase : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool gated READ gated NOTIFY updateChanged)
  Q_PROPERTY(bool osTooOld READ osTooOld NOTIFY updateChanged)

 public:
  using UpdateSource = std::function<model::UpdateState()>;

  // Replaces the model's update state (tests, fixtures); `refresh()` re-reads it.
  void setUpdateSource(UpdateSource source);
  [[nodiscard]] model::UpdateState updateState() const;
  [[nodiscard]] bool gated() const { return updateBlocks(updateState()); }
  [[nodiscard]] bool osTooOld() const { return updateState() == model::UpdateState::osTooOld; }

 Q_SIGNALS:
  void updateChanged();

 protected:
  explicit FrameBase(QObject* parent) : ViewModel(parent) {}

 private:
  UpdateSource source_;
};

// The main window's frame: its content, the sheet and its close rule, the identity, and
// the request to open the settings window while the settings route stack is not empty.
class MainFrame : public FrameBase {
  Q_OBJECT
  // "updateRequired", "home" or "stage".
  Q_PROPERTY(QString content READ contentName NOTIFY contentChanged)
  Q_PROPERTY(int stage READ stage NOTIFY contentChanged)
  Q_PROPERTY(QString sheet READ sheet NOTIFY sheetChanged)
  Q_PROPERTY(int sheetWidth READ sheetWidth NOTIFY sheetChanged)
  Q_PROPERTY(int sheetHeight READ sheetHeight NOTIFY sheetChanged)
  Q_PROPERTY(bool closeBar READ closeBar NOTIFY sheetChanged)
  Q_PROPERTY(bool sheetEdge READ sheetEdge NOTIFY sheetChanged)
  Q_PROPERTY(QString identity READ identity NOTIFY identityChanged)

 public:
  explicit MainFrame(QObject* parent = nullptr);

  [[nodiscard]] MainContent content() const;
  [[nodiscard]] QString contentName() const;
  [[nodiscard]] int stage() const;
  // The sheet's name ("details", "deviceLimit", ...), empty while none is up.
  [[nodiscard]] QString sheet() const;
  [[nodiscard]] int sheetWidth() const { return frame().size.width(); }
  [[nodiscard]] int sheetHeight() const { return frame().size.height(); }
  [[nodiscard]] bool closeBar() const { return frame().closeBar; }
  [[nodiscard]] bool sheetEdge() const { return frame().edge; }
  // The current sheet's corner radius in the look.
  Q_INVOKABLE [[nodiscard]] double sheetRadius(design::AppStyle look) const;
  [[nodiscard]] QString identity() const;

  // The sheet's close button and Escape: refused while an update downloads.
  Q_INVOKABLE void closeSheet();
  // The content is on screen for the first time: a route already pushed opens settings.
  Q_INVOKABLE void appeared();

 Q_SIGNALS:
  void contentChanged();
  void sheetChanged();
  void identityChanged();
  void openSettings();

 protected:
  void connectModel(model::AppModel& model, QObject& scope) override;

 private:
  [[nodiscard]] SheetFrame frame() const;
  void routesChanged();
};

// The settings window's root: the settings view, or the update gate while an update is
// required; on the gate only, an alert turning present asks for the main window (only
// the main window presents alerts).
class SettingsFrame : public FrameBase {
  Q_OBJECT

 public:
  explicit SettingsFrame(QObject* parent = nullptr);

 Q_SIGNALS:
  void openMain();

 protected:
  void connectModel(model::AppModel& model, QObject& scope) override;

 private:
  void alertChanged();
  bool alertShown_ = false;
};

// Registers the frames for QML as "Tolvo.Frame": MainFrame, SettingsFrame and the
// settings window's state (MacSettings). Once, before the first window loads.
void registerFrames();

}  // namespace ui
