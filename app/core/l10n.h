// The application's interface language: the one localisation object's current language code.
#pragma once

#include <QObject>
#include <QString>

#include "core/defaults.h"

namespace core {

// Holds the current language code ("en", "fa", ...), kept in the shared defaults
// under keys::lang. Lives on the UI thread. The string tables and lookups are built on
// top of this object; so far only the code itself is held here.
class L10n final : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY langChanged)

 public:
  // Starts with the code stored under keys::lang, unchecked, or its fallback when none is
  // stored; the start writes nothing back.
  explicit L10n(Defaults& defaults, QObject* parent = nullptr);

  // The one instance, over the shared defaults; created on first use.
  static L10n& shared();

  [[nodiscard]] QString lang() const { return lang_; }
  // Stores the code under keys::lang on every call, the same code too; observers hear
  // only of a change.
  void setLang(const QString& code);

 Q_SIGNALS:
  void langChanged();

 private:
  Defaults& defaults_;
  QString lang_;
};

}  // namespace core
