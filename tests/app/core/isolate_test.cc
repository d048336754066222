#include "core/isolate.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

constexpr char16_t kLri = u'\u2066';
constexpr char16_t kRli = u'\u2067';
constexpr char16_t kFsi = u'\u2068';
constexpr char16_t kPdi = u'\u2069';

QString of(std::initializer_list<QString> parts) {
  QString s;
  for (const QString& p : parts) s += p;
  return s;
}

TEST(IsolateTest, WrapsOnceAndEmptyTextToo) {
  const QString lri(kLri), rli(kRli), fsi(kFsi), pdi(kPdi);
  struct Case {
    const char* name;
    QString in;
    QString ltr;
    QString firstStrong;
    bool balanced = true;  // every isolate it opens it closes
  } cases[] = {
      {"plain", u"1.4.2"_s, of({lri, u"1.4.2"_s, pdi}), of({fsi, u"1.4.2"_s, pdi})},
      {"empty", QString(), of({lri, pdi}), of({fsi, pdi})},
      {"mixed direction", u"ali@مثال.ir"_s, of({lri, u"ali@مثال.ir"_s, pdi}),
       of({fsi, u"ali@مثال.ir"_s, pdi})},
      {"right to left", u"تهران"_s, of({lri, u"تهران"_s, pdi}), of({fsi, u"تهران"_s, pdi})},
      // Already enclosed whole by the same isolate: kept as it is.
      {"already left to right", of({lri, u"a"_s, pdi}), of({lri, u"a"_s, pdi}),
       of({fsi, lri, u"a"_s, pdi, pdi})},
      {"already first strong", of({fsi, u"a"_s, pdi}), of({lri, fsi, u"a"_s, pdi, pdi}),
       of({fsi, u"a"_s, pdi})},
      // Two isolates side by side are not one isolate around the whole.
      {"two isolates", of({lri, u"a"_s, pdi, u" "_s, lri, u"b"_s, pdi}),
       of({lri, lri, u"a"_s, pdi, u" "_s, lri, u"b"_s, pdi, pdi}),
       of({fsi, lri, u"a"_s, pdi, u" "_s, lri, u"b"_s, pdi, pdi})},
      // An isolate nested inside the outer one still counts as enclosed whole.
      {"nested", of({lri, u"a "_s, rli, u"ب"_s, pdi, pdi}),
       of({lri, u"a "_s, rli, u"ب"_s, pdi, pdi}),
       of({fsi, lri, u"a "_s, rli, u"ب"_s, pdi, pdi, pdi})},
      // An opening mark alone, or an unclosed one, is wrapped like any text.
      {"unbalanced", of({lri, u"a"_s}), of({lri, lri, u"a"_s, pdi}), of({fsi, lri, u"a"_s, pdi}),
       false},
      {"marks only", of({lri, pdi}), of({lri, pdi}), of({fsi, lri, pdi, pdi})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ltr(c.in), c.ltr);
    EXPECT_EQ(firstStrong(c.in), c.firstStrong);
    if (!c.balanced) continue;
    // Wrapping what one call gave changes nothing more.
    EXPECT_EQ(ltr(ltr(c.in)), c.ltr);
    EXPECT_EQ(firstStrong(firstStrong(c.in)), c.firstStrong);
  }
}

}  // namespace
}  // namespace core
