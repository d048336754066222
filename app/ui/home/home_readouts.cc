/*
 * Formats the rates and byte counts of a connection as labelled texts, in the order each look
 * draws them, and joins them for speech. The lists are built anew on each call, so the texts have
 * to be asked for again after a language change.
 */
#include "ui/home/home_readouts.h"

#include <QStringList>

#include "core/l10n.h"
#include "design/typography.h"

namespace ui {

using namespace Qt::StringLiterals;

// The session figure adds both directions: 300 bytes up and 700 down are formatted as 1000.
QList<Readout> pulseReadouts(double downRate, double upRate, qint64 up, qint64 down) {
  return {{u"arrow.down"_s, core::L(u"home.stats.down"_s), core::L->speed(downRate)},
          {u"arrow.up"_s, core::L(u"home.stats.up"_s), core::L->speed(upRate)},
          {QString(), core::L(u"home.stats.sessionData"_s), core::L->bytes(up + down, false)}};
}

QList<Readout> signalReadouts(double downRate, double upRate, qint64 up, qint64 down) {
  return {{QString(), core::L(u"home.stats.sessionData"_s), core::L->bytes(up + down, false)},
          {u"arrow.down"_s, core::L(u"home.stats.down"_s), core::L->speed(downRate)},
          {u"arrow.up"_s, core::L(u"home.stats.up"_s), core::L->speed(upRate)}};
}

// Icons are left out. Labels A and B with values 1 and 2 give "A 1, B 2"; an empty list gives an
// empty string.
QString readoutsA11yValue(const QList<Readout>& readouts) {
  QStringList pairs;
  for (const Readout& r : readouts) pairs.append(r.label + u' ' + r.value);
  return pairs.join(u", "_s);
}

bool readoutsStacked(design::TypeSize size) { return design::isAccessibilitySize(size); }

}  // namespace ui
