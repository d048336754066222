// The screenshot runner's catalogue: every view's fixture states, by view and state name.
#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

namespace model {
class AppModel;
}

namespace screenshots {

// What a state may arrange before its view loads. Each rendering gets a fresh model.
struct Fixture {
  model::AppModel& model;
};

// One view in one fixture state.
struct State {
  QString view;
  QString name;
  // The view: one QML object declaration, laid in a frame `width` points wide with 16
  // points of margin on every side. The frame is `height` points high, or as high as
  // the view and its margins when 0. It may read `AppModel`, `L`, `P` and the other
  // singletons, and fill its frame with `anchors.fill: parent`.
  QString qml;
  int width = 380;
  int height = 0;
  std::function<void(Fixture&)> setUp;
  // The moment the state shows, in seconds on the animation clock and on every
  // illustration's timeline; the command line's time (1 s unless given) when none.
  std::optional<double> seconds;
  // Shown as under the system's reduce motion, whatever the command line says.
  bool reduceMotion = false;

  [[nodiscard]] QString id() const { return view + u'/' + name; }
};

class Registry {
 public:
  // A state with the id of an earlier one replaces nothing: it is refused with a warning.
  void add(State state);
  [[nodiscard]] const QList<State>& states() const { return states_; }
  [[nodiscard]] const State* find(const QString& view, const QString& name) const;

 private:
  QList<State> states_;
};

// Every view's states, each view adding its own through one function named in
// catalogue.cc.
Registry catalogue();

// QML types that show one piece of a view on its own, under "Tolvo.Screenshots". Once per
// process, before the first rendering.
void registerSampleTypes();

}  // namespace screenshots
