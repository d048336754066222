// The brand's images: both are bundled, the wordmark draws as a template in any colour,
// and the icon's corners are cut round.
#include "design/artwork.h"

#include <gtest/gtest.h>

namespace design {
namespace {

using namespace Qt::StringLiterals;

TEST(Artwork, BothImagesAreBundled) {
  for (const QString& name : {u"AppIdentityIcon"_s, u"LogoType"_s})
    EXPECT_FALSE(artworkPath(name).isEmpty()) << name.toStdString();
  EXPECT_TRUE(artworkPath(u"Nothing"_s).isEmpty());
}

TEST(Artwork, TheWordmarkTakesTheTintAndKeepsItsProportions) {
  const QColor tint(200, 30, 40);
  // 160 × 28 points: the 80 × 28 mark is centred with 40 points clear on each side.
  const QImage image = renderArtwork(artworkPath(u"LogoType"_s), {160, 28}, 2, tint, 0);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(320, 56));
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor px = image.pixelColor(x, y);
      if (px.alpha() < 255) continue;
      ++drawn;
      EXPECT_EQ(px.rgb(), tint.rgb()) << x << "," << y;
      EXPECT_GE(x, 80) << "nothing left of the centred frame";
      EXPECT_LT(x, 240);
    }
  }
  EXPECT_GT(drawn, 200);
}

TEST(Artwork, TheIconIsClippedToRoundedCorners) {
  const QImage image =
      renderArtwork(artworkPath(u"AppIdentityIcon"_s), {100, 100}, 1, Qt::transparent, 0.22);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "the corner is cut";
  EXPECT_EQ(image.pixelColor(50, 2).alpha(), 255) << "the edge between corners is not";
  const QImage square =
      renderArtwork(artworkPath(u"AppIdentityIcon"_s), {100, 100}, 1, Qt::transparent, 0);
  EXPECT_EQ(square.pixelColor(1, 1).alpha(), 255);
}

}  // namespace
}  // namespace design
