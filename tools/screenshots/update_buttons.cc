// Fixture states of the update screens: the buttons (the update button ready and downloading,
// a titled primary button, the outlined secondary button), the update-required screen at the
// sizes of each window, and the update and what's-new sheets.
#include "core/app_update.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// The text in `extra` is spliced in as QML source after the width binding, so it must be valid
// property bindings or empty. An empty `extra` leaves the button with its own defaults.
State primary(const QString& name, const QString& extra, std::optional<double> progress) {
  State s{u"UpdatePrimary"_s, name, uR"(UpdatePrimary { width: parent.width; %1 })"_s.arg(extra)};
  s.width = 360;
  // Captured by value, since the callback runs only after this function has returned. An empty
  // optional means no progress at all, which differs from 0.0, a download that has just begun.
  s.setUp = [progress](Fixture& f) { f.model.setUpdateProgress(progress); };
  return s;
}

// `design` serves as both the state's name and a quoted QML string, so it must not contain a
// double quote.
State secondary(const QString& design) {
  State s{
      u"UpdateSecondary"_s, design,
      uR"(UpdateSecondary { width: parent.width; design: "%1"; title: L.t("update.action.later") })"_s
          .arg(design)};
  s.width = 360;
  return s;
}

// An offered release, with `lines` notes and the service's forced date when `deadline`.
core::AppUpdate offer(int lines, bool deadline, bool critical) {
  core::AppUpdate u;
  u.build = 1;
  u.status = u"required"_s;
  u.critical = critical;
  // Without `deadline`, `forceAt` keeps its default. The date is a fixed instant in UTC, not one
  // counted from the current time.
  if (deadline) u.forceAt = QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC);
  core::AppRelease r;
  r.version = u"2.10"_s;
  // Higher than the build 1 set above, so the release counts as newer than the running app.
  r.build = 2;
  r.minOs = u"13.0"_s;
  const QStringList en{u"- Faster connecting on busy networks"_s,
                       u"- Stealth servers reach more sites"_s,
                       u"- The kill switch holds through sleep and wake"_s,
                       u"- Clearer messages when a server is full"_s,
                       u"- Fixes for <b>rare</b> crashes at sign-in"_s};
  const QStringList fa{
      u"- اتصال سریع‌تر در شبکه‌های شلوغ"_s,
      u"- سرورهای مخفی به سایت‌های بیشتری می‌رسند"_s,
      u"- کلید قطع اضطراری هنگام خواب و بیداری برقرار می‌ماند"_s,
      u"- پیام‌های روشن‌تر وقتی سرور پر است"_s,
      u"- رفع خرابی‌های نادر هنگام ورود"_s};
  // `mid` clamps to the list: 2 takes the first two notes, and anything over 5 takes all five.
  // With 0 both languages stay present but hold empty text. The note with markup is the fifth, so
  // it appears only when `lines` is at least 5.
  r.notes = core::LocalizedText{{u"en"_s, en.mid(0, lines).join(u'\n')},
                                {u"fa"_s, fa.mid(0, lines).join(u'\n')}};
  u.latest = r;
  return u;
}

State required(const QString& name, int width, int height, const QString& extra, int lines) {
  State s{u"UpdateRequiredView"_s, name,
          uR"(UpdateRequiredView { anchors.fill: parent; %1 })"_s.arg(extra)};
  s.width = width;
  s.height = height;
  s.seconds = 6;
  s.setUp = [lines](Fixture& f) { f.model.setAppUpdate(offer(lines, false, false)); };
  return s;
}

// `view` is both the state's group and the QML type to instantiate, so it must name an existing
// type.
State sheet(const QString& view, const QString& name, int height, bool deadline, bool critical,
            std::optional<double> progress, int lines = 3) {
  State s{view, name, uR"(%1 { anchors.fill: parent })"_s.arg(view)};
  s.width = 420 + 32;
  s.height = height + 32;
  s.seconds = 6;
  // Copies every argument, because references to them would dangle once the state is returned.
  s.setUp = [=](Fixture& f) {
    f.model.setAppUpdate(offer(lines, deadline, critical));
    f.model.setUpdateProgress(progress);
  };
  return s;
}

}  // namespace

void addUpdateButtonStates(Registry& r) {
  r.add(primary(u"ready"_s, {}, std::nullopt));
  r.add(primary(u"zero"_s, {}, 0.0));
  r.add(primary(u"half"_s, {}, 0.5));
  // Same progress as `half`, so the two states differ only in the title.
  r.add(primary(u"titled"_s, uR"(title: L.t("common.contactSupport"))"_s, 0.5));
  r.add(secondary(u"H"_s));
  r.add(secondary(u"I"_s));

  // The main window, the settings window and the panel give the screen their whole content.
  r.add(required(u"tall"_s, 760, 860, {}, 3));
  r.add(required(u"tallFiveNotes"_s, 760, 860, {}, 5));
  r.add(required(u"settings"_s, 420 + 32, 560 + 32, {}, 3));
  r.add(required(u"panel"_s, 300 + 32, 520 + 32, {}, 2));
  // Same size and notes as `settings`; only the `osTooOld` property differs.
  r.add(required(u"osTooOld"_s, 420 + 32, 560 + 32, u"osTooOld: true"_s, 3));
  r.add(required(u"noNotes"_s, 760, 860, {}, 0));

  r.add(sheet(u"UpdateSheet"_s, u"plain"_s, 560, false, false, std::nullopt));
  r.add(sheet(u"UpdateSheet"_s, u"deadline"_s, 560, true, false, std::nullopt));
  // The one state with a critical offer; it also has the deadline and all five notes.
  r.add(sheet(u"UpdateSheet"_s, u"critical"_s, 560, true, true, std::nullopt, 5));
  r.add(sheet(u"UpdateSheet"_s, u"downloading"_s, 560, false, false, 0.42));
  r.add(sheet(u"WhatsNewSheet"_s, u"normal"_s, 480, false, false, std::nullopt));
  r.add(sheet(u"WhatsNewSheet"_s, u"noNotes"_s, 480, false, false, std::nullopt, 0));
}

}  // namespace screenshots
