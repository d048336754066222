// `SettingsKit` for QML: the settings pieces' rules (frame, tiles, meter, rows, choice list) by
// name, each taking the look so that a binding follows a change of look.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "core/l10n.h"
#include "design/settings_controls.h"
#include "design/settings_frame.h"

namespace design {

class SettingsKit final : public QObject {
  Q_OBJECT

 public:
  // `l` formats the meter's accessibility label.
  explicit SettingsKit(const core::Localizing& l, QObject* parent = nullptr)
      : QObject(parent), l_(l) {}

  Q_INVOKABLE [[nodiscard]] static design::SettingsColumn column(double width) {
    return settingsColumn(width);
  }
  Q_INVOKABLE [[nodiscard]] static bool backdropHasDots(design::AppStyle look) {
    return settingsBackdropHasDots(look);
  }
  Q_INVOKABLE [[nodiscard]] static bool numeric(design::AppStyle look) {
    return settingsNumeric(look);
  }
  Q_INVOKABLE [[nodiscard]] static design::ShapeFace card(design::AppStyle look, bool dashed) {
    return settingsCardFace(look, dashed);
  }
  Q_INVOKABLE [[nodiscard]] static design::IconTileFace iconTile(design::AppStyle look, bool dashed,
                                                                 bool ownFill) {
    return settingsIconTileFace(look, dashed, ownFill);
  }
  Q_INVOKABLE [[nodiscard]] static double iconGlyph(double size) {
    return settingsIconGlyphSize(size);
  }
  Q_INVOKABLE [[nodiscard]] static design::ShapeFace appTile(design::AppStyle look) {
    return settingsAppTileFace(look);
  }
  Q_INVOKABLE [[nodiscard]] static design::StatusPill pill(const QString& status) {
    return statusPill(status);
  }
  Q_INVOKABLE [[nodiscard]] static double pillRadius(design::AppStyle look) {
    return statusPillRadius(look);
  }
  Q_INVOKABLE [[nodiscard]] static design::SlotMeter meter(int used, int limit) {
    return slotMeter(used, limit);
  }
  // Slot `index` of a meter with `used` slots in use.
  Q_INVOKABLE [[nodiscard]] static design::SlotFace slot(design::AppStyle look, int index,
                                                         int used) {
    return slotFace(look, index, index < slotMeter(used, 0).used);
  }
  Q_INVOKABLE [[nodiscard]] static double slotHeight(design::AppStyle look) {
    return design::slotHeight(look);
  }
  Q_INVOKABLE [[nodiscard]] static double slotSpacing(design::AppStyle look) {
    return design::slotSpacing(look);
  }
  // In the current language; a binding reads `L.lang` beside it to follow a change.
  Q_INVOKABLE [[nodiscard]] QString meterLabel(int used, int limit) const {
    return slotMeterLabel(l_, slotMeter(used, limit));
  }

  // Undefined for a row that draws no separator.
  Q_INVOKABLE [[nodiscard]] static QVariant separatorInset(bool hasIcon, bool last) {
    const auto inset = rowSeparatorInset(hasIcon, last);
    return inset ? QVariant(*inset) : QVariant();
  }
  Q_INVOKABLE [[nodiscard]] static bool valueNumeric(bool valueNumeric, const QString& lang) {
    return rowValueNumeric(valueNumeric, lang);
  }
  Q_INVOKABLE [[nodiscard]] static bool textInLine(double available, double titleWidth,
                                                   bool hasValue, double valueWidth) {
    return rowTextInLine(available, titleWidth,
                         hasValue ? std::optional(valueWidth) : std::nullopt);
  }
  Q_INVOKABLE [[nodiscard]] static QString pressFill(bool pressed) {
    return design::pressFill(pressed);
  }
  Q_INVOKABLE [[nodiscard]] static int cardCorners(const QRectF& row, double cardWidth,
                                                   double cardHeight) {
    return design::cardCorners(row, QSizeF(cardWidth, cardHeight));
  }

  // Whether the options (objects with "id", "title" and "body") are drawn as cards.
  Q_INVOKABLE [[nodiscard]] static bool choiceCards(const QVariantList& options) {
    return choiceForm(choiceOptions(options)) == ChoiceForm::cards;
  }
  Q_INVOKABLE [[nodiscard]] static bool selected(const QString& id, const QString& selected) {
    return choiceSelected(id, selected);
  }
  Q_INVOKABLE [[nodiscard]] static design::ShapeFace choiceCard(design::AppStyle look,
                                                                bool selected) {
    return choiceCardFace(look, selected);
  }
  Q_INVOKABLE [[nodiscard]] static design::RadioFace radio(design::AppStyle look, bool selected) {
    return choiceRadio(look, selected);
  }

 private:
  const core::Localizing& l_;
};

}  // namespace design
