// The panel's row and button faces: hover, press and a row's own fill, the dimming, and the
// corner radius following a change of look at once.
#include "design/panel_styles.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

TEST(PanelStyles, RowBackgroundAndOpacity) {
  struct Case {
    bool filled, hovered, pressed;
    std::optional<QString> token;
    double opacity;
  };
  const Case cases[] = {
      {false, false, false, std::nullopt, 1},
      {false, true, false, u"surfaceAlt"_s, 1},
      {false, false, true, u"surfaceAlt"_s, 0.8},
      {false, true, true, u"surfaceAlt"_s, 0.8},
      // A filled row keeps its fill and only dims.
      {true, true, false, std::nullopt, 1},
      {true, false, true, std::nullopt, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.filled << c.hovered << c.pressed);
    EXPECT_EQ(panelRowBackground(c.filled, c.hovered, c.pressed), c.token);
    EXPECT_EQ(panelRowOpacity(c.pressed), c.opacity);
  }

  PanelRowFace face;
  EXPECT_EQ(face.background().alpha(), 0);
  face.setFill(QColor(10, 20, 30));
  face.setFilled(true);
  face.setHovered(true);
  EXPECT_EQ(face.background(), QColor(10, 20, 30));
  face.setFilled(false);
  EXPECT_EQ(face.background(), ControlTheme::shared().color(u"surfaceAlt"_s));
}

TEST(PanelStyles, ButtonsShowAPressByColourOrByDimming) {
  EXPECT_EQ(panelButtonLook(true, false), (PanelButtonLook{u"accent"_s, u"textOnAccent"_s, 1}));
  EXPECT_EQ(panelButtonLook(true, true),
            (PanelButtonLook{u"accentPressed"_s, u"textOnAccent"_s, 1}));
  EXPECT_EQ(panelButtonLook(false, false), (PanelButtonLook{u"surface"_s, u"text"_s, 1}));
  EXPECT_EQ(panelButtonLook(false, true), (PanelButtonLook{u"surface"_s, u"text"_s, 0.7}));
}

TEST(PanelStyles, TheRadiusFollowsTheLookWithoutReopening) {
  Look& look = Look::shared();
  const AppStyle before = look.style();
  look.setStyle(AppStyle::pulse);
  PanelRowFace row;
  PanelButtonFace button;
  int told = 0;
  QObject::connect(&row, &PanelRowFace::changed, [&told] { ++told; });
  EXPECT_EQ(row.radius(), 6);
  EXPECT_EQ(button.radius(), 6);
  look.setStyle(AppStyle::signal);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(row.radius(), 3);
  EXPECT_EQ(button.radius(), 3);
  look.setStyle(AppStyle::pulse);
  EXPECT_EQ(row.radius(), 6);
  look.setStyle(before);
}

}  // namespace
}  // namespace design
