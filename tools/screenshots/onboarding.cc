// Fixture states of the onboarding building blocks and the privacy screen.
#include "core/account.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// Describes each onboarding piece as a small QML snippet in a state of fixed width, with the texts
// looked up by the QML itself. The animated slides go through a local helper that also sets the
// moment to show and whether motion is reduced. The privacy screen has its own helper, since it
// needs a larger frame and, for some states, a signed-in user in the model.
State block(const QString& view, const QString& name, const QString& qml, int width = 380) {
  State s{view, name, qml};
  s.width = width;
  return s;
}

State privacy(const QString& name, const QString& qml, bool signedIn) {
  State s{u"PrivacyView"_s, name, qml};
  s.width = 600;
  s.height = 900;
  // When signedIn is false setUp stays empty, and the state shows the fixture's model as it comes.
  if (signedIn)
    s.setUp = [](Fixture& f) {
      f.model.setUser(core::User{.id = u"u1"_s,
                                 .email = u"person@example.com"_s,
                                 .role = u"user"_s,
                                 .status = u"active"_s});
    };
  return s;
}

}  // namespace

void addOnboardingStates(Registry& r) {
  r.add(block(u"OnboardingBackdrop"_s, u"normal"_s,
              uR"(Rectangle { width: parent.width; height: 120; color: P.border
    OnboardingBackdrop { anchors.fill: parent; anchors.margins: 1 } })"_s));
  r.add(block(u"OnboardingTopBar"_s, u"back"_s,
              uR"(OnboardingTopBar { width: parent.width; hasBack: true
    backLabel: L.t("common.back"); OnboardingStepLabel { index: 1; count: 2 } })"_s));
  r.add(block(u"OnboardingTopBar"_s, u"noBack"_s,
              uR"(OnboardingTopBar { width: parent.width
    OnboardingStepLabel { index: 2; count: 2 } })"_s));
  r.add(block(u"OnboardingStepLabel"_s, u"oneOfThree"_s,
              uR"(OnboardingStepLabel { index: 1; count: 3 })"_s));
  r.add(block(u"OnboardingStepLabel"_s, u"single"_s,
              uR"(OnboardingStepLabel { index: 1; count: 1 })"_s));
  r.add(block(u"OnboardingTextButton"_s, u"normal"_s,
              uR"(OnboardingTextButton { VxText { text: L.t("privacy.readPolicy")
    typeStyle: "callout"; weight: Font.DemiBold; color: P.accentText } })"_s));
  r.add(block(u"OnboardingArtPieces"_s, u"normal"_s,
              uR"(Row { spacing: 16
    OnboardingChip { width: 96; height: 28; color: P.surfaceAlt; border.width: 1; border.color: P.border }
    OnboardingLamp { on: true; anchors.verticalCenter: parent.verticalCenter }
    OnboardingLamp { on: false; anchors.verticalCenter: parent.verticalCenter }
    OnboardingReticle { width: 96; height: 64 }
    OnboardingReticle { width: 64; height: 64; radius: 0; color: P.text } })"_s));
  // The two heights, 340 and 170, are the same ones the slides below use for their full and half
  // frames.
  for (const auto& [name, height] : {std::pair{u"full"_s, 340}, std::pair{u"half"_s, 170}})
    r.add(block(u"OnboardingFrame"_s, name,
                uR"(OnboardingFrame { width: parent.width; height: %1
    Rectangle { anchors.fill: parent; anchors.margins: 24; color: P.accentSoft
      OnboardingReticle { anchors.fill: parent; anchors.margins: 16 } } })"_s.arg(height)));
  r.add(block(u"OnboardingScreen"_s, u"pane"_s,
              uR"(Rectangle { width: parent.width; height: 200
    color: P.bg; border.color: P.border
    OnboardingScreen { anchors.fill: parent; spacing: 12; pane: true
      VxText { width: parent.width; text: L.t("privacy.title"); typeStyle: "title2" }
      VxText { width: parent.width; text: L.t("privacy.vpn.body"); wrapMode: Text.Wrap } } })"_s));

  // The three slides in the frame the onboarding pages give them.
  const auto slide = [&r](const QString& view, const QString& name, const QString& art,
                          double seconds, bool reduceMotion, int height = 340) {
    // Each arg call fills the lowest-numbered marker left, so height must come before art. art is
    // pasted in last, which means any marker of its own has to be filled by the caller. The state
    // is 412 wide, the frame's fixed 380 plus 32.
    State s = block(view, name,
                    uR"(OnboardingFrame { width: 380; height: %1
    %2 })"_s.arg(height)
                        .arg(art),
                    412);
    // Picks the point in the animation: the tap art is taken at 0.5 for its pressed state and at
    // 2.5 for its released one.
    s.seconds = seconds;
    s.reduceMotion = reduceMotion;
    r.add(s);
  };
  const QString tap = uR"(OnboardingTapArt { anchors.centerIn: parent; running: true })"_s;
  slide(u"OnboardingTapArt"_s, u"pressed"_s, tap, 0.5, false);
  slide(u"OnboardingTapArt"_s, u"released"_s, tap, 2.5, false);
  // Same art and same time as the released state, so the two differ in reduceMotion alone. The
  // route art's moving and reduceMotion states are paired in the same way at 0.8.
  slide(u"OnboardingTapArt"_s, u"reduceMotion"_s, tap, 2.5, true);
  const QString route = uR"(OnboardingRouteArt { anchors.fill: parent; running: true })"_s;
  slide(u"OnboardingRouteArt"_s, u"moving"_s, route, 0.8, false);
  slide(u"OnboardingRouteArt"_s, u"reduceMotion"_s, route, 0.8, true);
  slide(u"OnboardingRouteArt"_s, u"half"_s, route, 0.8, false, 170);
  // The byte figures are fixed at 318.4 of 1000 billion, just under 32 percent, so the plan slides
  // differ only in days, used and limit. The three arg calls fill them in that order: 12, 2, 5
  // reads as 12 days with 2 of 5 used.
  const QString plan =
      uR"(OnboardingPlanArt { anchors.fill: parent
      usedBytes: 318400000000; fairUse: 1000000000000; days: %1; used: %2; limit: %3 })"_s;
  slide(u"OnboardingPlanArt"_s, u"page"_s, plan.arg(12).arg(2).arg(5), 1, false);
  slide(u"OnboardingPlanArt"_s, u"full"_s, plan.arg(1).arg(5).arg(5), 1, false);
  // The edge case of the set: used and limit are both 0, where the slide before it has every slot
  // taken, 5 of 5.
  slide(u"OnboardingPlanArt"_s, u"noSlots"_s, plan.arg(30).arg(0).arg(0), 1, false);

  const QString consent = uR"(PrivacyView { anchors.fill: parent; readOnly: false })"_s;
  // This state and the next share one snippet and differ only in whether the model has a user.
  r.add(privacy(u"consent"_s, consent, false));
  r.add(privacy(u"withUser"_s, consent, true));
  // The decline is triggered by the QML's own completion handler, so it happens on load and needs
  // no setUp.
  r.add(privacy(u"declined"_s,
                uR"(PrivacyView { anchors.fill: parent; readOnly: false
    Component.onCompleted: screen.notNow() })"_s,
                false));
  r.add(privacy(u"readOnly"_s, uR"(PrivacyView { anchors.fill: parent; readOnly: true })"_s, true));
}

}  // namespace screenshots
