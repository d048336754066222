// The main window's home layout: the sidebar's visibility, the location-picker request,
// the refresh of the location list and latencies, the ring's keyboard indicator and the
// spoken home status. The views bind to it; every decision here runs without a window.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "design/enums.h"
#include "model/home_layout_model.h"
#include "model/values.h"
#include "ui/common/view_model.h"
#include "ui/sidebar/sidebar_controller.h"

namespace ui {

// The fixed sizes and the rules of the home column, shared by the view and its tests.
struct HomeColumnRules {
  static constexpr double kRingAreaMin = 108;
  static constexpr double kRingAreaPad = 8;
  static constexpr double kBlockMaxWidth = 520;
  static constexpr double kSidebarMin = 240;
  static constexpr double kSidebarIdeal = 284;
  static constexpr double kSidebarMax = 360;

  // The ring area's greatest height, padding aside: the signal look keeps room for its
  // trace lines.
  [[nodiscard]] static double ringAreaMax(design::AppStyle look);
  // The ring area's height, padding aside, for the height left to it.
  [[nodiscard]] static double ringAreaHeight(double offered, design::AppStyle look);
  // The live readouts and the statistics exist only on a running tunnel.
  [[nodiscard]] static bool showsLiveFigures(const model::Conn& conn);
  // The banner is compact only for the connection's own problem on a running tunnel.
  [[nodiscard]] static bool compactBanner(bool hasProblem, const model::Conn& conn);
  // The column scrolls exactly when what it needs exceeds what it is offered.
  [[nodiscard]] static bool scrolls(double ideal, double offered) { return ideal > offered; }
};

class HomeLayout : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool sidebarShown READ sidebarShown WRITE setSidebarShown NOTIFY sidebarShownChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  // How long the sidebar takes to come or go, in milliseconds.
  Q_PROPERTY(int sidebarDuration READ sidebarDuration NOTIFY reduceMotionChanged)
  Q_PROPERTY(ui::MacFocus::Value focus READ focus WRITE setFocus NOTIFY focusChanged)
  // True while the ring holds a focus that came from the keyboard: only then is its
  // indicator drawn.
  Q_PROPERTY(bool tabbed READ tabbed NOTIFY tabbedChanged)
  // The window the layout is shown in; announcements go there.
  Q_PROPERTY(QObject* window READ window WRITE setWindow NOTIFY windowChanged)
  // The home status as spoken; a change is announced.
  Q_PROPERTY(
      QString announcement READ announcement WRITE setAnnouncement NOTIFY announcementChanged)

 public:
  using MouseButtons = std::function<bool()>;

  explicit HomeLayout(QObject* parent = nullptr);
  ~HomeLayout() override;

  using ViewModel::refresh;

  // A fixture's model in place of the application model; it must outlive the layout.
  // Nothing watches it: the owner calls connChanged() and showPickerChanged() after a change.
  void setPort(model::HomeLayoutModel* port);
  // Whether a mouse button is down now; the platform's unless a test gives its own.
  void setMouseButtons(MouseButtons down);

  [[nodiscard]] bool sidebarShown() const { return sidebarShown_; }
  void setSidebarShown(bool shown);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  [[nodiscard]] int sidebarDuration() const { return reduceMotion_ ? 10 : 250; }
  [[nodiscard]] MacFocus::Value focus() const { return focus_; }
  // A change sets the indicator: on for the ring reached with no mouse button down.
  void setFocus(MacFocus::Value focus);
  [[nodiscard]] bool tabbed() const { return tabbed_; }
  [[nodiscard]] QObject* window() const { return window_.data(); }
  void setWindow(QObject* window);
  [[nodiscard]] const QString& announcement() const { return announcement_; }
  // The first text after the layout is shown is only remembered; a different one later
  // is announced on the window, or on the application without one.
  void setAnnouncement(const QString& text);

  // The layout is on screen: a pending picker request is served and the first refresh
  // starts. Once.
  Q_INVOKABLE void show();
  // The toolbar's toggle and its shortcut, decided from the current visibility.
  Q_INVOKABLE void toggleSidebar();
  // A click or accessibility press on the ring.
  Q_INVOKABLE void ringAction();
  // A key on the focused ring area (Qt::Key); Space and Return tap the ring.
  Q_INVOKABLE bool ringKey(int key);
  // The column's rules, for the view.
  Q_INVOKABLE static bool compactBanner(bool hasProblem, const model::Conn& conn) {
    return HomeColumnRules::compactBanner(hasProblem, conn);
  }
  Q_INVOKABLE static bool liveFigures(const model::Conn& conn) {
    return HomeColumnRules::showsLiveFigures(conn);
  }
  Q_INVOKABLE static double ringAreaMax(design::AppStyle look) {
    return HomeColumnRules::ringAreaMax(look);
  }
  Q_INVOKABLE static double ringAreaMin() { return HomeColumnRules::kRingAreaMin; }
  Q_INVOKABLE static double ringAreaHeight(double offered, design::AppStyle look) {
    return HomeColumnRules::ringAreaHeight(offered, look);
  }
  Q_INVOKABLE static double sidebarMin() { return HomeColumnRules::kSidebarMin; }
  Q_INVOKABLE static double sidebarIdeal() { return HomeColumnRules::kSidebarIdeal; }
  Q_INVOKABLE static double sidebarMax() { return HomeColumnRules::kSidebarMax; }
  Q_INVOKABLE static double blockMaxWidth() { return HomeColumnRules::kBlockMaxWidth; }
  Q_INVOKABLE static bool scrolls(double ideal, double offered) {
    return HomeColumnRules::scrolls(ideal, offered);
  }

  // The model's connection or picker request changed.
  void connChanged();
  void showPickerChanged();

  // The generation of the newest refresh run; a run that is no longer the newest stops.
  [[nodiscard]] quint64 refreshGeneration() const { return generation_; }

 Q_SIGNALS:
  void sidebarShownChanged();
  void reduceMotionChanged();
  void focusChanged();
  void tabbedChanged();
  void windowChanged();
  void announcementChanged();
  // The sidebar's search field should take the focus; sent on the turn after the
  // sidebar was shown, when the field exists again.
  void searchFocusRequested();

 protected:
  void connectModel(model::AppModel& model, QObject& scope) override;

 private:
  [[nodiscard]] model::HomeLayoutModel* port() const;
  void setTabbed(bool tabbed);
  void servePicker();
  void refreshFor(bool disconnected);
  QCoro::Task<> refresh(quint64 generation);

  std::unique_ptr<model::HomeLayoutModel> adapter_;
  model::HomeLayoutModel* port_ = nullptr;
  MouseButtons mouseDown_;

  bool shown_ = false;
  bool sidebarShown_ = true;
  bool reduceMotion_ = false;
  MacFocus::Value focus_ = MacFocus::Value::none;
  bool tabbed_ = false;
  QPointer<QObject> window_;
  QString announcement_;
  bool announced_ = false;            // a text has been set
  std::optional<bool> refreshedFor_;  // the disconnected flag of the last run
  quint64 generation_ = 0;
};

// Registers the home layout's C++ types under "Tolvo.HomeLayout". Once per process.
void registerHomeLayout();

}  // namespace ui
