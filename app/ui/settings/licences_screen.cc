/*
 * Loads the bundled licence texts and component list and shapes them into rows for QML. Components
 * and the engine revision are read once and kept for the life of the process, while load() reads
 * the texts anew on each call and setTexts() puts them on the screen. Which sections are open is
 * remembered by name, apart from the texts, and toggle() and isOpen() translate a row index into
 * that name. Files that cannot be read or decoded give empty results rather than errors.
 */
#include "ui/settings/licences_screen.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include "core/compat.h"
#include "core/isolate.h"
#include "core/l10n.h"

using namespace Qt::StringLiterals;

namespace ui {
namespace {

// Each marker includes its space, so a line of equals signs alone is not a header and stays in the
// section's text.
constexpr QStringView kOpens = u"==== ";
constexpr QStringView kCloses = u" ====";

struct ComponentRecord {
  QString name;
  QString licence;
  QString url;
  std::optional<bool> revision;
};

// The revision flag is optional; decodeComponents() treats a missing one as false.
void readJSON(core::json::Object& o, ComponentRecord& r) {
  o.field("name", r.name).field("licence", r.licence).field("url", r.url);
  o.field("revision", r.revision);
}

}  // namespace

// A header line starts a section and the lines after it become its text; anything before the first
// header is dropped. "==== zlib ====" has 14 characters, less 5 for each marker leaves 4, and
// mid(5, 4) is "zlib". Lines are split at the newline only, so a header ending in a carriage
// return would not be recognized.
QList<LicenceSection> licenceSections(QStringView text) {
  QList<LicenceSection> out;
  for (const QStringView line : text.tokenize(u'\n')) {
    if (line.startsWith(kOpens) && line.endsWith(kCloses)) {
      // "==== ====" is a header whose markers share the space: its name is empty.
      const qsizetype length = line.size() - kOpens.size() - kCloses.size();
      out.push_back({length > 0 ? line.mid(kOpens.size(), length).toString() : QString(), {}});
    } else if (!out.isEmpty()) {
      out.last().text += line;
      out.last().text += u'\n';
    }
  }
  // Trimming waits until the end because each added line brings a newline; blank lines inside a
  // text are kept.
  for (LicenceSection& section : out) section.text = section.text.trimmed();
  return out;
}

QList<LicenceSection> loadLicences(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  // readAll() returns whatever it got before a failure, so without this check a cut-off text would
  // pass for the whole.
  if (file.error() != QFileDevice::NoError) return {};
  // Stateless, so that a sequence cut off at the end counts as an error too; fromUtf8
  // would replace a bad sequence silently.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes);
  if (decoder.hasError()) return {};
  return licenceSections(text);
}

// One malformed list fails as a whole and its error is passed on. For a record whose revision is
// true the given revision is appended to the url with nothing between them, so "src/" and "abc"
// give "src/abc"; the url must bring its own separator.
core::Decoded<QList<LicenceComponent>> decodeComponents(QByteArrayView json,
                                                        const QString& revision) {
  auto records = core::JSONDecoder::api().decode<QList<ComponentRecord>>(json);
  if (!records) return std::unexpected(records.error());
  QList<LicenceComponent> out;
  for (const ComponentRecord& r : *records)
    out.push_back({r.name, r.licence, r.revision.value_or(false) ? r.url + revision : r.url});
  return out;
}

QString readRevision(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Used exactly as read: a test keeps white space out of the bundled file.
  return QString::fromUtf8(file.readAll());
}

// Read on the first call only; an unreadable file leaves an empty revision for the rest of the
// run.
const QString& LicencesScreen::engineRevision() {
  static const QString revision = readRevision(core::bundleResources() + u"/engine-revision.txt"_s);
  return revision;
}

// Built on first use, with the revision already filled into the urls. A failed open or decode is
// kept as an empty list and not tried again. componentRows() and openSource() share this list, so
// a row's index stays valid for opening its source.
const QList<LicenceComponent>& LicencesScreen::components() {
  static const QList<LicenceComponent> components = [] {
    QFile file(core::bundleResources() + u"/licence-components.json"_s);
    if (!file.open(QIODevice::ReadOnly)) return QList<LicenceComponent>();
    return decodeComponents(file.readAll(), engineRevision()).value_or(QList<LicenceComponent>());
  }();
  return components;
}

QList<LicenceSection> LicencesScreen::load() {
  return loadLicences(core::bundleResources() + u"/licenses.txt"_s);
}

QVariantList LicencesScreen::componentRows() {
  QVariantList out;
  const QList<LicenceComponent>& all = components();
  for (qsizetype i = 0; i < all.size(); ++i) {
    const LicenceComponent& c = all[i];
    out.push_back(QVariantMap{
        {u"name"_s, core::ltr(c.name)},
        {u"licence"_s, core::L(u"about.licenses.license"_s, {{u"name"_s, core::ltr(c.licence)}})},
        {u"url"_s, core::ltr(c.url)},
        {u"last"_s, i == all.size() - 1},
    });
  }
  return out;
}

// Looked up by name, so two sections with the same name open and close together.
bool LicencesScreen::isOpen(qsizetype index) const {
  return index >= 0 && index < texts_.size() && open_.contains(texts_[index].name);
}

QVariantList LicencesScreen::sectionRows() const {
  QVariantList out;
  for (qsizetype i = 0; i < texts_.size(); ++i) {
    out.push_back(QVariantMap{
        {u"name"_s, core::ltr(texts_[i].name)},
        {u"text"_s, texts_[i].text},
        {u"last"_s, i == texts_.size() - 1},
    });
  }
  return out;
}

QVariantList LicencesScreen::opened() const {
  QVariantList out;
  for (qsizetype i = 0; i < texts_.size(); ++i) out.push_back(isOpen(i));
  return out;
}

// open_ is not cleared, so a section whose name is still present stays open. openChanged is needed
// as well, since opened() has one entry per text and changes with the list.
void LicencesScreen::setTexts(QList<LicenceSection> texts) {
  texts_ = std::move(texts);
  Q_EMIT textsChanged();
  Q_EMIT openChanged();
}

void LicencesScreen::toggle(int index) {
  if (index < 0 || index >= texts_.size()) return;
  const QString& name = texts_[index].name;
  // remove() reports whether the name was there: if so the section is now closed, otherwise it is
  // opened.
  if (!open_.remove(name)) open_.insert(name);
  Q_EMIT openChanged();
}

bool LicencesScreen::openSource(int index) const {
  const QList<LicenceComponent>& all = components();
  if (index < 0 || index >= all.size()) return false;
  // Takes the stored url, not the one from componentRows(), whose isolate marks would become part
  // of the address. Strict parsing makes a malformed url invalid instead of repairing it, and then
  // nothing is opened and the result is false.
  const QUrl url(all[index].url, QUrl::StrictMode);
  return url.isValid() && core::UIApplication::shared().open(url);
}

}  // namespace ui
