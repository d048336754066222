// Fixture states of the home pieces of both looks and of the plan meters: the pulse
// readouts and plan card, the signal status, lamp, trace, plan row and ground, and the
// meter views on their own.
#include <QQmlEngine>

#include "app/ui/status/home_fake.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "screenshots/sample_plan.h"
#include "ui/home/home_plan_view.h"
#include "ui/status/home_status_view.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Conn;
using model::PlanCard;

namespace {

// A decimal gigabyte. The 64-bit type matters: 20 * kGB is 20,000,000,000, which does not fit in
// 32 bits.
constexpr qint64 kGB = 1'000'000'000;

// The plan a fixture home model shows, set up by `which`: "renewing", "ending",
// "warning" (throttled on stealth), "stealth", "stealthLow", "stale", "blocked",
// "loading", "failed", "none".
class SamplePlan : public ui::HomePlanView {
  Q_OBJECT
  Q_PROPERTY(QString which READ which WRITE setWhich)

 public:
  using HomePlanView::HomePlanView;
  [[nodiscard]] QString which() const { return which_; }
  // Four names set only a plan card and leave the entitlement as the fake has it. Every other name
  // starts from samplePlan, changes what its case needs and then derives the card from the result.
  // A name without a branch of its own, such as "renewing", shows the sample plan as it is.
  void setWhich(const QString& which) {
    which_ = which;
    auto& m = fake_;
    // All times are taken from the fake model's own clock, so ages and days left are measured
    // against the same moment.
    const QDateTime now = m.nowValue;
    // The plan counts as fetched 30 seconds ago unless "stale" below sets an older time.
    m.entitlementAtValue = now.addSecs(-30);
    if (which == u"blocked"_s) {
      m.planCardValue = PlanCard::onHold();
    } else if (which == u"loading"_s) {
      m.planCardValue = PlanCard::loading();
    } else if (which == u"failed"_s) {
      m.planCardValue = PlanCard::failed();
    } else if (which == u"none"_s) {
      m.planCardValue = PlanCard::none();
    } else {
      // The flag is false for "ending" alone; the warning, stealth and stale cases build on the
      // same plan as "renewing".
      core::Entitlement e = samplePlan(now, which != u"ending"_s);
      if (which == u"warning"_s) {
        e.normal.throttled = true;
        // Usage is raised to 212 GB while the normal allowance stays as samplePlan made it.
        e.normal.usedBytes = 212 * kGB;
        e.normal.throttleMbps = 5;
        m.effectiveKindValue = u"stealth"_s;
      }
      // The prefix covers both "stealth" and "stealthLow". "warning" joins them because it also
      // makes stealth the effective kind and so needs stealth figures.
      if (which.startsWith(u"stealth"_s) || which == u"warning"_s) {
        m.stealthSettingValue = true;
        e.stealth.allowanceBytes = 20 * kGB;
        // Of the 20 GB allowance, "stealthLow" has used 18.7 GB and keeps 1.3 GB; the other two
        // have used 6.5 GB and keep 13.5 GB.
        e.stealth.usedBytes = which == u"stealthLow"_s ? 18'700'000'000 : 6'500'000'000;
        // Calculated from the two values above so that allowance, used and remaining agree; change
        // one of them and this follows.
        e.stealth.remainingBytes = e.stealth.allowanceBytes - e.stealth.usedBytes;
      }
      // Three hours, or 10,800 seconds. Only the age of the data changes; the plan itself is that
      // of "renewing".
      if (which == u"stale"_s) m.entitlementAtValue = now.addSecs(-3 * 3600);
      // The card's days and devices are read from the same entitlement that is stored next, so the
      // two cannot disagree. This has to follow the changes to `e` above.
      m.planCardValue = PlanCard::active(int(e.daysLeft(now)), int(e.devicesUsed),
                                         int(e.deviceLimit), std::nullopt);
      m.entitlementValue = e;
    }
    setHomeModel(&fake_);
  }

 private:
  QString which_;
  ui::testing::FakeHomeModel fake_;
};

// The home state of a fixture home model in a connection state by name: "off",
// "connecting", "on", "reasserting", "disconnecting", "error", "paused".
class SampleStatus : public ui::HomeStatusView {
  Q_OBJECT
  Q_PROPERTY(QString which READ which WRITE setWhich)

