#include "screenshots/registry.h"

#include <QDebug>

namespace screenshots {

void Registry::add(State state) {
  if (find(state.view, state.name) != nullptr) {
    qWarning("screenshots: state %s is registered twice", qUtf8Printable(state.id()));
    return;
  }
  states_.push_back(std::move(state));
}

const State* Registry::find(const QString& view, const QString& name) const {
  for (const State& s : states_)
    if (s.view == view && s.name == name) return &s;
  return nullptr;
}

}  // namespace screenshots
