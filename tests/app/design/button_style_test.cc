// The standard button's style: each kind's colours and opacity when idle, pressed and
// disabled, the corner radius of each look, and the hover tint on drawn colours only.
#include "design/button_style.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "design/hover.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using core::MacTraits;
using K = ButtonKind;

// Checks how a button's kind and state become palette token names and an opacity, and how those
// names become colours on screen. The table function is compared with fixed rows first. The
// fixture then drives a live style through its setters and through changes of the look and
// appearance it depends on, with expected colours taken from the same palette. The last tests
// check the hover arithmetic by itself, because the style tests use it to work out their expected
// values.
TEST(ButtonFace, EachKindIdlePressedAndDisabled) {
  struct Case {
    K kind;
    bool enabled;
    bool pressed;
    ButtonFace face;
  };
  // Disabled wins over pressed for the opacity: a secondary button that is both gets 0.4, not 0.7
  // or their product. Primary's background still follows the pressed flag while disabled.
  const Case cases[] = {
      {K::primary, true, false, {u"accent"_s, u"textOnAccent"_s, u"textOnAccent"_s, 1}},
      // A pressed primary changes colour and stays opaque.
      {K::primary, true, true, {u"accentPressed"_s, u"textOnAccent"_s, u"textOnAccent"_s, 1}},
      {K::primary, false, false, {u"accent"_s, u"textOnAccent"_s, u"textOnAccent"_s, 0.4}},
      {K::primary, false, true, {u"accentPressed"_s, u"textOnAccent"_s, u"textOnAccent"_s, 0.4}},
      {K::secondary, true, false, {u"surfaceAlt"_s, u"text"_s, u"text"_s, 1}},
      {K::secondary, true, true, {u"surfaceAlt"_s, u"text"_s, u"text"_s, 0.7}},
      {K::secondary, false, true, {u"surfaceAlt"_s, u"text"_s, u"text"_s, 0.4}},
      {K::tertiary, true, false, {u""_s, u"accentText"_s, u"text"_s, 1}},
      {K::tertiary, true, true, {u""_s, u"accentText"_s, u"text"_s, 0.7}},
      // The spinner of a loading destructive button is "text", not "textOnDanger".
      {K::destructive, true, false, {u"danger"_s, u"textOnDanger"_s, u"text"_s, 1}},
      {K::destructive, true, true, {u"danger"_s, u"textOnDanger"_s, u"text"_s, 0.7}},
      {K::destructive, false, false, {u"danger"_s, u"textOnDanger"_s, u"text"_s, 0.4}},
      {K::destructiveText, true, false, {u""_s, u"dangerText"_s, u"text"_s, 1}},
      {K::destructiveText, true, true, {u""_s, u"dangerText"_s, u"text"_s, 0.7}},
      {K::destructiveText, false, false, {u""_s, u"dangerText"_s, u"text"_s, 0.4}},
  };
  for (const Case& c : cases) {
    const ButtonFace face = buttonFace(c.kind, c.enabled, c.pressed);
    SCOPED_TRACE(testing::Message()
                 << "kind " << int(c.kind) << " enabled " << c.enabled << " pressed " << c.pressed);
    EXPECT_EQ(face.background, c.face.background);
    EXPECT_EQ(face.label, c.face.label);
    EXPECT_EQ(face.spinner, c.face.spinner);
    EXPECT_DOUBLE_EQ(face.opacity, c.face.opacity);
  }
  // A name misspelt in both the table and the function would compare equal above, so the names are
  // also looked up in the palette. The empty name, which stands for no background, is left out.
  for (const QString& token :
       {u"accent"_s, u"accentPressed"_s, u"textOnAccent"_s, u"surfaceAlt"_s, u"accentText"_s,
        u"danger"_s, u"textOnDanger"_s, u"dangerText"_s, u"text"_s})
    EXPECT_TRUE(Palette::shared().names().contains(token)) << token.toStdString();
}

// A style over the bundled palette and a look and appearance of the test's own.
class ButtonStyleTest : public ::testing::Test {
 protected:
  // Pins the appearance to light so the expected colours do not depend on the desktop's setting.
  ButtonStyleTest() { traits_.overrideAppearance(MacTraits::Style::light); }
  // Looks the name up at the moment of the call, so an expectation written after a look or
  // appearance change uses the new state.
  [[nodiscard]] QColor token(const QString& name) const {
    return Palette::shared().color(name, look_.style(), traits_.traits());
  }

  // The order of these members matters: each is built from ones above it, and destruction runs in
  // reverse, so the style goes before the look and traits it follows.
  QTemporaryDir dir_;
  core::Defaults defaults_{dir_.path()};
  Look look_{defaults_};
  SystemTraits traits_{defaults_};
  ButtonStyle style_{ControlTheme(Palette::shared(), look_, traits_)};
};

