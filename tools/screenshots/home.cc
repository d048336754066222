// Fixture states of the home screen's pieces: the problem banner with every notice it
// draws (built by the home logic over a fixture home model), compact and full, at an
// accessibility size and narrow; the caption under the ring; the plan line; the mode tags.
#include <QQmlEngine>

#include "app/ui/status/home_fake.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "ui/status/home_banner.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Conn;

namespace {

// Both kinds made here share the id nl-ams, so only id and kind together tell them apart. That is
// the pair the server notices in SampleNotice name.
core::Location amsterdam(const QString& kind) {
  core::Location l;
  l.locationId = u"nl-ams"_s;
  l.kind = kind;
  l.city = core::LocalizedText{{u"en"_s, u"Amsterdam"_s}, {u"fa"_s, u"آمستردام"_s}};
  l.countryCode = u"NL"_s;
  l.available = true;
  return l;
}

// The notice the home logic picks for a fixture home model set up by `which`:
// "error:CODE", "offline", "plan:STATUS", "server:KIND", "shield", "broadcast", "normal".
class SampleNotice : public ui::HomeNoticeCard {
  Q_OBJECT
  Q_PROPERTY(QString which READ which WRITE setWhich)

 public:
  using HomeNoticeCard::HomeNoticeCard;
  [[nodiscard]] QString which() const { return which_; }
  // Fills the fields of the fake model that match `which` and hands the model to the base class. A
  // name that no branch knows leaves just the two locations. Fields set by an earlier value are
  // not cleared, so each banner state creates its own sample.
  void setWhich(const QString& which) {
    which_ = which;
    // Takes everything after the first colon: "error:local.ALL_BUSY" gives "local.ALL_BUSY". A
    // name without a colon, such as "offline", gives an empty argument, which its branch does not
    // use.
    const QString arg = which.section(u':', 1);
    auto& m = fake_;
    // Normal and stealth are both listed, so that the places named by the server notices below
    // exist in the model.
    m.locationsValue = {amsterdam(u"normal"_s), amsterdam(u"stealth"_s)};
    if (which.startsWith(u"error:"_s)) {
      // The code is passed on unchanged, so one like SOMETHING_NEW reaches the home logic as
      // written.
      m.connValue = Conn::error(arg);
    } else if (which == u"offline"_s) {
      m.onlineValue = false;
    } else if (which.startsWith(u"plan:"_s)) {
      m.entitlementValue = ui::testing::plan(arg, false);
    } else if (which == u"server:toNormal"_s) {
      m.serverNoticeValue = model::ServerNotice::toNormal({u"nl-ams"_s, u"normal"_s}, u"wifi"_s);
    } else if (which == u"server:toStealth"_s) {
      m.serverNoticeValue = model::ServerNotice::toStealth({u"nl-ams"_s, u"stealth"_s});
    } else if (which == u"server:busyStealth"_s) {
      m.serverNoticeValue = model::ServerNotice::busyStealth({u"nl-ams"_s, u"stealth"_s});
    } else if (which == u"server:migrated"_s) {
      m.serverNoticeValue = model::ServerNotice::migrated();
    } else if (which == u"shield"_s) {
      m.shieldCardTextValue = core::L(u"shield.card.bodyNone"_s);
    } else if (which == u"broadcast"_s) {
      // Service text is plain text: the markup shows as written.
      core::Broadcast b;
      b.id = u"b1"_s;
      b.title = core::LocalizedText{{u"en"_s, u"<i>x</i> Maintenance tonight"_s}};
      b.body = core::LocalizedText{
          {u"en"_s, u"Some locations may be slow between 02:00 and 03:00 UTC."_s}};
      m.bannerValue = b;
    } else if (which == u"normal"_s) {
      m.normalTryValue = amsterdam(u"normal"_s);
    }
    // Comes last, so the base class gets the model with the branch's fields already filled.
    setHomeModel(&fake_);
  }

 private:
  QString which_;
  ui::testing::FakeHomeModel fake_;
};

// The markers are filled by number, not by place: %1 is the notice's `which` and %2 the compact
// flag, though %2 stands first in the text. Both go in with one arg call, so a marker inside
// `which` would not be replaced in turn.
State banner(const QString& name, const QString& which, bool compact = false, int width = 380) {
  State s{u"HomeProblemBanner"_s, name,
          uR"(HomeProblemBanner {
    width: parent.width
    compact: %2
    notice: SampleNotice { which: "%1" }
})"_s.arg(which, compact ? u"true"_s : u"false"_s)};
  s.width = width;
  return s;
}

// `pulse`: the timer shows in the pulse look only, so such a state keeps that look.
State caption(const QString& name, std::function<void(Fixture&)> setUp, bool pulse = false) {
  State s{u"HomeCaption"_s, name,
          uR"(HomeCaption { width: parent.width; conn: AppModel.conn; model: AppModel })"_s};
  s.width = 300;
  s.setUp = [setUp = std::move(setUp), pulse](Fixture& f) {
    // The look is chosen before the state's own set-up runs, so that set-up has the last word.
    // Without the flag the look is left alone here, and the set-up may choose one itself, as
    // "signal" does.
    if (pulse) design::Look::shared().setStyle(design::AppStyle::pulse);
    setUp(f);
  };
  return s;
}

}  // namespace