 public:
  using HomeStatusView::HomeStatusView;
  [[nodiscard]] QString which() const { return which_; }
  // A place and its selection are set for every name, so each status has a location to refer to.
  // "off" has no branch: it keeps the connection state the fake starts with, as would an unknown
  // name.
  void setWhich(const QString& which) {
    which_ = which;
    auto& m = fake_;
    m.locationsValue = {ui::testing::place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s)};
    m.selectionValue = core::RowKey{u"nl-ams"_s, u"normal"_s};
    if (which == u"connecting"_s) {
      m.connValue = Conn::connecting();
    } else if (which == u"on"_s) {
      m.connValue = Conn::connected();
      // Only "on" and "reasserting" carry a result, since a tunnel is or was running in them. The
      // protocol is set for "on" alone.
      m.resultValue = ui::testing::running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s);
      m.upProtocolValue = u"wireguard"_s;
    } else if (which == u"reasserting"_s) {
      m.connValue = Conn::reasserting();
      m.resultValue = ui::testing::running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s);
    } else if (which == u"disconnecting"_s) {
      m.connValue = Conn::disconnecting();
    } else if (which == u"error"_s) {
      m.connValue = Conn::error(u"local.SERVER_UNREACHABLE"_s);
    } else if (which == u"paused"_s) {
      // The pause comes from the plan, not the connection, which is left as in "off". Card and
      // entitlement both have to say on hold.
      m.planCardValue = PlanCard::onHold();
      m.entitlementValue = ui::testing::plan(u"on_hold"_s, false);
    }
    setHomeModel(&fake_);
  }

 private:
  QString which_;
  ui::testing::FakeHomeModel fake_;
};

// These two ignore the fixture because the look is one shared object, not part of the model. They
// take the parameter to have the same form as a state's set-up.
void signalLook(Fixture&) { design::Look::shared().setStyle(design::AppStyle::signal); }
void pulseLook(Fixture&) { design::Look::shared().setStyle(design::AppStyle::pulse); }

// Returns a copy of the state that first chooses the look and then runs the state's own set-up, if
// it has one. In this order the inner set-up already works under the right look, and could still
// override it.
State inLook(State s, bool signal) {
  // Copied out before the member is replaced. The new lambda needs the old function; reading
  // s.setUp later would find the lambda itself.
  auto setUp = s.setUp;
  s.setUp = [setUp, signal](Fixture& f) {
    signal ? signalLook(f) : pulseLook(f);
    if (setUp) setUp(f);
  };
  return s;
}

// Like the look, the type size is shared by the whole process, so it is set from within a state's
// set-up and not while states are being added.
void accessibilitySize(Fixture&) {
  design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
}

// Each entry is used twice, as the name of a SignalStatus state and as the `which` of its
// SampleStatus, so the spelling has to match the branches there.
const QStringList kPhases{u"off"_s,           u"connecting"_s, u"on"_s,    u"reasserting"_s,
                          u"disconnecting"_s, u"error"_s,      u"paused"_s};

}  // namespace

// Called through registerSampleTypes. It has to run before QML that names either type is loaded.
void registerHomeLookSamples() {
  qmlRegisterType<SamplePlan>("Tolvo.Screenshots", 1, 0, "SamplePlan");
  qmlRegisterType<SampleStatus>("Tolvo.Screenshots", 1, 0, "SampleStatus");
}

void addPlanMeterStates(Registry& r) {
  // Meters as the plan views hand them over, on their own.
  const QString meter =
      uR"(Column {
    width: parent.width
    spacing: 16
    SamplePlan { id: plan; which: "%1" }
    PlanMeterView { width: parent.width; meter: plan.fair ?? null; bar: true; typeStyle: "footnote" }
    PlanMeterView { width: parent.width; meter: plan.stealth ?? null; bar: true; typeStyle: "footnote" }
    PlanMeterView { width: parent.width; meter: plan.fair ?? null; bar: false; typeStyle: "body" }
})"_s;
  for (const bool signal : {false, true}) {
    const QString look = signal ? u"signal-"_s : u"pulse-"_s;
    for (const QString& which : {u"stealth"_s, u"warning"_s, u"stealthLow"_s}) {
      State s{u"PlanMeterView"_s, look + which, meter.arg(which)};
      s.width = 300;
      r.add(inLook(s, signal));
    }
    // The fractions cover both ends, 0 and 1, a sliver at 0.001 and a value past full at 1.4; the
    // last bar adds the warning form.
    State bars{u"PlanMeterBar"_s, look + u"fractions"_s,
               uR"(Column {
    width: parent.width
    spacing: 8
    Repeater {
        model: [0, 0.001, 0.25, 0.5, 1, 1.4]
        PlanMeterBar { required property real modelData; width: parent.width; fraction: modelData }
    }
    PlanMeterBar { width: parent.width; fraction: 0.8; warning: true }
})"_s};
    bars.width = 232;
    r.add(inLook(bars, signal));
  }
  const QString segments =
      uR"(PlanSegments {
    width: parent.width
    segments: [L.plural("unit.days", 12), L.plural("home.chip.devices", 5, {used: L.num(2, 0, false)}), L.t("home.plan.ends", {date: L.date(new Date(2027, 0, 9), true)})]
})"_s;
  // Both states use the same segments, whose date is in January because months in a JavaScript
  // Date count from 0. Only the width differs, 420 here and 220 below, so any change of layout
  // comes from the room available.
  State row{u"PlanSegments"_s, u"row"_s, segments};
  row.width = 420;
  r.add(row);
  State column{u"PlanSegments"_s, u"column"_s, segments};
  column.width = 220;
  r.add(column);
}

