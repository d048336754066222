// The settings rows, the two settings button styles and the single-choice list, as rules a
// view draws: separators, numeric values, the kinds' faces, the list's form and marks.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include "design/enums.h"
#include "design/outlined_shape.h"

namespace design {

// A row: padded 16 at the sides and 8 above and below, at least 40 tall, its parts 12
// apart; the icon tile is 24 square.
inline constexpr double kRowMinHeight = 40;
inline constexpr double kRowIconSize = 24;

// Where a row's separator starts from the leading edge: under the title, 52 with an icon
// (16 padding, 24 tile, 12 spacing) and 16 without; none for the last row of a card.
[[nodiscard]] std::optional<double> rowSeparatorInset(bool hasIcon, bool last);
// The value is set in numeric digits when asked, and always in "fa" and "ar".
[[nodiscard]] bool rowValueNumeric(bool valueNumeric, const QString& lang);
// Whether the title column and the value stand in one line (8 apart), each at its ideal
// width, within `available`; otherwise the value goes under the title.
[[nodiscard]] bool rowTextInLine(double available, double titleWidth,
                                 std::optional<double> valueWidth);

// The press style of rows and links: "surfaceAlt" behind the whole label while pressed,
// nothing otherwise (empty).
[[nodiscard]] QString pressFill(bool pressed);
// The corners of a card (`card` wide and high) that a row placed at `row` in it reaches: its
// press and hover fills round those with the card's radius, so that they stay inside the
// card's rounded corners. A mask of 1 << Qt::Corner.
[[nodiscard]] int cardCorners(const QRectF& row, const QSizeF& card);

// A settings button's face in one state: palette tokens (`outline` empty for none), the
// opacity and the scale.
struct SettingsButtonFace {
  Q_GADGET
  Q_PROPERTY(QString fill MEMBER fill)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString outline MEMBER outline)
  Q_PROPERTY(double opacity MEMBER opacity)
  Q_PROPERTY(double scale MEMBER scale)
  Q_PROPERTY(double radius MEMBER radius)

 public:
  QString fill;
  QString label;
  QString outline;
  double opacity = 1;
  double scale = 1;
  double radius = 0;
  bool operator==(const SettingsButtonFace&) const = default;
};

// The action buttons' style in five kinds. Disabled buttons are drawn as enabled; only
// the hover wash is withheld from them.
class SettingsButtonStyle : public QObject {
  Q_OBJECT

 public:
  enum class Kind { primary, secondary, outline, dangerOutline, danger };
  Q_ENUM(Kind)

  using Face = SettingsButtonFace;

  static constexpr double kPadding = 16;  // on each side of the label
  static constexpr double kMinHeight = 30;
  static constexpr double kPressedOpacity = 0.7;
  static constexpr double kPressedScale = 0.98;

  using QObject::QObject;

  // A pressed primary shows "accentPressed" at full opacity; every other kind keeps its
  // colours at kPressedOpacity. Pressed buttons shrink to kPressedScale unless motion is
  // reduced.
  [[nodiscard]] static Face face(Kind kind, AppStyle look, bool pressed, bool reduceMotion);
  Q_INVOKABLE [[nodiscard]] static design::SettingsButtonFace of(
      design::SettingsButtonStyle::Kind kind, design::AppStyle look, bool pressed,
      bool reduceMotion) {
    return face(kind, look, pressed, reduceMotion);
  }
  // A compact button hugs its label: the label's width and the padding on both sides.
  Q_INVOKABLE [[nodiscard]] static double compactWidth(double labelWidth) {
    return labelWidth + 2 * kPadding;
  }
};

// One choice of a ChoiceList: the stored value, its title and an optional explanation.
struct ChoiceOption {
  QString id;
  QString title;
  std::optional<QString> body;
  bool operator==(const ChoiceOption&) const = default;
};

// The options a view hands over as objects with "id", "title" and, when present and not
// null, "body".
[[nodiscard]] QList<ChoiceOption> choiceOptions(const QVariantList& objects);

// As soon as one option has a body every option is a card, its radio mark leading;
// otherwise the options are rows of one card, their radio marks trailing.
enum class ChoiceForm { rows, cards };
[[nodiscard]] ChoiceForm choiceForm(const QList<ChoiceOption>& options);
// Selection is the exact text of the id.
[[nodiscard]] bool choiceSelected(const QString& id, const QString& selected);
// The list's options, when they are cards, stand this far apart; the footer this far
// under the list.
inline constexpr double kChoiceCardSpacing = 12;
inline constexpr double kChoiceFooterGap = 12;
inline constexpr double kChoiceCardMinHeight = 64;

// An option card: "accentSoft" when selected in signal, else "surface"; outlined "accent"
// 1.5 when selected, else "border" 1; radius 20 in pulse, 8 in signal.
[[nodiscard]] ShapeFace choiceCardFace(AppStyle look, bool selected);

// The radio mark: a ring of 1.5 (24 across in pulse, 20 in signal) and, when selected, an
// "accent" dot half as wide.
struct RadioFace {
  Q_GADGET
  Q_PROPERTY(double diameter MEMBER diameter)
  Q_PROPERTY(QString ring MEMBER ring)
  Q_PROPERTY(double ringWidth MEMBER ringWidth)
  Q_PROPERTY(QString dot MEMBER dot)
  Q_PROPERTY(double dotDiameter MEMBER dotDiameter)

 public:
  double diameter = 0;
  QString ring;
  double ringWidth = 1.5;
  QString dot;  // empty: none
  double dotDiameter = 0;
  bool operator==(const RadioFace&) const = default;
};
[[nodiscard]] RadioFace choiceRadio(AppStyle look, bool selected);

}  // namespace design
