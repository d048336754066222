/*
 * Turns the model's shield record into what a screen shows and passes the user's requests back.
 * The two classes keep only their own load, send and text state; the rest is read from the model
 * on each call. Waiting work is a static coroutine queued through the model's later(); it holds
 * guarded pointers and tests its screen or form again after the wait, since either may close
 * meanwhile.
 */
#include "ui/account/shield_screen.h"

#include "core/l10n.h"
#include "core/plain_text.h"
#include "model/app_model.h"

using namespace Qt::StringLiterals;

namespace ui {
namespace {

// The text of a category's or item's key, "shield.<id>.<part>".
QString itemText(const QString& id, QStringView part) {
  // Both places are filled in one pass: id "malware" with part "title" looks up
  // "shield.malware.title".
  const QString key = u"shield.%1.%2"_s.arg(id, part);
  return core::L(key);
}

}  // namespace

bool shieldOffline(bool unreachable, const model::Conn& conn) {
  using Kind = model::Conn::Kind;
  // A connected or reasserting tunnel overrides the unreachable mark, so that mark alone does not
  // put the switches to rest.
  return unreachable && !conn.is(Kind::connected) && !conn.is(Kind::reasserting);
}

QString shieldIcon(const QString& id) {
  static const QHash<QString, QString> icons{
      {u"malware"_s, u"ladybug"_s}, {u"adult"_s, u"hand.raised"_s},
      {u"gambling"_s, u"dice"_s},   {u"torrent"_s, u"arrow.down.circle"_s},
      {u"port25"_s, u"envelope"_s},
  };
  return icons.value(id);
}

ShieldCategoryFace shieldCategoryFace(const core::ShieldSettings::Category& category, bool last,
                                      bool pending, bool offline) {
  ShieldCategoryFace face;
  face.id = category.id;
  face.icon = shieldIcon(category.id);
  face.title = itemText(category.id, u"title");
  // Malware under a "support" lock gets two lines; an unlocked category other than malware gets
  // none, which leaves subtitle and hint empty.
  QStringList lines;
  if (category.id == u"malware"_s) lines << core::L(u"shield.malware.body"_s);
  if (category.lock == u"support"_s) lines << core::L(u"shield.lock.support"_s);
  face.subtitle = lines.join(u'\n');
  face.hint = lines.join(u". "_s);
  // A lock decides what the switch shows; "support" keeps the service's own value.
  if (category.lock == u"forced"_s)
    face.on = true;
  else if (category.lock == u"off"_s)
    face.on = false;
  else
    face.on = category.on;
  // Any lock value counts, so one not named above shows the category's own value but still cannot
  // be switched.
  face.locked = category.lock.has_value();
  face.pending = pending;
  face.enabled = !face.locked && !pending && !offline;
  face.last = last;
  if (face.locked) face.a11yValue = core::L(u"shield.lock.a11y"_s);
  return face;
}

bool ShieldScreen::offline() const {
  return model() && shieldOffline(model()->shieldUnreachable(), model()->conn());
}

ShieldBody ShieldScreen::body() const {
  // Tested first, so a record the model still holds stays on screen during a reload, while offline
  // or after a failed load.
  if (model() && model()->shield()) return ShieldBody::record;
  if (offline()) return ShieldBody::none;
  return failed_ && !loading_ ? ShieldBody::failed : ShieldBody::loading;
}

QList<ShieldCategoryFace> ShieldScreen::categoryFaces() const {
  QList<ShieldCategoryFace> faces;
  if (!model() || !model()->shield()) return faces;
  const QList<core::ShieldSettings::Category> rows = model()->shield()->rows();
  const bool away = offline();
  for (qsizetype i = 0; i < rows.size(); ++i)
    faces << shieldCategoryFace(rows[i], i + 1 == rows.size(),
                                model()->shieldPending().contains(rows[i].id), away);
  return faces;
}

QVariantList ShieldScreen::categories() const {
  QVariantList out;
  for (const ShieldCategoryFace& f : categoryFaces()) {
    out << QVariantMap{{u"id"_s, f.id},
                       {u"icon"_s, f.icon},
                       {u"title"_s, f.title},
                       {u"subtitle"_s, f.subtitle},
                       {u"hint"_s, f.hint},
                       {u"on"_s, f.on},
                       {u"enabled"_s, f.enabled},
                       {u"locked"_s, f.locked},
                       {u"pending"_s, f.pending},
                       {u"last"_s, f.last},
                       {u"a11yValue"_s, f.a11yValue}};
  }
  return out;
}

QVariantList ShieldScreen::blocked() const {
  QVariantList out;
  if (!model() || !model()->shield()) return out;
  const QStringList ids = model()->shield()->blocked();
  for (qsizetype i = 0; i < ids.size(); ++i) {
    out << QVariantMap{{u"id"_s, ids[i]},
                       {u"icon"_s, shieldIcon(ids[i])},
                       {u"title"_s, itemText(ids[i], u"title")},
                       {u"subtitle"_s, itemText(ids[i], u"body")},
                       {u"last"_s, i + 1 == ids.size()}};
  }
  return out;
}

void ShieldScreen::appear() {
  if (!model()) return;
  loading_ = true;
  failed_ = false;
  // Announced before the load is queued, so that an earlier failure gives way to the spinner at
  // once.
  refresh();
  model()->later([self = QPointer(this)] { return load(self); });
}

QCoro::Task<> ShieldScreen::load(QPointer<ShieldScreen> self) {
  if (!self) co_return;
  const QPointer<model::AppModel> model = self->model();
  if (!model) co_return;
  co_await model->loadShield(true);
  if (!self || !model) co_return;
  self->loading_ = false;
  // The model stays silent on a service error while a tunnel runs; without this the
  // spinner would turn for good.
  self->failed_ = !model->shield() && !self->offline();
  self->refresh();
}

// Emits changed() itself because refresh() stays silent when no property differs, and the control
// would then keep the position the user gave it.
void ShieldScreen::flip(const QString& id, bool on) {
  if (!model()) return;
  model()->later([app = QPointer(model()), id, on] { return app->setShield(id, on); });
  // The switch shows the model's value, not the flip, until the service answers.
  Q_EMIT changed();
}

void ShieldScreen::openReport() {
  if (!model()) return;
  QList<model::Route> path = model()->path();
  path << model::Route::shieldReport;
  model()->setPath(std::move(path));
}

void ShieldReportForm::setSite(const QString& site) {
  // The same text written back is not an edit; without this test it would wipe an error still on
  // show.
  if (site_ == site) return;
  site_ = site;
  error_.clear();
  refresh();
}

void ShieldReportForm::setNote(const QString& note) {
  const QString cut = core::reportNote(note);
  // Returns only if the incoming text is exactly what is stored. With a full-length note, one more
  // typed character makes cut equal to note_ but not to note, so the signal still goes out.
  if (note_ == cut && cut == note) return;
  note_ = cut;
  // Emitted even when the stored note is unchanged, so that a field holding the longer
  // text takes the cut one back.
  Q_EMIT changed();
}

bool ShieldReportForm::canSend() const {
  return model() && !sending_ && !core::trimSpacesAndTabs(site_).isEmpty();
}

void ShieldReportForm::send() {
  if (!canSend()) return;
  // Set before the work is queued, so a second press finds canSend() false and cannot queue
  // another report.
  sending_ = true;
  refresh();
  // The texts as they stand now; the report goes out even if the form closes first.
  model()->later([self = QPointer(this), app = QPointer(model()), site = site_, note = note_] {
    // The coroutine takes these by value, so they live in its own frame and do not depend on this
    // lambda's captures.
    return sendNow(self, app, site, note);
  });
}

QCoro::Task<> ShieldReportForm::sendNow(QPointer<ShieldReportForm> self,
                                        QPointer<model::AppModel> model, QString site,
                                        QString note) {
  if (!model) co_return;
  const model::AppModel::BlockReport report = co_await model->reportBlock(site, note);
  // The form may have been closed meanwhile; then there is nothing left to write.
  if (!self) co_return;
  self->sending_ = false;
  self->error_ = report.inlineError.value_or(QString());
  // An unsent report keeps its texts for another try. The fields are cleared directly because
  // setSite() would also clear the error just stored.
  if (report.sent) {
    self->site_.clear();
    self->note_.clear();
  }
  self->refresh();
}



}  // namespace ui
