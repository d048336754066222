// Service texts in several languages, and the rule that picks the one to show.
#pragma once

#include <initializer_list>
#include <optional>
#include <utility>

#include <QMap>
#include <QString>

#include "core/json.h"

namespace core {

// A map from language code ("en", "fa") to text. On the wire it is the bare JSON
// object with the codes as member names; a null member is dropped, an empty text
// kept, and any other value fails the whole answer.
struct LocalizedText {
  QMap<QString, QString> texts;

  LocalizedText() = default;
  // A code given twice keeps the later text.
  LocalizedText(std::initializer_list<std::pair<QString, QString>> entries);

  // The text for the code; nothing when the code is absent or its text is empty.
  [[nodiscard]] std::optional<QString> operator[](const QString& code) const;

  // The text to show under the interface language `code`: that language, else
  // English, else the empty text.
  [[nodiscard]] QString resolved(const QString& code) const;

  bool operator==(const LocalizedText&) const = default;
};

// Independent of the order in which the service sent the members.
size_t qHash(const LocalizedText& text, size_t seed = 0) noexcept;

void readJSON(json::Reader& r, LocalizedText& text);
void writeJSON(json::Writer& w, const LocalizedText& text);

}  // namespace core
