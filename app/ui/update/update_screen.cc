/*
 * Derives what the update screens show and decides what the update button does. UpdateInfo is a
 * snapshot of the offered release and the running version, while withVersion cuts a localised
 * sentence around its version. UpdatePrimaryState asks the model afresh on each read, so label,
 * fraction and taps follow one progress value. UpdateTexts passes the plain C++ results to QML as
 * maps.
 */
#include "ui/update/update_screen.h"

#include <QQmlEngine>

#include "core/bundle_info.h"
#include "core/isolate.h"
#include "design/theme.h"
#include "model/app_model.h"
#include "model/updates.h"
#include "ui/update/update_layout.h"

namespace ui {

using namespace Qt::StringLiterals;

namespace {

const QString kPlaceholder = u"{version}"_s;

}  // namespace

UpdateInfo UpdateInfo::make(const std::optional<core::AppUpdate>& update, const QString& running,
                            const QString& lang, bool whatsNew) {
  UpdateInfo info;
  const std::optional<core::AppRelease>& latest =
      update ? update->latest : std::optional<core::AppRelease>();
  info.v.oldVersion = running;
  // With 1.4.0 running and 1.5.0 offered the pair is 1.4.0 and 1.5.0; without a latest release
  // both are 1.4.0.
  info.v.newVersion = !whatsNew && latest ? latest->version : running;
  // An empty text in the language counts as none: the English lines show instead.
  info.notes = model::Updates::noteLines(latest ? std::optional(latest->notes.resolved(lang))
                                                : std::nullopt);
  // An update without a latest release still passes on its deadline and critical flag.
  if (!whatsNew && update) {
    info.deadline = update->forceAt;
    info.critical = update->critical;
  }
  return info;
}

UpdateInfo UpdateInfo::of(const model::AppModel& model, const QString& lang, bool whatsNew) {
  return make(model.appUpdate(), core::AppInfo::version(), lang, whatsNew);
}

VersionSentence withVersion(const core::Localizing& l10n, const QString& key,
                            const QString& version) {
  VersionSentence sentence;
  sentence.version = core::ltr(version);
  const QStringList pieces = l10n(key).split(kPlaceholder);
  // "Get {version} now" splits into "Get " and " now". No placeholder gives one piece and two give
  // three, so both cases take the whole text.
  if (pieces.size() == 2) {
    sentence.before = pieces[0];
    sentence.after = pieces[1];
    sentence.split = true;
  } else {
    sentence.before = l10n(key, {{u"version"_s, sentence.version}});
  }
  return sentence;
}

void UpdatePrimaryState::setTitled(bool titled) {
  if (titled == titled_) return;
  titled_ = titled;
  refresh();
}

std::optional<double> UpdatePrimaryState::progress() const {
  if (titled_ || !model()) return std::nullopt;
  return model()->updateProgress();
}

QString UpdatePrimaryState::label() const {
  if (titled_) return {};
  const core::L10n& l10n = core::L10n::shared();
  // A progress of 0 is still a value, so the percentage shows from the start.
  if (const auto p = progress()) {
    return l10n(u"update.download.progress"_s, {{u"percent"_s, l10n.percent(*p)}});
  }
  return l10n(u"update.action.update"_s);
}

void UpdatePrimaryState::tap() {
  // The model needs its own check: downloading() is false both without a model and without a
  // download.
  if (titled_ || !model() || downloading()) return;
  model()->runUpdate();
}

UpdateSecondaryLook updateSecondaryLook(illustration::UpdateDesign design) {
  if (design == illustration::UpdateDesign::I) {
    // Filled by position, so the order must match the struct's fields; swapped numbers would still
    // compile.
    return {15, QFont::Medium, u"accent"_s, 48, 8, 1};
  }
  return {16, QFont::DemiBold, u"accentText"_s, 52, 14, 1.25};
}

QVariantMap UpdateTexts::versionSentence(const QString& key, const QString& version) const {
  const VersionSentence sentence = ui::withVersion(core::L10n::shared(), key, version);
  // The length counts the isolate around the version and is given even when start is -1, so start
  // decides whether there is a run to style.
  return {{u"text"_s, sentence.text()},
          {u"start"_s, sentence.versionStart()},
          {u"length"_s, int(sentence.version.size())}};
}

QVariantMap UpdateTexts::secondaryLook(const QString& design) const {
  // Every name other than "I" gets the look of H.
  const UpdateSecondaryLook look = updateSecondaryLook(
      design == u"I" ? illustration::UpdateDesign::I : illustration::UpdateDesign::H);
  return {{u"labelSize"_s, look.labelSize}, {u"weight"_s, static_cast<int>(look.weight)},
          {u"color"_s, look.color},         {u"minHeight"_s, look.minHeight},
          {u"radius"_s, look.radius},       {u"border"_s, look.border}};
}

void registerUpdateScreen() {
  static constexpr auto kUri = "Tolvo.Screens";
  qmlRegisterType<UpdatePrimaryState>(kUri, 1, 0, "UpdatePrimaryState");
  qmlRegisterType<UpdateLayout>(kUri, 1, 0, "UpdateLayout");
  // The engine calls this on first use and owns the object returned.
  qmlRegisterSingletonType<UpdateTexts>(
      kUri, 1, 0, "UpdateTexts",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new UpdateTexts(); });
}


}  // namespace ui
