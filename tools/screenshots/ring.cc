// Fixture states of the connect ring: every phase at the main window's size and at the
// menu-bar panel's, the busy and connected timelines at set moments, and reduce motion. The
// runner draws at 1 s on its clock unless told otherwise; a change scheduled on that clock
// puts the picture at a chosen moment of a timeline.
#include <QPauseAnimation>

#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Conn;

namespace {

// The model's connection becomes `conn` `seconds` into the rendering, on the runner's clock.
void changeAt(model::AppModel& m, double seconds, const Conn& conn) {
  auto* pause = new QPauseAnimation(qRound(seconds * 1000), &m);
  QObject::connect(pause, &QAbstractAnimation::finished, &m, [&m, conn] { m.setConn(conn); });
  pause->start(QAbstractAnimation::DeleteWhenStopped);
}

State ring(const QString& name, int side, std::function<void(Fixture&)> setUp,
           bool paused = false) {
  State s{u"RingView"_s, name + u'.' + QString::number(side),
          uR"(RingView {
    conn: AppModel.conn
    extent: %1
    paused: %2
    dimmed: !AppModel.online
    label: L.t("home.ring.a11y.connect")
})"_s.arg(side)
              .arg(paused ? u"true"_s : u"false"_s)};
  s.width = side + 32;
  s.setUp = [setUp = std::move(setUp)](Fixture& f) {
    f.model.setOnline(true);
    setUp(f);
  };
  return s;
}

std::function<void(Fixture&)> showing(Conn conn) {
  return [conn](Fixture& f) { f.model.setConn(conn); };
}

}  // namespace

void addRingStates(Registry& r) {
  const Conn error = Conn::error(u"SERVER_UNREACHABLE"_s);
  for (const int side : {280, 128}) {
    r.add(ring(u"off"_s, side, showing(Conn::disconnected())));
    r.add(ring(u"connecting"_s, side, showing(Conn::connecting())));
    r.add(ring(u"on"_s, side, showing(Conn::connected())));
    r.add(ring(u"reasserting"_s, side, showing(Conn::reasserting())));
    r.add(ring(u"disconnecting"_s, side, showing(Conn::disconnecting())));
    r.add(ring(u"error"_s, side, showing(error)));
    r.add(ring(u"paused"_s, side, showing(Conn::disconnected()), true));
  }
  // Connecting for 0.4 s: the first ripple alone.
  r.add(ring(u"connectingEarly"_s, 280,
             [](Fixture& f) { changeAt(f.model, 0.6, Conn::connecting()); }));
  // Arrived 0.76 s ago: the arrival ripple half-way.
  r.add(ring(u"arriving"_s, 280, [](Fixture& f) {
    f.model.setConn(Conn::connecting());
    changeAt(f.model, 0.24, Conn::connected());
  }));
  r.add(ring(u"offline"_s, 280, [](Fixture& f) { f.model.setOnline(false); }));
  for (const auto& [name, conn] : {std::pair{u"connectingReduced"_s, Conn::connecting()},
                                   std::pair{u"onReduced"_s, Conn::connected()}})
    r.add(ring(name, 280, [conn](Fixture& f) {
      design::SystemTraits::shared().overrideReduceMotion(true);
      f.model.setConn(conn);
    }));
}

}  // namespace screenshots
