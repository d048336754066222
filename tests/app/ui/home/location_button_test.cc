// The location button decided without a window: latency or protocol chips by variant and
// connection, the subtitle only when there is one, enabled in every state but
// disconnecting, the variants' sizes and the row's hover, and its tap.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/status/home_fake.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/home/location_button.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using testing::FakeHomeModel;
using testing::place;
using testing::running;

// These tests check what the location button shows and allows for a given home model, without
// opening a window. The helpers write a situation into a fake model, and face() then builds a
// fresh location and face from it, so a test changes the model first and asks for the face
// afterwards. The last two tests use the view state instead, which takes its model, hover and
// variant through setters and must agree with the same rules.
class LocationButton : public testing::HomeTest {
 public:
  // Nothing is cached here: each call reads the model as it stands, so a face taken before a
  // change to the model keeps its old values.
  LocationButtonFace face(bool stretch) const {
    return locationButtonFace(HomeLocation(model, core::RegionNames::platform()), model.connValue,
                              stretch);
  }
  // Amsterdam listed and measured at 42 ms, selected.
  void measured() {
    model.locationsValue = {place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s)};
    model.latencyValue = {{ams, 42}};
    model.selectionValue = ams;
  }
  // The tunnel up at Amsterdam over WireGuard.
  void up(const Conn& conn) {
    model.locationsValue = {place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s)};
    model.latencyValue = {{ams, 42}};
    model.connValue = conn;
    // The running result, the target and the listed place name the same location, so a connected
    // face has one consistent answer wherever it looks.
    model.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s);
    model.targetValue = ams;
    model.upProtocolValue = u"wireguard"_s;
  }

  FakeHomeModel model;
  // The key repeats the two strings that place() and running() are given. The latency map is keyed
  // by it, so changing one without the others would separate the 42 ms from its row.
  const core::RowKey ams{u"nl-ams"_s, u"normal"_s};
};

TEST_F(LocationButton, LatencyOrChipsByVariantAndConnection) {
  struct Case {
    const char* name;
    std::function<void(LocationButton&)> arrange;
    bool stretch;
    bool latency;
    QStringList chips;
  };
  const std::vector<Case> cases = {
      {"idle and measured, row", [](LocationButton& t) { t.measured(); }, true, true, {}},
      {"idle and measured, capsule", [](LocationButton& t) { t.measured(); }, false, true, {}},
      {"connected, row",
       [](LocationButton& t) { t.up(Conn::connected()); },
       true,
       false,
       {u"wireguard"_s}},
      {"reasserting, row",
       [](LocationButton& t) { t.up(Conn::reasserting()); },
       true,
       false,
       {u"wireguard"_s}},
      {"connected, capsule: never chips",
       [](LocationButton& t) { t.up(Conn::connected()); },
       false,
       false,
       {}},
      {"connected without a protocol yet, row",
       [](LocationButton& t) {
         t.up(Conn::connected());
         // This has to follow up(), which sets the protocol; resetting it first would be undone.
         t.model.upProtocolValue.reset();
       },
       true,
       false,
       {}},
      {"connecting, row: no latency and no chips",
       [](LocationButton& t) {
         t.up(Conn::connecting());
         t.model.resultValue.reset();
       },
       true,
       false,
       {}},
  };
  for (const Case& c : cases) {
    // The cases share the fixture's model and the helpers only set fields, so without a new model
    // a protocol or result from one case would leak into the next.
    model = FakeHomeModel();
    c.arrange(*this);
    const LocationButtonFace f = face(c.stretch);
    EXPECT_EQ(f.latency.has_value(), c.latency) << c.name;
    // The optional is read only where a latency is expected, and a missing one has by then been
    // reported with the case's name.
    if (c.latency) {
      EXPECT_EQ(*f.latency, core::L(u"unit.ms"_s, {{u"value"_s, u"42"_s}})) << c.name;
    }
    EXPECT_EQ(f.chips, c.chips) << c.name;
  }
}

TEST_F(LocationButton, TheSubtitleOnlyWhenThereIsOne) {
  // Nothing listed, nothing measured: the fastest label alone, with the bolt.
  LocationButtonFace f = face(true);
  EXPECT_EQ(f.title, core::L(u"home.pill.fastest"_s));
  EXPECT_TRUE(f.subtitle.isEmpty());
  EXPECT_FALSE(f.code.has_value());

  measured();
  f = face(true);
  EXPECT_EQ(f.title, u"Amsterdam"_s);
  EXPECT_FALSE(f.subtitle.isEmpty());
  EXPECT_EQ(f.code, u"NL"_s);
}

TEST_F(LocationButton, EnabledInEveryStateButDisconnecting) {
  for (const Conn& conn : {Conn::disconnected(), Conn::connecting(), Conn::connected(),
                           Conn::reasserting(), Conn::error(u"PLAN_EXPIRED"_s)}) {
    // Only the connection changes between rounds, so a difference in the result can come from
    // nothing else.
    model.connValue = conn;
    EXPECT_TRUE(face(false).enabled) << int(conn.kind());
  }
  model.connValue = Conn::disconnecting();
  EXPECT_FALSE(face(false).enabled);
  EXPECT_FALSE(face(true).enabled);
}

TEST_F(LocationButton, SizesAndHoverByVariant) {
  const LocationButtonFace capsule = face(false);
  EXPECT_EQ(capsule.leadingPadding, 12);
  EXPECT_EQ(capsule.minHeight, 40);
  const LocationButtonFace row = face(true);
  EXPECT_EQ(row.leadingPadding, 20);
  EXPECT_EQ(row.minHeight, 52);

  MacLocationButtonState state;
  state.setHomeModel(&model);
  // Hover is set while the state is still the capsule and is left on when the variant changes,
  // which shows that the background is worked out from both values and not fixed at the moment of
  // hovering.
  state.setHovered(true);
  EXPECT_EQ(state.background(), QString()) << "the capsule has no hover background";
  state.setStretch(true);
  EXPECT_EQ(state.background(), u"surfaceAlt"_s);
  EXPECT_EQ(state.leadingPadding(), 20) << "the face follows the variant";
  state.setHovered(false);
  EXPECT_EQ(state.background(), QString());
}

TEST_F(LocationButton, TheTapAsksForThePickerAndTheStateFollowsTheModel) {
  // This test needs an application model from the bench, because the fixture's fake model is not
  // what setModel() is given here.
  model::testing::ModelBench bench;
  auto app = bench.make();
  MacLocationButtonState state;
  state.setModel(app.get());
  state.pick();
  EXPECT_TRUE(app->showPicker());
  // A second tap must leave the picker requested; a toggle would pass the first check and fail
  // this one.
  state.pick();
  EXPECT_TRUE(app->showPicker());

  // The state follows the model: disconnecting disables it.
  app->setConn(Conn::disconnecting());
  EXPECT_FALSE(state.enabled());
}

}  // namespace
}  // namespace ui