TEST_F(ButtonStyleTest, ResolvesTheFaceInTheCurrentLookAndFollowsItsChanges) {
  style_.setKind(K::primary);
  EXPECT_EQ(style_.background(), token(u"accent"_s));
  EXPECT_EQ(style_.label(), token(u"textOnAccent"_s));
  EXPECT_EQ(style_.radius(), 10);

  QSignalSpy changed(&style_, &ButtonStyle::changed);
  style_.setPressed(true);
  EXPECT_EQ(style_.background(), token(u"accentPressed"_s));
  EXPECT_EQ(style_.opacity(), 1);

  // A look switch redraws at once: radius 6, the signal palette, and back.
  look_.setStyle(AppStyle::signal);
  EXPECT_EQ(style_.radius(), 6);
  // Read straight from the signal palette, which shows that the right palette was chosen and does
  // not merely repeat the style's own lookup.
  EXPECT_EQ(style_.background(), Palette::shared().signal().value(u"accentPressed"_s));
  look_.setStyle(AppStyle::pulse);
  EXPECT_EQ(style_.radius(), 10);
  traits_.overrideAppearance(MacTraits::Style::dark);
  EXPECT_EQ(style_.background(), Palette::shared().dark().value(u"accentPressed"_s));
  // One signal each for the press, the two look switches and the dark appearance. The first
  // setKind came before the spy and is not counted.
  EXPECT_EQ(changed.count(), 4);

  style_.setKind(K::tertiary);
  EXPECT_EQ(style_.background().alpha(), 0) << "no background";
}

TEST_F(ButtonStyleTest, HoverTintsOnlyWhatIsDrawnAndNeverADisabledButton) {
  const QColor text = token(u"text"_s);
  style_.setKind(K::secondary);
  style_.setHovered(true);
  const QColor tint = hoverTint(text, true, true);
  EXPECT_EQ(style_.background(), atop(token(u"surfaceAlt"_s), tint));
  // If atop returned its first argument untouched, the line above would still pass; this one would
  // not.
  EXPECT_NE(style_.background(), token(u"surfaceAlt"_s));
  EXPECT_EQ(style_.label(), atop(text, tint));

  style_.setKind(K::tertiary);
  EXPECT_EQ(style_.background().alpha(), 0) << "a clear background stays clear";
  EXPECT_NE(style_.label(), token(u"accentText"_s)) << "the glyphs take the tint";

  // Hover is still set, so disabling alone has to take the tint away.
  style_.setEnabled(false);
  EXPECT_EQ(style_.label(), token(u"accentText"_s));
  EXPECT_EQ(style_.opacity(), 0.4);
}

TEST(Hover, TintIsTextAtFivePercentOnlyWhileOverAndEnabled) {
  const QColor text(10, 20, 30);
  for (const auto& [over, enabled, alpha] : {std::tuple{true, true, 0.05},
                                             {true, false, 0.0},
                                             {false, true, 0.0},
                                             {false, false, 0.0}}) {
    const QColor tint = hoverTint(text, over, enabled);
    EXPECT_NEAR(tint.alphaF(), alpha, 1e-3) << over << enabled;
    // rgb() leaves the alpha out, so the colour is compared even where the tint is fully clear.
    EXPECT_EQ(tint.rgb(), text.rgb());
  }
}

TEST(Hover, AtopMixesTheColourAndKeepsItsAlpha) {
  const QColor white = Qt::white;
  const QColor black = Qt::black;
  QColor half = black;
  half.setAlphaF(0.5f);
  // Per channel: white 1 × 0.5 plus black 0 × 0.5 gives 0.5.
  const QColor mixed = atop(white, half);
  EXPECT_NEAR(mixed.redF(), 0.5, 1e-3);
  EXPECT_EQ(mixed.alpha(), 255);

  QColor faint = white;
  faint.setAlphaF(0.25f);
  // Ordinary source-over blending would raise the alpha to 0.5 + 0.25 × 0.5 = 0.625; here it has
  // to stay at 0.25.
  const QColor glyphEdge = atop(faint, half);
  EXPECT_NEAR(glyphEdge.alphaF(), 0.25, 1e-3) << "a partly drawn pixel keeps its coverage";
  EXPECT_EQ(atop(QColor(Qt::transparent), half).alpha(), 0) << "nothing drawn, nothing tinted";
  EXPECT_EQ(atop(white, hoverTint(black, false, true)), white) << "an idle tint changes nothing";
}

}  // namespace
}  // namespace design
