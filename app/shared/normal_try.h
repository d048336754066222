// Tries of a normal server from a stealth one: the record of how a try ended.
#pragma once

#include <QString>

#include "core/json.h"

namespace shared {

class NormalTry {
 public:
  NormalTry() = delete;

  // The delay of this device's first try, 0 to 604,800 seconds: the first four
  // bytes of the key's SHA-256 as a fraction of 2^32 - 1, times 7 days. The same key
  // gives the same delay everywhere, and many devices spread over the week.
  static double spread(const QString& key);

  // The result of one try, as the tunnel side reports it.
  struct Outcome {
    QString outcome;  // "worked", "notFetched", "failed" or "void"
    QString back;     // the stealth location that ran when the try was asked; may be empty
    QString normal;   // the normal location that was tried

    bool operator==(const Outcome&) const = default;
  };
};

void readJSON(core::json::Object& o, NormalTry::Outcome& r);
void writeJSON(core::json::ObjectWriter& o, const NormalTry::Outcome& r);

}  // namespace shared
