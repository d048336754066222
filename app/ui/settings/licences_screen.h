// The licences page's decisions: the components it credits (a bundled data file), the
// licence texts split from the bundle's "licenses.txt", and which sections are open.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include "core/json.h"

namespace ui {

// One licence text under its header's name.
struct LicenceSection {
  QString name;
  QString text;
  bool operator==(const LicenceSection&) const = default;
};

// The sections of a licences text. Only a line feed ends a line. A line that starts with
// "==== " and ends with " ====" opens a section named by what lies between (untrimmed;
// empty where the markers share their space); every other line joins the last section,
// and lines before the first header are dropped. Texts are trimmed at both ends; equal
// names stay separate sections.
[[nodiscard]] QList<LicenceSection> licenceSections(QStringView text);

// The sections of the file at `path`; none when it is missing, unreadable or not UTF-8.
[[nodiscard]] QList<LicenceSection> loadLicences(const QString& path);

// One credited component: its name, its licence's short name and its source address.
struct LicenceComponent {
  QString name;
  QString licence;
  QString url;
  bool operator==(const LicenceComponent&) const = default;
};

// The components of the data file: [{name, licence, url, revision?}], in order. A row with
// "revision" true has `revision` appended directly to its address, exactly as given.
[[nodiscard]] core::Decoded<QList<LicenceComponent>> decodeComponents(QByteArrayView json,
                                                                      const QString& revision);

// The whole text of the file at `path`, as read; empty when missing or unreadable.
[[nodiscard]] QString readRevision(const QString& path);

// `LicencesView`'s state: the components (fixed), the sections (read again at each
// appearance) and the names of the open sections, kept across reloads. UI thread.
class LicencesScreen : public QObject {
  Q_OBJECT
  // [{name, licence, url}], each text ready to show.
  Q_PROPERTY(QVariantList components READ componentRows CONSTANT)
  // [{name, text, last}]; replaced only when the texts are read again.
  Q_PROPERTY(QVariantList sections READ sectionRows NOTIFY textsChanged)
  // Whether each section is open, by position.
  Q_PROPERTY(QVariantList opened READ opened NOTIFY openChanged)

 public:
  explicit LicencesScreen(QObject* parent = nullptr) : QObject(parent) {}

  // The source revision of the proxy engine shipped with the daemon, read once from the
  // bundle; empty while none ships.
  [[nodiscard]] static const QString& engineRevision();
  // The bundle's components, read once; none when its data file does not decode.
  [[nodiscard]] static const QList<LicenceComponent>& components();
  // The bundle's "licenses.txt", read anew at each call.
  [[nodiscard]] static QList<LicenceSection> load();

  [[nodiscard]] static QVariantList componentRows();
  [[nodiscard]] QVariantList sectionRows() const;
  [[nodiscard]] const QList<LicenceSection>& texts() const { return texts_; }
  [[nodiscard]] const QSet<QString>& open() const { return open_; }
  [[nodiscard]] bool isOpen(qsizetype index) const;
  [[nodiscard]] QVariantList opened() const;

  // The page came into view: the sections are read again; open names stay open.
  Q_INVOKABLE void appear() { setTexts(load()); }
  void setTexts(QList<LicenceSection> texts);
  // A section's header: opens or closes every section of that name.
  Q_INVOKABLE void toggle(int index);
  // A component's source link: its address to the opener when it parses. True when the
  // opener took it.
  Q_INVOKABLE bool openSource(int index) const;

 Q_SIGNALS:
  void textsChanged();
  void openChanged();

 private:
  QList<LicenceSection> texts_;
  QSet<QString> open_;
};

}  // namespace ui
