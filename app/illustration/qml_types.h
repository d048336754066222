// What QML reads of the update illustrations: the text style (singleton "UType") and path data
// written out for static shapes (singleton "SVG") of Tolvo.Illustration.
#pragma once

#include <QFont>
#include <QObject>

#include "illustration/update_type.h"

namespace core {
class L10n;
}
namespace design {
class Look;
class SystemTraits;
}  // namespace design

namespace illustration {

// `revision` changes with the language, the look and the text size; a binding that reads it
// is evaluated again then. A `line` or `rtlLine` of 0 or less is none.
class UTypeObject final : public QObject {
  Q_OBJECT
  Q_PROPERTY(int revision READ revision NOTIFY changed)

 public:
  UTypeObject(core::L10n& l10n, design::Look& look, design::SystemTraits& traits,
              QObject* parent = nullptr);

  [[nodiscard]] int revision() const { return revision_; }
  [[nodiscard]] UTextStyle style(double base, int weight, double line, double rtlLine, bool mono,
                                 bool title) const;
  Q_INVOKABLE [[nodiscard]] QFont font(double base, int weight, bool mono) const {
    return style(base, weight, 0, 0, mono, false).font.font();
  }
  Q_INVOKABLE [[nodiscard]] double lineSpacing(double base, double line, double rtlLine,
                                               bool mono) const {
    return style(base, QFont::Normal, line, rtlLine, mono, false).lineSpacing;
  }
  Q_INVOKABLE [[nodiscard]] double tracking(double base, bool mono, bool title) const {
    return style(base, QFont::Normal, 0, 0, mono, title).tracking;
  }

 Q_SIGNALS:
  void changed();

 private:
  void bump();

  core::L10n& l10n_;
  design::Look& look_;
  design::SystemTraits& traits_;
  int revision_ = 0;
};

// `SVG.absolute(d)`: our reading of path data for a PathSvg, in absolute commands.
class SVGObject final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE [[nodiscard]] static QString absolute(const QString& d);
};

}  // namespace illustration