void addLocationMarkStates(Registry& r) {
  // Flags with an image and without, at two sizes, and a code no image is looked up for.
  r.add({u"FlagView"_s, u"codes"_s,
         uR"(Row {
    spacing: 8
    FlagView { code: "de"; size: 40 }
    FlagView { code: "IR"; size: 40 }
    FlagView { code: "nl"; size: 24 }
    FlagView { code: "zz"; size: 40 }
    FlagView { code: "../de"; size: 40 }
})"_s});
  // The marker %1 stands twice in the QML, and a single arg call replaces both, so the ground and
  // the badge always get the same flag.
  for (const bool soft : {false, true}) {
    r.add(
        {u"BoltBadge"_s, soft ? u"onSoft"_s : u"plain"_s,
         uR"(Rectangle { width: 56; height: 56; radius: 8; color: %1 ? P.accentSoft : "transparent"; BoltBadge { anchors.centerIn: parent; size: 32; onSoft: %1 } })"_s
             .arg(soft ? u"true"_s : u"false"_s)});
  }
  // The lists go from two protocols to one to none, so the empty case is drawn too.
  for (const bool signal : {false, true}) {
    r.add(inLook({u"ProtocolChips"_s, signal ? u"signal"_s : u"pulse"_s,
                  uR"(Column {
    spacing: 8
    ProtocolChips { protocols: ["vless-reality", "wireguard"] }
    ProtocolChips { protocols: ["wireguard"] }
    ProtocolChips { protocols: [] }
})"_s},
                 signal));
  }
}

void addPickerGlyphStates(Registry& r) {
  // Each load level in both forms, the tag, and both forms of the fastest glyph.
  for (const bool signal : {false, true}) {
    // The `signal` property of each glyph is written out in the QML and does not follow the loop.
    // Each look therefore shows both forms, which tells apart what comes from the property and
    // what from the look.
    r.add(inLook({u"PickerGlyphs"_s, signal ? u"signal"_s : u"pulse"_s,
                  uR"(Column {
    spacing: 12
    Row {
        spacing: 12
        PickerLoadMeter { level: 1; signal: false }
        PickerLoadMeter { level: 2; signal: false }
        PickerLoadMeter { level: 3; signal: false }
        PickerLoadMeter { level: 1; signal: true }
        PickerLoadMeter { level: 2; signal: true }
        PickerLoadMeter { level: 3; signal: true }
        PickerP2PTag {}
    }
    Row {
        spacing: 12
        PickerFastestGlyph { signal: false }
        PickerFastestGlyph { signal: true }
    }
})"_s},
                 signal));
  }
}

