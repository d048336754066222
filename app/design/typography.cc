/*
 * Works out which font a piece of text gets. vxFont takes the style's base size and weight, scales
 * the size by the text size setting, and picks a family from the language, the look and whether
 * digits or monospace are wanted. The result is a plain FontChoice; only its font() consults the
 * screen, turning logical pixels into the points a QFont takes.
 */
#include "design/typography.h"

#include <array>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>

namespace design {
namespace {

using namespace Qt::StringLiterals;

bool isArabicScript(const QString& lang) { return lang == u"fa"_s || lang == u"ar"_s; }

// Rows are looked up by the enumerator's number, so their order must match TypeSize. A row out of
// place would silently give another size's factor and name.
struct SizeRow {
  TypeSize size;
  const char16_t* text;
  double factor;
};

// Our own steps: the default is 1, each step about a point of body text.
constexpr std::array<SizeRow, 12> kSizes{{
    {TypeSize::xSmall, u"xSmall", 0.82},
    {TypeSize::small, u"small", 0.88},
    {TypeSize::medium, u"medium", 0.94},
    {TypeSize::large, u"large", 1.0},
    {TypeSize::xLarge, u"xLarge", 1.12},
    {TypeSize::xxLarge, u"xxLarge", 1.24},
    {TypeSize::xxxLarge, u"xxxLarge", 1.35},
    {TypeSize::accessibility1, u"accessibility1", 1.64},
    {TypeSize::accessibility2, u"accessibility2", 1.94},
    {TypeSize::accessibility3, u"accessibility3", 2.35},
    {TypeSize::accessibility4, u"accessibility4", 2.76},
    {TypeSize::accessibility5, u"accessibility5", 3.12},
}};

}  // namespace

TypeSpec spec(TypeStyle style) {
  switch (style) {
    case TypeStyle::display:
      return {34, QFont::Bold, TextStyle::largeTitle};
    case TypeStyle::title1:
      return {28, QFont::Bold, TextStyle::title};
    case TypeStyle::title2:
      return {22, QFont::DemiBold, TextStyle::title2};
    case TypeStyle::headline:
      return {17, QFont::DemiBold, TextStyle::headline};
    case TypeStyle::body:
      return {17, QFont::Normal, TextStyle::body};
    case TypeStyle::callout:
      return {15, QFont::Normal, TextStyle::callout};
    case TypeStyle::footnote:
      return {13, QFont::Normal, TextStyle::footnote};
    case TypeStyle::caption:
      return {12, QFont::Medium, TextStyle::caption};
    case TypeStyle::timer:
      return {44, QFont::DemiBold, TextStyle::largeTitle};
  }
  // Reached only by a value outside the enumerators, such as a bad cast, and then gives the body
  // row.
  return {17, QFont::Normal, TextStyle::body};
}

// The checked at() throws std::out_of_range for a number past the table instead of reading beyond
// it.
double scaleFactor(TypeSize size) { return kSizes.at(static_cast<size_t>(size)).factor; }

// Depends on the accessibility sizes being the last enumerators.
bool isAccessibilitySize(TypeSize size) { return size >= TypeSize::accessibility1; }

QString typeSizeText(TypeSize size) {
  return QString::fromUtf16(kSizes.at(static_cast<size_t>(size)).text);
}

// The inverse of typeSizeText. The match is exact and case-sensitive, so "XLarge" gives nothing
// and the caller chooses the fallback.
std::optional<TypeSize> typeSizeFrom(const QString& text) {
  for (const SizeRow& row : kSizes)
    if (text == QStringView(row.text)) return row.size;
  return std::nullopt;
}

// Splits a face name into the family and weight that QFont selects by, so "Geist-SemiBold" becomes
// "Geist" at DemiBold.
std::optional<Face> resolveFace(const QString& faceName) {
  struct Row {
    const char16_t* name;
    const char16_t* family;
    QFont::Weight weight;
  };
  static constexpr std::array<Row, 12> kFaces{{
      {u"Geist-Regular", u"Geist", QFont::Normal},
      {u"Geist-Medium", u"Geist", QFont::Medium},
      {u"Geist-SemiBold", u"Geist", QFont::DemiBold},
      {u"Geist-Bold", u"Geist", QFont::Bold},
      {u"GeistMono-Regular", u"Geist Mono", QFont::Normal},
      {u"GeistMono-SemiBold", u"Geist Mono", QFont::DemiBold},
      {u"IBMPlexSans", u"IBM Plex Sans", QFont::Normal},
      {u"IBMPlexSans-Medm", u"IBM Plex Sans", QFont::Medium},
      {u"IBMPlexSans-SmBld", u"IBM Plex Sans", QFont::DemiBold},
      {u"IBMPlexSans-Bold", u"IBM Plex Sans", QFont::Bold},
      {u"IBMPlexMono", u"IBM Plex Mono", QFont::Normal},
      {u"IBMPlexMono-SmBld", u"IBM Plex Mono", QFont::DemiBold},
  }};
  for (const Row& row : kFaces)
    if (faceName == QStringView(row.name)) return Face{QString::fromUtf16(row.family), row.weight};
  return std::nullopt;
}

void setLogicalPixelSize(QFont& font, double pixels, double logicalDpi) {
  // Qt multiplies points by resolution / 72, so this is the reverse: 17 pixels at 96 dpi are 12.75
  // points. A resolution of zero or less counts as 72, which makes points equal pixels and avoids
  // dividing by zero.
  font.setPointSizeF(pixels * 72.0 / (logicalDpi > 0 ? logicalDpi : 72.0));
}

double screenLogicalDpi() {
  // With this attribute Qt itself converts at 96 whatever the screen reports, so the same number
  // is needed here.
  if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Qt converts with the resolution rounded to whole dots.
  return screen != nullptr ? std::round(screen->logicalDotsPerInchY()) : 96;
}

QFont FontChoice::font() const {
  QFont font(family);
  font.setWeight(weight);
  setLogicalPixelSize(font, size, screenLogicalDpi());
  return font;
}

FontChoice lookFont(AppStyle look, QFont::Weight weight, bool mono, double size) {
  const QString name = faceName(look, weight, mono);
  // A name outside the table is used as the family itself, with the requested weight. For a known
  // name the table's weight replaces the requested one.
  const Face face = resolveFace(name).value_or(Face{name, weight});
  return FontChoice{face.family, face.weight, size};
}

FontChoice vxFont(TypeStyle style, std::optional<QFont::Weight> weight, bool numeric, bool mono,
                  const FontContext& context) {
  const TypeSpec typeSpec = spec(style);
  const QFont::Weight w = weight.value_or(typeSpec.weight);
  // Body at xLarge is 17 × 1.12 = 19.04 logical pixels; fractions are kept.
  const double size = typeSpec.size * scaleFactor(context.typeSize);
  const auto lookFace = [&](bool monospaced) {
    return lookFont(context.look, w, monospaced, size);
  };
  // The order of these tests matters. Monospace wins over the language; Vazirmatn then also covers
  // numeric text, but only if it is available. Simplified Chinese leaves numeric text to the look,
  // whose monospaced face is used for it.
  if (mono) return lookFace(true);
  if (isArabicScript(context.lang) && context.hasVazirmatn) return {u"Vazirmatn"_s, w, size};
  if (context.lang == u"zh-Hans"_s && !numeric) return {u"PingFang SC"_s, w, size};
  return lookFace(numeric);
}

double vxLineSpacing(TypeStyle style, const QString& lang) {
  // Taken from the unscaled base size, so body gets 0.15 × 17 = 2.55 at every text size.
  return isArabicScript(lang) ? 0.15 * spec(style).size : 0;
}

}  // namespace design
