// The live readouts of a connection: receive and send rates and the data moved, each a
// label over a value, and how the card speaks them.
#pragma once

#include <QList>
#include <QString>

#include "design/enums.h"

namespace ui {

struct Readout {
  QString icon;  // a symbol name; empty for none
  QString label;
  QString value;
  bool operator==(const Readout&) const = default;
};

// Down rate, up rate, then the bytes sent and received together, in the current language.
[[nodiscard]] QList<Readout> pulseReadouts(double downRate, double upRate, qint64 up, qint64 down);
// The signal look's statistics after the session clock: the data moved (sent and received
// together), then the down and up rates.
[[nodiscard]] QList<Readout> signalReadouts(double downRate, double upRate, qint64 up, qint64 down);
// "label value" of each readout, joined by ", ".
[[nodiscard]] QString readoutsA11yValue(const QList<Readout>& readouts);
// Side by side, unless the text is at an accessibility size.
[[nodiscard]] bool readoutsStacked(design::TypeSize size);

}  // namespace ui
