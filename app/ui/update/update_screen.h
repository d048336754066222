// What every update screen shares: the values it derives from the model, a version set into
// a sentence, and the decisions of the update button.
#pragma once

#include <optional>

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app_update.h"
#include "core/l10n.h"
#include "illustration/scene.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// The versions, release notes, deadline and critical flag an update screen shows.
struct UpdateInfo {
  illustration::UpdateVersions v;
  QStringList notes;  // cleaned lines
  std::optional<QDateTime> deadline;
  bool critical = false;
  bool operator==(const UpdateInfo&) const = default;

  // For the what's-new sheet (`whatsNew`) the running version twice, neither deadline nor
  // critical flag; otherwise the offered release's. The notes are the kept release's in
  // `lang`, else English, in both.
  static UpdateInfo make(const std::optional<core::AppUpdate>& update, const QString& running,
                         const QString& lang, bool whatsNew);
  static UpdateInfo of(const model::AppModel& model, const QString& lang, bool whatsNew);
};

// A localised sentence with a version in it, kept left to right in every language.
struct VersionSentence {
  // With exactly one "{version}" the pieces around it; otherwise the whole filled-in
  // text in `before` and `split` false.
  QString before;
  QString version;  // in a left-to-right isolate
  QString after;
  bool split = false;

  // The sentence as one plain text, and where its version stands in it (UTF-16 units;
  // a start of -1 when the version is not set apart).
  [[nodiscard]] QString text() const { return split ? before + version + after : before; }
  [[nodiscard]] int versionStart() const { return split ? int(before.size()) : -1; }
  bool operator==(const VersionSentence&) const = default;
};
VersionSentence withVersion(const core::Localizing& l10n, const QString& key,
                            const QString& version);

// The full-width update button: without a title it starts the download and, while one
// runs, shows its percentage and a bar and takes no taps. A titled button has another
// purpose and never follows a download. UI thread.
class UpdatePrimaryState : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool titled READ titled WRITE setTitled NOTIFY changed)
  Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
  // The fraction downloaded, 0 while nothing downloads.
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  // The update button's label; empty for a titled button, which shows its title.
  Q_PROPERTY(QString label READ label NOTIFY changed)

 public:
  explicit UpdatePrimaryState(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] bool titled() const { return titled_; }
  void setTitled(bool titled);

  [[nodiscard]] std::optional<double> progress() const;
  [[nodiscard]] bool downloading() const { return progress().has_value(); }
  [[nodiscard]] double fraction() const { return progress().value_or(0); }
  [[nodiscard]] QString label() const;

  // The untitled button's tap: starts the update unless a download runs. A titled
  // button's tap is its caller's.
  Q_INVOKABLE void tap();

 Q_SIGNALS:
  void changed();

 private:
  bool titled_ = false;
};

// The outlined secondary button's look per design: the label's size, weight and palette
// colour, the least height, the corner radius and the border's width.
struct UpdateSecondaryLook {
  double labelSize;
  QFont::Weight weight;
  QString color;
  double minHeight;
  double radius;
  double border;
  bool operator==(const UpdateSecondaryLook&) const = default;
};
UpdateSecondaryLook updateSecondaryLook(illustration::UpdateDesign design);

// "UpdateTexts" in QML: the sentence with a version, the secondary look, by design name.
class UpdateTexts : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // The sentence of `key` with `version` as plain text: text, and the version's start and
  // length, for a run set in the look's monospaced face.
  Q_INVOKABLE [[nodiscard]] QVariantMap versionSentence(const QString& key,
                                                        const QString& version) const;
  // "H" or "I": labelSize, weight, color, minHeight, radius, border.
  Q_INVOKABLE [[nodiscard]] QVariantMap secondaryLook(const QString& design) const;
};

void registerUpdateScreen();

}  // namespace ui
