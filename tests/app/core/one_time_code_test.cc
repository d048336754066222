// The one cleaning rule of one-time codes: Arabic and Persian digits as ASCII, only numeric
// characters kept, six at most.
#include "core/one_time_code.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

TEST(OneTimeCode, CleansWhatArrives) {
  const struct {
    QString arrived;
    QString code;
  } cases[] = {
      {u"12 34-56"_s, u"123456"_s},
      {u"١٢٣٤٥٦"_s, u"123456"_s},    // Arabic-Indic
      {u"۱۲۳۴۵۶"_s, u"123456"_s},    // Extended Arabic-Indic (Persian)
      {u"12345678"_s, u"123456"_s},  // the first six
      {u"123a"_s, u"123"_s},         // a letter typed after digits
      {u"Your code: 4 8 1"_s, u"481"_s},
      {u""_s, u""_s},
      {u"abc"_s, u""_s},
      // Other numeric characters stay as they are: digits of other scripts, fractions,
      // superscripts, and characters outside the basic plane.
      {u"१२३"_s, u"१२३"_s},
      {u"1½²"_s, u"1½²"_s},
      {u"7\U0001D7D9"_s, u"7\U0001D7D9"_s},  // a mathematical double-struck one
      {u"\U0001D7D9\U0001D7D9\U0001D7D9\U0001D7D9\U0001D7D9\U0001D7D99"_s,
       u"\U0001D7D9\U0001D7D9\U0001D7D9\U0001D7D9\U0001D7D9\U0001D7D9"_s},  // six characters
  };
  for (const auto& c : cases)
    EXPECT_EQ(cleanOneTimeCode(c.arrived), c.code) << c.arrived.toStdString();
}

}  // namespace
}  // namespace core
