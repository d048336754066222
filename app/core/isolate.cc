#include "core/isolate.h"

namespace core {
namespace {

constexpr QChar kLeftToRight(0x2066);
constexpr QChar kRightToLeft(0x2067);
constexpr QChar kFirstStrong(0x2068);
constexpr QChar kPop(0x2069);

bool opens(QChar c) { return c == kLeftToRight || c == kRightToLeft || c == kFirstStrong; }

// Whether `open` at the start and the pop at the end enclose the whole text: the pop that
// closes the first isolate is the last character ("⁦a⁩ ⁦b⁩" is two isolates, not one).
bool enclosed(const QString& text, QChar open) {
  if (text.size() < 2 || text.front() != open || text.back() != kPop) return false;
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (opens(text[i])) {
      ++depth;
    } else if (text[i] == kPop && depth > 0 && --depth == 0) {
      return i == text.size() - 1;
    }
  }
  return false;
}

QString wrapped(const QString& text, QChar open) {
  if (enclosed(text, open)) return text;
  return open + text + kPop;
}

}  // namespace

QString ltr(const QString& text) { return wrapped(text, kLeftToRight); }

QString firstStrong(const QString& text) { return wrapped(text, kFirstStrong); }

}  // namespace core
