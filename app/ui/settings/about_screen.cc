/*
 * Feeds the About page from one static table of rows. rows() translates the table for QML, and the
 * name it puts in each map comes back through activate(), which looks it up in the same table.
 * From there the action either pushes a settings route onto the model's path or becomes an address
 * for the opener. Only the disclosure row carries a subtitle, taken from the accepted privacy
 * version.
 */
#include "ui/settings/about_screen.h"

#include "core/bundle_info.h"
#include "core/isolate.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/settings/settings_texts.h"

using namespace Qt::StringLiterals;

namespace ui {

const QList<AboutRow>& aboutRows() {
  // The order here is the order on the page, and the last entry gets the "last" mark in rows().
  // The names must stay unique, because activate() stops at the first match.
  static const QList<AboutRow> rows{
      {AboutAction::support, u"support"_s, u"questionmark.circle"_s, u"about.support"_s, true},
      {AboutAction::privacy, u"privacy"_s, u"hand.raised"_s, u"common.privacyPolicy"_s, true},
      {AboutAction::terms, u"terms"_s, u"doc.text"_s, u"common.terms"_s, true},
      {AboutAction::disclosure, u"disclosure"_s, u"lock"_s, u"about.disclosure"_s, false},
      {AboutAction::licences, u"licences"_s, u"chevron.left.forwardslash.chevron.right"_s,
       u"about.licenses"_s, false},
  };
  return rows;
}

QString aboutVersionLine(const QString& version) {
  return core::L(u"about.version"_s, {{u"version"_s, core::ltr(version)}});
}

std::optional<QString> acceptedOnText(const std::optional<QString>& accepted) {
  if (!accepted) return std::nullopt;
  return core::L(u"privacy.acceptedOn"_s, {{u"version"_s, core::ltr(*accepted)}});
}

std::optional<QUrl> webPage(const QString& webURL, QStringView path) {
  // StrictMode makes malformed text invalid instead of quietly correcting it.
  const QUrl url(webURL + path.toString(), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

QString AboutScreen::versionLine() { return aboutVersionLine(SettingsView::version()); }

std::optional<QString> AboutScreen::acceptedOn() const {
  // No model gives the same answer as nothing accepted yet: no subtitle.
  return model() ? acceptedOnText(model()->acceptedPrivacy()) : std::nullopt;
}

QVariantList AboutScreen::rows() const {
  QVariantList out;
  const QList<AboutRow>& all = aboutRows();
  for (qsizetype i = 0; i < all.size(); ++i) {
    const AboutRow& row = all[i];
    std::optional<QString> subtitle;
    if (row.action == AboutAction::disclosure) subtitle = acceptedOn();
    // A missing subtitle is sent as an explicit null, which QML sees as null; an empty QVariant
    // would arrive as undefined.
    out.push_back(QVariantMap{
        {u"action"_s, row.name},
        {u"icon"_s, row.icon},
        {u"title"_s, core::L(row.titleKey)},
        {u"subtitle"_s, subtitle ? QVariant(*subtitle) : QVariant::fromValue(nullptr)},
        {u"leaves"_s, row.leaves},
        {u"last"_s, i == all.size() - 1},
    });
  }
  return out;
}

std::optional<QUrl> AboutScreen::address(AboutAction action) const {
  if (!model()) return std::nullopt;
  // There is no default case, so compilers that check enum switches can point here when an action
  // is added. The return after the switch covers a value outside the enum.
  switch (action) {
    case AboutAction::support:
      // The device id is read now, so a device registered since the page opened counts.
      return model::AppModel::supportMail(model()->deviceID());
    case AboutAction::privacy:
      return webPage(model()->webURL(), u"/privacy");
    case AboutAction::terms:
      return webPage(model()->webURL(), u"/terms");
    case AboutAction::disclosure:
    case AboutAction::licences:
      return std::nullopt;
  }
  return std::nullopt;
}

void AboutScreen::activate(const QString& action) {
  for (const AboutRow& row : aboutRows()) {
    if (row.name == action) {
      activate(row.action);
      return;
    }
  }
}

void AboutScreen::activate(AboutAction action) {
  if (!model()) return;
  if (action == AboutAction::disclosure || action == AboutAction::licences) {
    // Works on a copy of the path and hands the whole list back, so the page lands on top of the
    // routes already open and the model learns of it through setPath().
    QList<model::Route> path = model()->path();
    path << (action == AboutAction::disclosure ? model::Route::disclosure : model::Route::licences);
    model()->setPath(std::move(path));
    return;
  }
  // The opener takes only web addresses with a host and mail addresses; the answer is
  // not used.
  if (const std::optional<QUrl> url = address(action)) application_->open(*url);
}


}  // namespace ui
