#include "core/region_names.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/l10n.h"

namespace core {
namespace {

bool isRegionCode(const QString& code) {
  if (code.size() != 2) return false;
  for (const QChar c : code) {
    if (!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z')) return false;
  }
  return true;
}

class IcuRegionNames final : public RegionNames {
 public:
  [[nodiscard]] std::optional<QString> name(const QString& code,
                                            const QString& locale) const override {
    // Checked first: the code comes from the service, and ICU would read anything
    // after it ("_", "@") as more of a locale id.
    if (!isRegionCode(code)) return std::nullopt;
    const icu::Locale region("", code.toUpper().toLatin1().constData());
    icu::UnicodeString shown;
    region.getDisplayCountry(icu::Locale::createFromName(locale.toUtf8().constData()), shown);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(shown.getBuffer()), shown.length());
    // Without a name ICU gives the code back.
    if (text.isEmpty() || text == QString::fromLatin1(region.getCountry())) return std::nullopt;
    return text;
  }
};

}  // namespace

const RegionNames& RegionNames::platform() {
  static const IcuRegionNames names;
  return names;
}

QString RegionNames::display(const QString& code) const {
  return name(code, L->locale()).value_or(code);
}

}  // namespace core
