/*
 * Decides what the privacy page shows and passes its actions to the application model. One flag,
 * readOnly_, separates its two uses: it picks the titles and turns notNow() and accept() off,
 * while openPolicy() works in both. The section texts are fixed and given as localisation keys.
 */
#include "ui/onboarding/privacy_screen.h"

#include "core/compat.h"
#include "model/app_model.h"

using namespace Qt::StringLiterals;

namespace ui {

std::optional<QUrl> privacyPolicyURL(const QString& webURL) {
  // Strict mode refuses a malformed address, where the default mode would try to repair it.
  const QUrl url(webURL + u"/privacy"_s, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

const QList<PrivacySection>& privacySections() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const QList<PrivacySection> sections{
      {u"privacy.collect.title"_s,
       {{.icon = u"envelope"_s, .key = u"privacy.collect.email"_s},
        {.icon = u"laptopcomputer"_s, .key = u"privacy.collect.device"_s},
        {.icon = u"chart.bar"_s, .key = u"privacy.collect.usage"_s},
        {.icon = u"antenna.radiowaves.left.and.right"_s, .key = u"privacy.collect.reports"_s},
        {.icon = u"globe"_s, .key = u"privacy.collect.ip"_s}}},
      {u"privacy.not.title"_s, {{.icon = u"eye.slash"_s, .key = u"privacy.not.body"_s}}},
      {u"shield.title"_s, {{.icon = u"checkmark.shield"_s, .key = u"privacy.shield.body"_s}}},
  };
  return sections;
}

void PrivacyScreen::setReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  refresh();
}

QString PrivacyScreen::titleKey() const {
  if (!readOnly_ && model() && model()->user()) return u"privacy.updated.title"_s;
  return u"privacy.title"_s;
}

QString PrivacyScreen::windowTitleKey() const {
  return readOnly_ ? u"about.disclosure"_s : u"app.name"_s;
}

QVariantList PrivacyScreen::sections() {
  QVariantList out;
  // Views find these values by the key strings, so a key renamed here has to be renamed there too.
  for (const PrivacySection& section : privacySections()) {
    QVariantList rows;
    for (const PrivacyRow& row : section.rows)
      rows.push_back(QVariantMap{{u"icon"_s, row.icon}, {u"key"_s, row.key}});
    out.push_back(QVariantMap{{u"titleKey"_s, section.titleKey}, {u"rows"_s, rows}});
  }
  return out;
}

void PrivacyScreen::notNow() {
  // Nothing in this class clears declined_, so a second tap has no effect.
  if (readOnly_ || declined_) return;
  declined_ = true;
  refresh();
}

void PrivacyScreen::accept() {
  if (readOnly_ || !model()) return;
  model()->acceptPrivacy();
}

bool PrivacyScreen::openPolicy() const {
  if (!model()) return false;
  const std::optional<QUrl> url = privacyPolicyURL(model()->webURL());
  return url && core::UIApplication::shared().open(*url);
}


}  // namespace ui
