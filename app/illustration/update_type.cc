#include "illustration/update_type.h"

#include <algorithm>
#include <array>

#include "design/look.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

bool rightToLeft(const QString& lang) { return lang == u"fa"_s || lang == u"ar"_s; }

// Line heights that read well in the Arabic script, by design size.
double rtlLineFor(double base) {
  static constexpr std::array<std::pair<double, double>, 9> kLines{
      {{12, 18}, {13, 20}, {14, 22}, {15, 24}, {16, 24}, {21, 32}, {22, 32}, {28, 40}, {30, 40}}};
  for (const auto& [size, line] : kLines)
    if (size == base) return line;
  return 1.5 * base;
}

bool tracksTitles(const QString& lang) {
  return lang == u"en"_s || lang == u"es"_s || lang == u"pt-BR"_s || lang == u"tr"_s;
}

}  // namespace

design::FontChoice uFont(double size, QFont::Weight weight, bool mono,
                         const design::FontContext& context) {
  const auto lookFace = [&](bool monospaced) {
    return design::lookFont(context.look, weight, monospaced, size);
  };
  if (mono) return lookFace(true);
  if (rightToLeft(context.lang) && context.hasVazirmatn) return {u"Vazirmatn"_s, weight, size};
  if (context.lang == u"zh-Hans"_s) return {u"PingFang SC"_s, weight, size};
  return lookFace(false);
}

UTextStyle ut(double base, QFont::Weight weight, std::optional<double> line,
              std::optional<double> rtlLine, bool mono, bool title,
              const design::FontContext& context) {
  const double size = base * design::scaleFactor(context.typeSize);
  double wanted = 0;
  double k = 1.3;  // the face's natural line height over its size
  if (rightToLeft(context.lang) && !mono) {
    wanted = rtlLine.value_or(rtlLineFor(base));
    k = context.hasVazirmatn ? 1.5625 : 1.3;
  } else {
    wanted = line.value_or(1.3 * base);
    if (context.lang == u"zh-Hans"_s && !mono) k = 1.4;
  }
  const bool tracked = title && !mono && tracksTitles(context.lang) && base >= 28;
  return {uFont(size, weight, mono, context), std::max(0.0, (wanted - k * base) * size / base),
          tracked ? -0.02 * size : 0};
}

}  // namespace illustration