void addHomeLookStates(Registry& r) {
  // ---- Pulse ----
  const QString readouts = uR"(PulseReadouts { width: parent.width; model: AppModel })"_s;
  for (const bool signal : {false, true}) {
    const QString look = signal ? u"signal-"_s : u"pulse-"_s;
    // The initialiser goes by position: width and height have to be given to reach the set-up
    // behind them. Here only the connection is set, so rates and totals stay at the model's
    // starting values.
    r.add(inLook({u"PulseReadouts"_s, look + u"idle"_s, readouts, 380, 0,
                  [](Fixture& f) { f.model.setConn(Conn::connected()); }},
                 signal));
    r.add(inLook({u"PulseReadouts"_s, look + u"live"_s, readouts, 380, 0,
                  [](Fixture& f) {
                    f.model.setConn(Conn::connected());
                    f.model.setDownRate(3'412'000);
                    f.model.setUpRate(187'500);
                    f.model.setDown(1'254'000'000);
                    f.model.setUp(96'300'000);
                  }},
                 signal));
  }
  State readoutsLarge{u"PulseReadouts"_s, u"accessibility"_s, readouts, 380, 0, [](Fixture& f) {
                        // This state does not go through inLook, so it has to choose the look
                        // itself, before the type size and the model's values.
                        pulseLook(f);
                        accessibilitySize(f);
                        f.model.setConn(Conn::connected());
                        f.model.setDownRate(3'412'000);
                        f.model.setUpRate(187'500);
                        f.model.setDown(1'254'000'000);
                      }};
  r.add(readoutsLarge);

  const QString card =
      uR"(PulsePlanCard { width: parent.width; plan: SamplePlan { which: "%1" } })"_s;
  for (const QString& which :
       {u"renewing"_s, u"ending"_s, u"warning"_s, u"stealth"_s, u"stealthLow"_s, u"stale"_s,
        u"blocked"_s, u"loading"_s, u"failed"_s, u"none"_s}) {
    r.add(inLook({u"PulsePlanCard"_s, which, card.arg(which)}, false));
  }
  // The loop above draws the card in the pulse look only; this one state puts it under the signal
  // look.
  r.add(inLook({u"PulsePlanCard"_s, u"signal-stealth"_s, card.arg(u"stealth"_s)}, true));
  r.add({u"PulsePlanCard"_s, u"accessibility"_s, card.arg(u"ending"_s), 380, 0, [](Fixture& f) {
           pulseLook(f);
           accessibilitySize(f);
         }});

  // ---- Signal ----
  for (const QString& phase : kPhases) {
    State s{u"SignalStatus"_s, phase,
            uR"(SignalStatus { width: parent.width; state: SampleStatus { which: "%1" } })"_s.arg(
                phase)};
    s.width = 340;
    r.add(inLook(s, true));
  }
  // The lamp's two faces while it blinks: lit at 1 s, hollow at 1.5 s.
  State hollow{
      u"SignalStatus"_s, u"connecting-hollow"_s,
      uR"(SignalStatus { width: parent.width; state: SampleStatus { which: "connecting" } })"_s};
  hollow.width = 340;
  // The "connecting" state from the loop keeps the default moment and supplies the lit face; this
  // one differs only in its time.
  hollow.seconds = 1.5;
  r.add(inLook(hollow, true));
  State pulseStatus{
      u"SignalStatus"_s, u"pulse-on"_s,
      uR"(SignalStatus { width: parent.width; state: SampleStatus { which: "on" } })"_s};
  pulseStatus.width = 340;
  r.add(inLook(pulseStatus, false));

  // Every phase side by side, with and without node, at one moment.
  const QString traces =
      uR"(Row {
    spacing: 4
    Repeater {
        model: 7
        SignalTrace { required property int index; width: 40; height: 120; phase: index; node: %1 }
    }
})"_s;
  for (const bool node : {false, true}) {
    State s{u"SignalTrace"_s, node ? u"phases-node"_s : u"phases"_s,
            traces.arg(node ? u"true"_s : u"false"_s)};
    // Seven traces of 40 and six gaps of 4 make 304, so the row fits into 340. The repeater's
    // index, 0 to 6, is passed on as the phase.
    s.width = 340;
    s.seconds = 0.9;
    r.add(inLook(s, true));
  }
  State still{u"SignalTrace"_s, u"reduceMotion"_s, traces.arg(u"true"_s)};
  still.width = 340;
  // The traces are the same as in "phases-node", but with reduced motion and at the default moment
  // instead of 0.9 s.
  still.reduceMotion = true;
  r.add(inLook(still, true));
  State pulseTraces{u"SignalTrace"_s, u"pulse-phases-node"_s, traces.arg(u"true"_s)};
  pulseTraces.width = 340;
  r.add(inLook(pulseTraces, false));

  const QString row =
      uR"(SignalPlanRow { width: parent.width; plan: SamplePlan { which: "%1" } })"_s;
  // The names are those SamplePlan knows, without "stealthLow", which the pulse card above does
  // show.
  for (const QString& which : {u"renewing"_s, u"ending"_s, u"warning"_s, u"stealth"_s, u"stale"_s,
                               u"blocked"_s, u"loading"_s, u"failed"_s, u"none"_s}) {
    r.add(inLook({u"SignalPlanRow"_s, which, row.arg(which)}, true));
  }
  r.add(inLook({u"SignalPlanRow"_s, u"pulse-stealth"_s, row.arg(u"stealth"_s)}, false));
  r.add({u"SignalPlanRow"_s, u"accessibility"_s, row.arg(u"ending"_s), 380, 0, [](Fixture& f) {
           signalLook(f);
           accessibilitySize(f);
         }});

  for (const bool signal : {false, true}) {
    // The ground gets its height of 160 in the QML, while its width follows the 300 given for the
    // state.
    r.add(inLook({u"SignalGround"_s, signal ? u"signal"_s : u"pulse"_s,
                  uR"(SignalGround { width: parent.width; height: 160 })"_s, 300},
                 signal));
  }
}

}  // namespace screenshots

#include "home_looks.moc"
