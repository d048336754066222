// The update-required screen's and the update sheets' decisions: the arrangement, the texts,
// when each block rises, and when a closed update sheet puts the update off.
#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/app_update.h"
#include "core/l10n.h"
#include "illustration/scene.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

using illustration::UpdateDesign;

// The update-required screen's rise-in timings, in seconds.
struct RequiredTimings {
  double title;
  double body;
  double headDelay;
  double firstRow;
  double rowStep;
  double buttonsBase;
  double dur;
  bool operator==(const RequiredTimings&) const = default;
};
[[nodiscard]] RequiredTimings requiredTimings(UpdateDesign design);

// The sheets' rise-in timings, in seconds; every rise lasts 0.45 s. The instrument design's
// illustration does not rise.
struct SheetTimings {
  static constexpr double kDur = 0.45;
  std::optional<double> illustration;
  double title;
  double body;
  double deadline;
  double headDelay;
  double firstRow;
  double rowStep;
  double primaryBase;
  double secondaryBase;
  bool operator==(const SheetTimings&) const = default;
};
[[nodiscard]] SheetTimings sheetTimings(UpdateDesign design);

// A button never rises before the last note row has started.
[[nodiscard]] double buttonDelay(double base, double firstRow, double rowStep, qsizetype noteLines);

enum class RequiredArrangement { tile, card, isometric };
// Short below 640 points with the safe-area insets: the settings window and the panel are.
[[nodiscard]] bool requiredIsShort(double height, double topInset, double bottomInset);
[[nodiscard]] RequiredArrangement requiredArrangement(UpdateDesign design, bool isShort);
// When the first note's mark starts, and the space above the notes.
[[nodiscard]] double requiredMark(RequiredArrangement arrangement);
[[nodiscard]] double requiredNotesSpace(RequiredArrangement arrangement);

// The body of the update-required screen; with a system too old for the release, its
// minimum system kept left to right ("macOS " alone when the release names none).
[[nodiscard]] QString requiredBody(const core::Localizing& l10n, bool osTooOld,
                                   const std::optional<core::AppUpdate>& update);
// The sheet's title: the running version for what's new, else critical or not.
[[nodiscard]] QString sheetTitle(const core::Localizing& l10n, bool whatsNew, bool critical,
                                 const QString& running);

struct SheetTitleStyle {
  double size;
  QFont::Weight weight;
  double rtlLine;  // 0: none
  bool operator==(const SheetTitleStyle&) const = default;
};
[[nodiscard]] SheetTitleStyle sheetTitleStyle(UpdateDesign design, const QString& lang);

// The sheet's corner radius and the palette colour of its top border (empty: none).
struct SheetFrameLook {
  double radius;
  QString border;
  bool operator==(const SheetFrameLook&) const = default;
};
[[nodiscard]] SheetFrameLook sheetFrameLook(UpdateDesign design, bool dark);

// "UpdateLayout" in QML: one per update-required screen or update sheet, reading the model,
// the look and the language. `start` is the illustration's clock start: reset when the view
// appears and when the design changes.
class UpdateLayout : public ViewModel {
  Q_OBJECT
  // "required", "update" or "whatsNew".
  Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY changed)
  Q_PROPERTY(bool osTooOld READ osTooOld WRITE setOsTooOld NOTIFY changed)
  Q_PROPERTY(QString design READ designName NOTIFY changed)
  Q_PROPERTY(QDateTime start READ start NOTIFY startChanged)
  Q_PROPERTY(bool arrived READ arrived NOTIFY changed)
  Q_PROPERTY(QString oldVersion READ oldVersion NOTIFY changed)
  Q_PROPERTY(QString newVersion READ newVersion NOTIFY changed)
  Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
  Q_PROPERTY(bool hasDeadline READ hasDeadline NOTIFY changed)
  Q_PROPERTY(QDateTime deadline READ deadline NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString body READ body NOTIFY changed)
  Q_PROPERTY(QVariantMap timings READ timings NOTIFY changed)
  Q_PROPERTY(double primaryDelay READ primaryDelay NOTIFY changed)
  Q_PROPERTY(double secondaryDelay READ secondaryDelay NOTIFY changed)
  Q_PROPERTY(QVariantMap titleStyle READ titleStyle NOTIFY changed)
  Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)

 public:
  enum class Kind { required, update, whatsNew };
  using Now = std::function<QDateTime()>;

  explicit UpdateLayout(QObject* parent = nullptr);
  UpdateLayout(core::L10n& l10n, Now now, QObject* parent = nullptr);

  [[nodiscard]] Kind kind() const { return kind_; }
  void setKind(Kind kind);
  [[nodiscard]] QString kindName() const;
  void setKindName(const QString& name);
  [[nodiscard]] bool osTooOld() const { return osTooOld_; }
  void setOsTooOld(bool osTooOld);

  [[nodiscard]] UpdateDesign design() const;
  [[nodiscard]] QString designName() const;
  [[nodiscard]] const QDateTime& start() const { return start_; }
  [[nodiscard]] bool arrived() const;
  [[nodiscard]] QString oldVersion() const;
  [[nodiscard]] QString newVersion() const;
  [[nodiscard]] QStringList notes() const;
  [[nodiscard]] bool hasDeadline() const;
  [[nodiscard]] QDateTime deadline() const;
  [[nodiscard]] QString title() const;
  // The required screen's body as plain text; the update sheet's body has a version in its
  // own face and is made by `UpdateTexts.withVersion`; none for what's new.
  [[nodiscard]] QString body() const;
  // The design's timings by name: title, body, headDelay, firstRow, rowStep, dur, and
  // illustration (-1: no rise) and deadline for the sheets.
  [[nodiscard]] QVariantMap timings() const;
  [[nodiscard]] double primaryDelay() const;
  [[nodiscard]] double secondaryDelay() const;
  // size, weight and rtlLine of the sheet's title.
  [[nodiscard]] QVariantMap titleStyle() const;
  // The update sheet cannot be closed by the user while a download runs.
  [[nodiscard]] bool dismissible() const;

  // The required screen's arrangement for the area offered ("tile", "card", "isometric"),
  // when its notes' marks start and the space above them.
  Q_INVOKABLE [[nodiscard]] bool isShort(double height, double topInset = 0,
                                         double bottomInset = 0) const;
  Q_INVOKABLE [[nodiscard]] QString arrangement(bool isShort) const;
  Q_INVOKABLE [[nodiscard]] double mark(bool isShort) const;
  Q_INVOKABLE [[nodiscard]] double notesSpace(bool isShort) const;
  // The sheet's corner radius and top border colour name in the current appearance.
  Q_INVOKABLE [[nodiscard]] QVariantMap frameLook(bool dark) const;

  // The view came on screen: the illustration starts again.
  Q_INVOKABLE void appeared();
  // The sheet went away. The update sheet closed (not replaced by another) puts the update
  // off; what's new puts off nothing.
  Q_INVOKABLE void disappeared();
  Q_INVOKABLE void later();
  Q_INVOKABLE void ok();
  Q_INVOKABLE void contactSupport();

 Q_SIGNALS:
  void changed();
  void startChanged();

 private:
  [[nodiscard]] std::optional<core::AppUpdate> appUpdate() const;
  [[nodiscard]] bool sheet() const { return kind_ != Kind::required; }
  void restart();

 protected:
  // A new design is a new layout: its illustration starts again.
  void update() override;

 private:
  core::L10n& l10n_;
  Now now_;
  Kind kind_ = Kind::required;
  bool osTooOld_ = false;
  UpdateDesign lastDesign_;
  QDateTime start_;
};

}  // namespace ui
