// The shield screen's and the report form's decisions: which block shows, each category's
// switch, the always-blocked rows, and the form's fields, send rule and outcome.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/shield.h"
#include "model/app_model.h"
#include "model/values.h"
#include "ui/common/view_model.h"

namespace ui {

// The shield cannot be reached and no tunnel carries the request: the banner shows and
// every switch rests.
[[nodiscard]] bool shieldOffline(bool unreachable, const model::Conn& conn);

// The symbol of a category or an always-blocked item; empty for an id never shown.
[[nodiscard]] QString shieldIcon(const QString& id);

// One category line, its texts already in the current language.
struct ShieldCategoryFace {
  QString id;
  QString icon;
  QString title;
  QString subtitle;  // empty for none
  QString hint;      // the switch's accessibility hint
  bool on = false;
  bool enabled = false;
  bool locked = false;
  bool pending = false;
  bool last = false;
  QString a11yValue;
};

[[nodiscard]] ShieldCategoryFace shieldCategoryFace(const core::ShieldSettings::Category& category,
                                                    bool last, bool pending, bool offline);

// What fills the screen under its header and the banner.
enum class ShieldBody {
  loading,  // no record yet: the spinner
  none,     // no record and offline: the banner says it all
  failed,   // the screen's own load ended with neither a record nor the offline condition
  record,   // the categories, the always-blocked items and the report link
};

// `ShieldView`'s state over the model. Each appearance loads the record again.
class ShieldScreen : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool offline READ offline NOTIFY changed)
  Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
  Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY changed)
  Q_PROPERTY(bool showsRecord READ showsRecord NOTIFY changed)
  // [{id, icon, title, subtitle, hint, on, enabled, locked, pending, last, a11yValue}]
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  // [{id, icon, title, subtitle, last}]
  Q_PROPERTY(QVariantList blocked READ blocked NOTIFY changed)

 public:
  explicit ShieldScreen(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] bool offline() const;
  [[nodiscard]] ShieldBody body() const;
  [[nodiscard]] bool showsSpinner() const { return body() == ShieldBody::loading; }
  [[nodiscard]] bool showsFailure() const { return body() == ShieldBody::failed; }
  [[nodiscard]] bool showsRecord() const { return body() == ShieldBody::record; }
  [[nodiscard]] QList<ShieldCategoryFace> categoryFaces() const;
  [[nodiscard]] QVariantList categories() const;
  [[nodiscard]] QVariantList blocked() const;

  // The screen came into view (or "try again" was pressed): ask the service at once.
  Q_INVOKABLE void appear();
  // The user flipped a switch; the switch keeps showing the model's value.
  Q_INVOKABLE void flip(const QString& id, bool on);
  // The report row: the form goes on top of the settings navigation.
  Q_INVOKABLE void openReport();

 Q_SIGNALS:
  void changed();

 private:
  static QCoro::Task<> load(QPointer<ShieldScreen> self);

  bool loading_ = true;
  bool failed_ = false;
};

// `ShieldReportView`'s fields and sending over the model.
class ShieldReportForm : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString site READ site WRITE setSite NOTIFY changed)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
  // The localisation key of the inline error; empty for none.
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  // The send button's own condition; the rate-limit countdown is the button's.
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

 public:
  explicit ShieldReportForm(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] const QString& site() const { return site_; }
  // Every edit of the site clears the inline error.
  void setSite(const QString& site);
  [[nodiscard]] const QString& note() const { return note_; }
  // The note is cut at once to its first characters as the report takes them.
  void setNote(const QString& note);
  [[nodiscard]] const QString& error() const { return error_; }
  [[nodiscard]] bool sending() const { return sending_; }
  [[nodiscard]] bool canSend() const;

  // Sends both texts as they stand; the model checks the site and cuts the note.
  Q_INVOKABLE void send();

 Q_SIGNALS:
  void changed();

 private:
  static QCoro::Task<> sendNow(QPointer<ShieldReportForm> self, QPointer<model::AppModel> model,
                               QString site, QString note);

  QString site_;
  QString note_;
  QString error_;
  bool sending_ = false;
};

}  // namespace ui
