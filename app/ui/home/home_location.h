// The home screen's location control in words: the place in use, or the one the next
// tap on the ring would use.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "core/region_names.h"
#include "model/home_model.h"

namespace ui {

struct HomeLocation {
  // `regions` names the countries.
  HomeLocation(const model::HomeModel& model, const core::RegionNames& regions);

  std::optional<QString> code;     // the country, for the flag; none when nothing is known
  QString title;                   // the city, else the fastest label
  QString subtitle;                // the country, after the fastest label for the fastest choice
  std::optional<QString> latency;  // only while idle, when measured
  QStringList protocols;           // the protocol the running tunnel came up with
  QString kind;                    // "normal" or "stealth"
  QString a11y;
};

}  // namespace ui
