// Tries of a normal server from a stealth one: the record of how a try ended.
#pragma once

#include <QString>

#include "core/json.h"

namespace shared {

class NormalTry {
 public:
  NormalTry() = delete;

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
