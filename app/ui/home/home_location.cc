/*
 * Works out the wording of the location control in a single constructor pass over the home model.
 * It first settles which row counts: the connection's own while one is active, else the stored
 * selection or the fastest place. Code, title, subtitle, latency, protocols and spoken text are
 * then derived from that choice. The object does not follow the model, so a change there needs a
 * new one.
 */
#include "ui/home/home_location.h"

#include "core/l10n.h"
#include "ui/status/home_problem.h"

namespace ui {
namespace {

using Kind = model::Conn::Kind;

}  // namespace

HomeLocation::HomeLocation(const model::HomeModel& model, const core::RegionNames& regions) {
  const model::Conn& conn = model.conn();
  const bool running = conn.is(Kind::connected) || conn.is(Kind::reasserting);
  const bool active = running || conn.is(Kind::connecting);
  const std::optional<core::ConnectResult>& result = model.result();
  // While still connecting, a result may pick the row below, but it gives no city, country or
  // protocol until the tunnel runs.
  const std::optional<core::ConnectResult> live = running ? result : std::nullopt;

  // The row in use: the running configuration's, else the one being connected.
  std::optional<core::RowKey> row;
  if (active && result) {
    row = core::RowKey{result->locationId, result->kind};
  } else if (active && model.target()) {
    row = model.target();
  }

  bool fastest = false;
  std::optional<core::Location> location;
  if (row) {
    kind = row->kind;
    // For the target row the model knows whether it was the fastest choice. Any other row counts
    // as fastest when its kind has no stored selection.
    fastest = model.target() == row ? model.targetIsFastest() : !model.selections().contains(kind);
    location = model.location(row);
  } else {
    kind = model.effectiveKind();
    const std::optional<core::RowKey> selection = model.selection();
    if (selection) {
      // A selection gone from the list names no place, and is no fastest choice.
      location = model.location(selection);
    } else {
      location = model.fastestLocation(kind);
      fastest = true;
    }
  }

  // The list's entry comes first. The live result fills in when the running location is not in the
  // list, and with neither the title falls back to the fastest label.
  std::optional<QString> city;
  if (location) {
    code = location->countryCode;
    city = displayText(location->city);
  } else if (live) {
    code = live->countryCode;
    city = displayText(live->city);
  }
  const QString fastestLabel = core::L(QStringLiteral("home.pill.fastest"));
  title = city.value_or(fastestLabel);

  if (code) {
    const QString country = regions.display(*code);
    subtitle =
        fastest ? fastestLabel + core::L(QStringLiteral("home.chip.separator")) + country : country;
  }

  if (!active && location) {
    const auto ms = model.latency().constFind(location->id());
    if (ms != model.latency().cend()) {
      latency = core::L(QStringLiteral("unit.ms"),
                        {{QStringLiteral("value"), core::L->num(*ms, 0, false)}});
    }
  }

  if (live && model.upProtocol()) protocols.append(*model.upProtocol());

  QString place = city.value_or(QString());
  // With a city of Oslo the spoken place is the fastest label, a comma and Oslo; with no city it
  // is the label alone.
  if (fastest) place = city ? fastestLabel + QStringLiteral(", ") + *city : fastestLabel;
  const QString modeKey = QStringLiteral("home.mode.") + kind;
  a11y = core::L(QStringLiteral("home.pill.a11y"), {{QStringLiteral("city"), place}}) +
         QStringLiteral(", ") + core::L(modeKey);
}

}  // namespace ui
