#include "core/localized_text.h"

#include <QHashFunctions>

namespace core {

LocalizedText::LocalizedText(std::initializer_list<std::pair<QString, QString>> entries) {
  for (const auto& [code, text] : entries) texts.insert(code, text);
}

std::optional<QString> LocalizedText::operator[](const QString& code) const {
  const auto it = texts.constFind(code);
  if (it == texts.cend() || it->isEmpty()) return std::nullopt;
  return *it;
}

QString LocalizedText::resolved(const QString& code) const {
  if (auto text = (*this)[code]) return *text;
  if (auto english = (*this)[QStringLiteral("en")]) return *english;
  return {};
}

size_t qHash(const LocalizedText& text, size_t seed) noexcept {
  // The map is sorted by code, so equal maps hash alike whatever order they came in.
  for (auto it = text.texts.cbegin(); it != text.texts.cend(); ++it) {
    seed = qHashMulti(seed, it.key(), it.value());
  }
  return seed;
}

void readJSON(json::Reader& r, LocalizedText& text) {
  QMap<QString, std::optional<QString>> members;
  r.read(members);
  if (!r.ok()) return;
  QMap<QString, QString> texts;
  for (auto it = members.cbegin(); it != members.cend(); ++it) {
    if (it.value()) texts.insert(it.key(), *it.value());
  }
  text.texts = std::move(texts);
}

void writeJSON(json::Writer& w, const LocalizedText& text) { w.write(text.texts); }

}  // namespace core
