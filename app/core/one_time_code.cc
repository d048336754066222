#include "core/one_time_code.h"

#include <unicode/uchar.h>

#include "core/l10n.h"

namespace core {

QString cleanOneTimeCode(const QString& text) {
  const QString latin = Localizing::latinDigits(text);
  QString out;
  qsizetype kept = 0;
  for (const char32_t c : latin.toUcs4()) {
    if (kept == kOneTimeCodeLength) break;
    if (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) == U_NT_NONE) continue;
    out.append(QString::fromUcs4(&c, 1));
    ++kept;
  }
  return out;
}

}  // namespace core
