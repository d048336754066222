/*
 * Checks text strictly against fixed forms, without trimming or case folding; row() splits its
 * text and has locationID() judge the first piece.
 */
#include "tunnelstate/tunnel_state.h"

#include <algorithm>

#include <QStringList>

namespace tunnelstate {

namespace {

// Explicit ASCII ranges, because QChar's own letter test would also accept letters such as "é".
bool idCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'_' || u == u'-';
}

}  // namespace

bool TunnelState::locationID(const QString& text) {
  if (text.isEmpty() || text.size() > 64) return false;
  return std::all_of(text.begin(), text.end(), idCharacter);
}

std::optional<QString> TunnelState::row(const QString& text) {
  const QStringList pieces = text.split(u'|', Qt::KeepEmptyParts);
  if (pieces.size() != 2 || !locationID(pieces[0])) return std::nullopt;
  if (pieces[1] != u"normal" && pieces[1] != u"stealth") return std::nullopt;
  return text;
}

}  // namespace tunnelstate
