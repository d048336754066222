// Fixture states of the shared controls: the standard button in every kind and state, the
// countdown button, the chevron, the dot grid, the brand artwork, the home logo and the one-time
// code input.
#include "core/l10n.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// Each text is used twice, as the first half of a state's name and as the enumerator after
// Design.ButtonKind in the QML, so it must match that enumerator exactly.
const QString kKinds[] = {u"primary"_s, u"secondary"_s, u"tertiary"_s, u"destructive"_s,
                          u"destructiveText"_s};

// `extra` is QML placed after the title, such as "down: true"; empty text leaves the button as it
// is. Both texts go in with one arg() call, so a percent sign inside them isn't taken for a
// placeholder.
State button(const QString& kind, const QString& name, const QString& extra) {
  State s{
      u"VxButton"_s, kind + u'.' + name,
      uR"(VxButton { width: parent.width; kind: Design.ButtonKind.%1; title: L.t("common.continue"); %2 })"_s
          .arg(kind, extra)};
  s.width = 300;
  return s;
}

State countdown(const QString& name, int secondsLeft) {
  State s{u"CountdownButton"_s, name,
          uR"(CountdownButton { width: parent.width; title: L.t("auth.otp.resend") })"_s};
  s.width = 300;
  // Captures the number by value, since the function is called only after countdown() has
  // returned. The time is set on the model, not in the QML, and counts from the model's own clock.
  s.setUp = [secondsLeft](Fixture& f) {
    f.model.setBlockedUntil(f.model.now().addSecs(secondsLeft));
  };
  return s;
}

State otp(const QString& name, const QString& properties) {
  State s{u"OTPInput"_s, name, uR"(OTPInput { %1 })"_s.arg(properties)};
  s.width = 384;
  return s;
}

}  // namespace

void addControlStates(Registry& r) {
  // Five kinds in four states give 20 entries, named like "primary.pressed".
  for (const QString& kind : kKinds) {
    r.add(button(kind, u"normal"_s, {}));
    r.add(button(kind, u"pressed"_s, u"down: true"_s));
    r.add(button(kind, u"disabled"_s, u"enabled: false"_s));
    r.add(button(kind, u"loading"_s, u"loading: true"_s));
  }
  r.add(countdown(u"counting"_s, 75));
  // One second in the past, so the wait is already over, while 75 above leaves 1 min 15 s to go.
  r.add(countdown(u"ready"_s, -1));

  r.add({u"LogoMark"_s, u"released"_s, uR"(LogoMark { width: 60; height: 68; color: P.text })"_s});
  r.add({u"LogoMark"_s, u"pressed"_s,
         uR"(LogoMark { width: 60; height: 68; color: P.text; pressed: true })"_s});
  r.add({u"LogoWordmark"_s, u"normal"_s, uR"(LogoWordmark { height: 28; color: P.text })"_s});
  r.add({u"AppIdentityIcon"_s, u"normal"_s, uR"(AppIdentityIcon { size: 128 })"_s});
  r.add({u"HomeLogo"_s, u"idle"_s,
         uR"(HomeLogo { width: 56; height: 56; color: P.text; idle: true })"_s});
  r.add({u"HomeLogo"_s, u"connected"_s,
         uR"(HomeLogo { width: 56; height: 56; color: P.accent; tipY: 6.18 })"_s});
  r.add({u"Chevron"_s, u"normal"_s, uR"(Chevron {})"_s});
  // The rectangle puts the page's background colour behind the grid and gives it a height to fill.
  r.add({u"DotGrid"_s, u"normal"_s,
         uR"(Rectangle { width: parent.width; height: 120; color: P.bg
    DotGrid { anchors.fill: parent; color: P.surfaceAlt } })"_s});

  r.add(otp(u"emptyFocused"_s, {}));
  r.add(otp(u"threeDigits"_s, u"code: \"123\""_s));
  r.add(otp(u"sixDigits"_s, u"code: \"123456\""_s));
  // Same digits as "sixDigits", so the two pictures differ only by the error look.
  r.add(otp(u"error"_s, u"code: \"123456\"; error: true"_s));
  r.add(otp(u"disabled"_s, u"code: \"12\"; disabled: true"_s));
}

}  // namespace screenshots