void registerHomeSamples() {
  // Has to run before QML that names SampleNotice is loaded, since the engine finds the type
  // through this registration.
  qmlRegisterType<SampleNotice>("Tolvo.Screenshots", 1, 0, "SampleNotice");
}

void addHomeStates(Registry& r) {
  // The bare code ends the state's name and, behind "error:", selects the notice; setWhich takes
  // that prefix off again.
  for (const QString& code :
       {u"MACHINE_FULL"_s, u"LOCATION_UNAVAILABLE"_s, u"local.ALL_BUSY"_s, u"PROVISION_TIMEOUT"_s,
        u"local.VPN_PERMISSION"_s, u"local.SERVER_UNREACHABLE"_s, u"local.API_UNREACHABLE"_s,
        u"generic"_s, u"SOMETHING_NEW"_s})
    r.add(banner(u"error-"_s + code, u"error:"_s + code));
  r.add(banner(u"offline"_s, u"offline"_s));
  for (const QString& status : {u"on_hold"_s, u"expired"_s})
    r.add(banner(u"plan-"_s + status, u"plan:"_s + status));
  for (const QString& kind : {u"toNormal"_s, u"toStealth"_s, u"busyStealth"_s, u"migrated"_s})
    r.add(banner(u"server-"_s + kind, u"server:"_s + kind));
  r.add(banner(u"shield"_s, u"shield"_s));
  r.add(banner(u"broadcast"_s, u"broadcast"_s));
  r.add(banner(u"normal"_s, u"normal"_s));
  r.add(banner(u"compact"_s, u"error:PROVISION_TIMEOUT"_s, true));
  r.add(banner(u"compact-server"_s, u"server:toNormal"_s, true));
  // Two actions that cannot stand side by side.
  r.add(banner(u"narrow"_s, u"shield"_s, false, 260));
  State large = banner(u"compact-accessibility"_s, u"normal"_s, true);
  // The type size is overridden when the state is set up, not while the list is built, because the
  // traits object is shared by all states.
  large.setUp = [](Fixture&) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility2);
  };
  r.add(large);

  r.add(caption(u"connecting"_s, [](Fixture& f) { f.model.setConn(Conn::connecting()); }));
  r.add(caption(u"stillTrying"_s, [](Fixture& f) {
    f.model.setConn(Conn::connecting());
    f.model.setStillTrying(true);
  }));
  r.add(caption(
      u"connected"_s,
      [](Fixture& f) {
        // 3723 seconds are 1 hour, 2 minutes and 3 seconds, so each part of the timer has its own
        // figure. The start is counted back from the model's clock, not the system's.
        f.model.setConnectedAt(f.model.now().addSecs(-3723));
        f.model.setConn(Conn::connected());
      },
      true));
  r.add(caption(
      u"reassertingFrozen"_s,
      [](Fixture& f) {
        // One second short of a full minute.
        f.model.setConnectedAt(f.model.now().addSecs(-59));
        f.model.setConn(Conn::reasserting());
      },
      true));
  r.add(caption(u"signal"_s, [](Fixture& f) {
    design::Look::shared().setStyle(design::AppStyle::signal);
    f.model.setConn(Conn::connecting());
    f.model.setStillTrying(true);
  }));
  r.add(caption(
      u"tryingNormal"_s,
      [](Fixture& f) {
        f.model.setConnectedAt(f.model.now().addSecs(-600));
        f.model.setConn(Conn::connected());
        // The flag is added to an ordinary connection that is 600 seconds, or ten minutes, old;
        // the connection state is the same as in "connected".
        f.model.setTrying(true);
      },
      true));

  // The frame is as high as the line plus 16, which with y at 8 leaves 8 above and below. The same
  // message is handed over for every kind, so the kind alone makes the difference between these
  // states.
  for (const QString& kind : {u"blocked"_s, u"serving"_s, u"loading"_s, u"failed"_s, u"none"_s}) {
    // In a thin frame: the serving line is empty.
    State s{u"HomePlanLine"_s, kind,
            uR"(Rectangle {
    width: parent.width
    height: line.implicitHeight + 16
    color: "transparent"
    border.color: P.border
    radius: 8
    HomePlanLine {
        id: line
        x: 8
        y: 8
        width: parent.width - 16
        kind: "%1"
        message: L.t("problem.expired.body")
    }
})"_s.arg(kind)};
    s.width = 300;
    r.add(s);
  }
  // Only view, name and QML are given; the other members of State keep their defaults.
  for (const QString& kind : {u"normal"_s, u"stealth"_s})
    r.add({u"HomeModeTag"_s, kind, uR"(HomeModeTag { kind: "%1" })"_s.arg(kind)});
}

}  // namespace screenshots

#include "home.moc"
