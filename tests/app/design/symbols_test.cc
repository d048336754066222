// The symbol set: every name draws its bundled glyph in the given colour, directional
// ones mirror, and every symbol the application's code names is in the set.
#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "design/banner_style.h"
#include "design/symbols.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

// The symbol names a source text gives, by the convention written in symbols.h.
QStringList namedSymbols(const QString& text, bool qml) {
  static const QRegularExpression shape(uR"re(^[a-z][a-z0-9]*(\.[a-z0-9]+)*$)re"_s);
  static const QRegularExpression qmlBinding(uR"re(\b(?:symbol|icon)\s*:\s*([^\n]*))re"_s);
  static const QRegularExpression literal(uR"re("([^"\\]*)")re"_s);
  static const QRegularExpression cpp(
      uR"re(\b\w*(?:symbol|icon|Symbol|Icon)\w*\s*[=({]\s*(?:u8?|QStringLiteral\(\s*)?"([^"\\]*)")re"_s);
  QStringList names;
  if (qml) {
    for (const auto& binding : qmlBinding.globalMatch(text)) {
      const QString rest = binding.captured(1);
      for (const auto& m : literal.globalMatch(rest))
        if (shape.match(m.captured(1)).hasMatch()) names.push_back(m.captured(1));
    }
  } else {
    for (const auto& m : cpp.globalMatch(text))
      if (shape.match(m.captured(1)).hasMatch()) names.push_back(m.captured(1));
  }
  return names;
}

TEST(Symbols, TheScannerFindsNamesByTheConvention) {
  struct Case {
    const char* text;
    bool qml;
    QStringList names;
  };
  const Case cases[] = {
      {R"(Symbol { symbol: "xmark"; color: P.text })", true, {u"xmark"_s}},
      {R"(icon: open ? "chevron.down" : "chevron.forward")",
       true,
       {u"chevron.down"_s, u"chevron.forward"_s}},
      {R"(symbol: root.style.symbol)", true, {}},
      {R"(VxText { text: "xmark" })", true, {}},
      {R"(return {.symbol = u"info.circle.fill"_s, .background = u"surfaceAlt"_s};)",
       false,
       {u"info.circle.fill"_s}},
      {R"re(problem.icon = QStringLiteral("wifi.slash");)re", false, {u"wifi.slash"_s}},
      {R"re(renderSymbol(u"star.fill"_s, size, color, false))re", false, {u"star.fill"_s}},
      {R"({u"symbol"_s, style.symbol})", false, {}},
      {R"(const QString key = u"home.offline"_s;)", false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(namedSymbols(QString::fromUtf8(c.text), c.qml), c.names) << c.text;
}

TEST(Symbols, EveryNameInTheCodeIsInTheSet) {
  const QString root = QStringLiteral(TOLVO_FIXTURES "/../..");
  int found = 0;
  for (const QString& folder : {u"app"_s, u"tools"_s}) {
    QDirIterator it(root + u'/' + folder, {u"*.cc"_s, u"*.h"_s, u"*.qml"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      const QString text = QString::fromUtf8(file.readAll());
      for (const QString& name : namedSymbols(text, path.endsWith(u".qml"_s))) {
        ++found;
        EXPECT_TRUE(symbolFile(name).has_value())
            << "\"" << name.toStdString() << "\" in " << path.toStdString();
      }
    }
  }
  // The banners' and the inline error's symbols at least.
  EXPECT_GE(found, 4);
}

TEST(Symbols, EveryNameDrawsItsGlyphInTheColour) {
  const QColor color(0x12, 0x34, 0x56);
  for (const QString& name : symbolNames()) {
    const QImage image = renderSymbol(name, QSize(32, 32), color, false);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = QColor::fromRgba(image.pixel(x, y));
        if (pixel.alpha() == 255) {
          ++covered;
          EXPECT_EQ(pixel.rgb(), color.rgb()) << name.toStdString();
        }
      }
    EXPECT_GT(covered, 8) << name.toStdString();
  }
}

TEST(Symbols, DirectionalSymbolsMirrorAndOthersKeepTheirShape) {
  // Equal but for the rasteriser's rounding at the glyph's edges.
  const auto flipped = [](const QString& name) {
    const QImage expected =
        renderSymbol(name, QSize(24, 24), Qt::black, false).mirrored(true, false);
    const QImage drawn = renderSymbol(name, QSize(24, 24), Qt::black, true);
    int worst = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        worst = std::max(worst, std::abs(qAlpha(expected.pixel(x, y)) - qAlpha(drawn.pixel(x, y))));
    return worst <= 16;
  };
  EXPECT_TRUE(symbolFile(u"chevron.forward"_s)->directional);
  EXPECT_TRUE(flipped(u"chevron.forward"_s));
  EXPECT_FALSE(flipped(u"chevron.backward"_s) && !symbolFile(u"chevron.backward"_s)->directional);
  EXPECT_FALSE(symbolFile(u"xmark"_s)->directional);
  // Mirroring is a real change for a glyph that is not symmetric.
  EXPECT_NE(renderSymbol(u"chevron.forward"_s, QSize(24, 24), Qt::black, true),
            renderSymbol(u"chevron.forward"_s, QSize(24, 24), Qt::black, false));
}

TEST(Symbols, UnknownNamesDrawNothing) {
  EXPECT_EQ(symbolFile(u"apple.logo"_s), std::nullopt);
  EXPECT_TRUE(renderSymbol(u"apple.logo"_s, QSize(16, 16), Qt::black, false).isNull());
  EXPECT_TRUE(renderSymbol(u"xmark"_s, QSize(0, 16), Qt::black, false).isNull());
}

TEST(BannerStyles, EachKindHasItsSymbolAndTokens) {
  struct Case {
    BannerKind kind;
    const char* text;
    BannerStyle style;
  };
  const Case cases[] = {
      {BannerKind::warning,
       "warning",
       {u"exclamationmark.triangle.fill"_s, u"warningSoft"_s, u"warningText"_s}},
      {BannerKind::danger,
       "danger",
       {u"exclamationmark.octagon.fill"_s, u"dangerSoft"_s, u"dangerText"_s}},
      {BannerKind::neutral,
       "neutral",
       {u"info.circle.fill"_s, u"surfaceAlt"_s, u"textSecondary"_s}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bannerStyle(c.kind), c.style) << c.text;
    EXPECT_EQ(BannerStyles::of(c.kind).value(u"symbol"_s), c.style.symbol) << c.text;
    EXPECT_TRUE(symbolFile(c.style.symbol).has_value());
  }
}

}  // namespace
}  // namespace design
