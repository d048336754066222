// The model's location list: its freshness and pruning, the latency waves, favourites,
// the views by kind and the fastest choice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>

#include "app/model/fakes.h"
#include "core/keys.h"

namespace model {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using testing::drainEvents;
using testing::location;
using testing::locations;
using testing::ModelBench;
using testing::rowKey;

// Drives an AppModel built over a ModelBench and checks its public state, the requests the bench
// recorded and the stored defaults. Time is the bench's `now`, which moves only when a test moves
// it, so limits of a minute or 300 seconds are checked to the second without waiting; only the
// scripted probes pause in real time. Tests that load or measure script the service or `measure`
// first, then block on the model's coroutine before reading the outcome. The fastest choice needs
// no model and runs as a table over a static function.
QByteArray listBody(const QList<core::Location>& all) {
  core::LocationList list;
  for (const core::Location& l : all) {
    // A new country opens whenever the code differs from the previous location's, so only
    // neighbours share one: de, nl, de gives three entries. This keeps the order of the input,
    // which the comparisons with the loaded list depend on.
    if (list.countries.isEmpty() || list.countries.back().countryCode != l.countryCode) {
      list.countries.push_back({l.countryCode, {}});
    }
    list.countries.back().cities.push_back(l);
  }
  return core::JSONEncoder::api().encode(list).value();
}

using api::fake::answer;

class LocationsTest : public ::testing::Test {
 protected:
  // Set before any model exists: the bench reads the flag when the model asks for its API, and an
  // API already made keeps the send it was given.
  LocationsTest() { bench.instantService = true; }

  std::unique_ptr<AppModel> make() {
    auto m = bench.make();
    // The list is asked for with the user's credentials only under the current terms.
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    return m;
  }

  // Runs the event loop until the load has finished, so its effects can be checked on the next
  // line.
  void load(AppModel& m, bool force) { QCoro::waitFor(m.loadLocations(force)); }

  // Requests are counted from zero, in the order sent; no value means the header was absent and
  // the whole list was asked for.
  [[nodiscard]] std::optional<QByteArray> tagSent(qsizetype request) const {
    return bench.service.calls.at(request).header("If-None-Match");
  }

  // The model holds pointers into the bench and callbacks that capture it, so the bench must
  // outlive it. A model local to a test body goes before this member does.
  ModelBench bench;
};

TEST_F(LocationsTest, TheListIsAskedForAtMostOnceAMinuteFromEveryAttempt) {
  const auto listed = locations({{"de-fra", "normal"}, {"nl-ams", "stealth"}});
  bench.defaults->setCodable(core::keys::locations, listed);  // a stored list is no fresh one
  bench.service.answer = [&](const api::fake::Call&) {
    return answer(200, listBody(listed), {{"ETag", "\"v1\""}});
  };
  const auto m = make();
  QSignalSpy loading(m.get(), &AppModel::loadingLocationsChanged);
  load(*m, false);
  ASSERT_EQ(bench.service.calls.size(), 1);
  EXPECT_EQ(bench.service.calls[0].path, QStringLiteral("/v1/locations"));
  EXPECT_FALSE(tagSent(0));
  EXPECT_EQ(m->locations(), listed);
  EXPECT_TRUE(m->locationsLoaded());
  EXPECT_FALSE(m->loadingLocations());
  EXPECT_EQ(loading.count(), 2);  // on while asking, off after

  // The limit is inclusive: 59 seconds after the attempt nothing is sent, and one more second, 60
  // in all, is enough.
  bench.now = bench.now.addSecs(59);
  load(*m, false);
  EXPECT_EQ(bench.service.calls.size(), 1);
  bench.now = bench.now.addSecs(1);
  load(*m, false);
  ASSERT_EQ(bench.service.calls.size(), 2);
  EXPECT_EQ(tagSent(1), QByteArray("\"v1\""));  // changes only

  // Forced: at once, and the whole list.
  load(*m, true);
  // The clock has not moved since the last request and a tag is known, yet forcing ignores both.
  ASSERT_EQ(bench.service.calls.size(), 3);
  EXPECT_FALSE(tagSent(2));

  // Unchanged, or a failure: nothing changes, but the attempt counts.
  for (const auto& reply : {answer(304), answer(500, R"({"error":{"code":"INTERNAL"}})")}) {
    // The reply is captured by value because the bench keeps this function after the loop's
    // variable has gone.
    bench.service.answer = [reply](const api::fake::Call&) { return reply; };
    bench.now = bench.now.addSecs(60);
    const int before = static_cast<int>(bench.service.calls.size());
    load(*m, false);
    EXPECT_EQ(bench.service.calls.size(), before + 1);
    EXPECT_EQ(m->locations(), listed);
    // This is 119 seconds after the attempt before the last. Had the 304 or the 500 not restarted
    // the minute, a request would go out here.
    bench.now = bench.now.addSecs(59);
    load(*m, false);
    EXPECT_EQ(bench.service.calls.size(), before + 1);
  }
}

TEST_F(LocationsTest, AListWithoutASelectedRowDropsOnlyThatSelection) {
  // Both lists contain nl-ams, but its kind changes from stealth to normal. A row is its id and
  // kind together, so the stealth selection must not pass to the normal row.
  const auto before = locations({{"de-fra", "normal"}, {"nl-ams", "stealth"}});
  const auto after = locations({{"de-fra", "normal"}, {"nl-ams", "normal"}});
  bench.service.answer = [&](const api::fake::Call&) { return answer(200, listBody(after)); };
  const auto m = make();
  m->setLocations(before);
  m->setSelections(
      {{u"normal"_s, rowKey("de-fra", "normal")}, {u"stealth"_s, rowKey("nl-ams", "stealth")}});
  m->setFavorites({rowKey("nl-ams", "stealth")});
  m->setRecents({rowKey("nl-ams", "stealth")});
  m->setLatency({{rowKey("nl-ams", "stealth"), 40}});
  // Created after the setters, so it counts only what the load itself changes.
  QSignalSpy selections(m.get(), &AppModel::selectionsChanged);
  load(*m, true);
  EXPECT_EQ(m->locations(), after);
  EXPECT_EQ(m->selections(),
            (QMap<QString, core::RowKey>{{u"normal"_s, rowKey("de-fra", "normal")}}));
  EXPECT_EQ(selections.count(), 1);
  using Selections = QMap<QString, core::RowKey>;
  // The pruned selection must be stored too, or the missing row would still be in the defaults.
  EXPECT_EQ(bench.defaults->codable<Selections>(core::keys::selection), m->selections());
  // Favourites, recents and latencies keep the row that went.
  EXPECT_EQ(m->favorites(), QList<core::RowKey>{rowKey("nl-ams", "stealth")});
  EXPECT_EQ(m->recents(), QList<core::RowKey>{rowKey("nl-ams", "stealth")});
  EXPECT_EQ(m->latency().value(rowKey("nl-ams", "stealth")), 40);
}

TEST_F(LocationsTest, ProbesRunOnlyWhileNoTunnelIsUpOrChanging) {
  int probes = 0;
  bench.measure = [&](QString, int) -> QCoro::Task<std::optional<int>> {
    ++probes;
    co_return 20;
  };
  const auto m = make();
  m->setLocations(locations({{"de-fra", "normal"}}));
  for (const Conn& conn :
       {Conn::connecting(), Conn::connected(), Conn::reasserting(), Conn::disconnecting()}) {
    m->setConn(conn);
    QCoro::waitFor(m->probeLatency());
    EXPECT_EQ(probes, 0) << static_cast<int>(conn.kind());
  }
  // A refused round must leave no probe time behind. With the clock standing still, such a time
  // would make the row not yet due and the probe after the error would be skipped.
  EXPECT_TRUE(::model::testing::ledger(*m).latencyAt.isEmpty());
  m->setConn(Conn::error(QStringLiteral("local.SERVER_UNREACHABLE")));
  QCoro::waitFor(m->probeLatency());
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(m->latency(), (QMap<core::RowKey, int>{{rowKey("de-fra", "normal"), 20}}));
}

TEST_F(LocationsTest, DueRowsAreProbedInWavesOfSixAndAnsweredInCompletionOrder) {
  QList<core::Location> list;
  for (int i = 0; i < 14; ++i) {
    list.push_back(location({"", "normal"}));
    list.back().locationId = QStringLiteral("x-%1").arg(i);
    // The port carries the row's number, so the scripted probe can recover it as port minus 1000.
    list.back().probe = core::Location::Probe{QStringLiteral("h%1").arg(i), 1000 + i};
  }
  list.push_back(location({"no-probe", "normal", 0.5, true, false, false, false}));
  int inFlight = 0;
  QList<int> waves;  // probes in flight whenever one starts
  QStringList answered;
  bench.measure = [&](QString host, int port) -> QCoro::Task<std::optional<int>> {
    ++inFlight;
    waves.push_back(inFlight);
    // Within a wave the pauses fall from 30 ms for the first starter to 5 ms for the sixth; in the
    // last wave, h12 waits 30 ms and h13 25 ms.
    const int i = port - 1000;
    // Later starters of a wave answer first; every fourth gets no answer.
    co_await QCoro::sleepFor(std::chrono::milliseconds(30 - i % 6 * 5));
    --inFlight;
    answered.push_back(host);
    if (i % 4 == 3) co_return std::nullopt;
    co_return 100 + i;
  };
  const auto m = make();
  m->setLocations(list);
  m->setLatency({{rowKey("x-3", "normal"), 7}});  // an old answer, dropped by a silent probe
  QCoro::waitFor(m->probeLatency());
  // Fourteen due rows make waves of 6, 6 and 2. The count falls back to 1 only if the next wave
  // waits for the whole previous one; refilling free places would show further sixes.
  EXPECT_EQ(waves, (QList<int>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}));
  EXPECT_EQ(answered.mid(0, 6),
            (QStringList{u"h5"_s, u"h4"_s, u"h3"_s, u"h2"_s, u"h1"_s, u"h0"_s}));
  EXPECT_EQ(answered.mid(12), (QStringList{u"h13"_s, u"h12"_s}));
  // Rows 3, 7 and 11 got no answer, which leaves 14 - 3 = 11 latencies.
  EXPECT_EQ(m->latency().size(), 11);
  EXPECT_EQ(m->latency().value(rowKey("x-0", "normal")), 100);
  EXPECT_FALSE(m->latency().contains(rowKey("x-3", "normal")));
  EXPECT_FALSE(::model::testing::ledger(*m).latencyAt.contains(rowKey("no-probe", "normal")));

  // A row is due again only more than 300 s after its last probe began.
  answered.clear();
  // Exactly 300 seconds is not yet due. Only x-1, set back to 301 seconds below, is probed again.
  bench.now = bench.now.addSecs(300);
  QCoro::waitFor(m->probeLatency());
  EXPECT_TRUE(answered.isEmpty());
  ::model::testing::ledger(*m).latencyAt[rowKey("x-1", "normal")] = bench.now.addSecs(-301);
  QCoro::waitFor(m->probeLatency());
  EXPECT_EQ(answered, QStringList{u"h1"_s});
}

TEST_F(LocationsTest, OverlappingMeasurementsProbeARowOnce) {
  int probes = 0;
  bench.measure = [&](QString, int) -> QCoro::Task<std::optional<int>> {
    ++probes;
    co_await QCoro::sleepFor(5ms);
    co_return 30;
  };
  const auto m = make();
  m->setLocations(locations({{"de-fra", "normal"}, {"nl-ams", "stealth"}}));
  // A task runs at once up to its first pause, so the second call begins while the first one's
  // probes are still waiting. Without the 5 ms pause there would be no overlap to test.
  auto first = m->probeLatency();
  auto second = m->probeLatency();
  QCoro::waitFor(first);
  QCoro::waitFor(second);
  // Two rows, one probe each; four would mean the second call ignored rows already under way.
  EXPECT_EQ(probes, 2);
}

TEST_F(LocationsTest, RowsAndSelectionFollowTheKindInForce) {
  const auto m = make();
  m->setLocations(locations({{"de-fra", "normal"}, {"de-fra", "stealth"}, {"nl-ams", "normal"}}));
  m->setSelections({{u"stealth"_s, rowKey("de-fra", "stealth")}});
  QSignalSpy rows(m.get(), &AppModel::rowsChanged);
  QSignalSpy selection(m.get(), &AppModel::selectionChanged);
  EXPECT_EQ(m->rows(), locations({{"de-fra", "normal"}, {"nl-ams", "normal"}}));
  // Selections are held by kind, and only stealth has one so far.
  EXPECT_FALSE(m->selection());
  m->setStealthOn(true);  // no "auto" on offer: the switch decides
  EXPECT_EQ(m->rows(), locations({{"de-fra", "stealth"}}));
  EXPECT_EQ(m->selection(), rowKey("de-fra", "stealth"));
  EXPECT_GE(rows.count(), 1);
  EXPECT_GE(selection.count(), 1);

  EXPECT_EQ(m->location(rowKey("de-fra", "stealth")), location({"de-fra", "stealth"}));
  // A lookup needs both parts to match: nl-ams is listed, but only as normal.
  EXPECT_FALSE(m->location(rowKey("nl-ams", "stealth")));
  EXPECT_FALSE(m->location(rowKey("", "normal")));
  EXPECT_FALSE(m->location(std::nullopt));
}

TEST_F(LocationsTest, AFavouriteTogglesAndADuplicateGoesEntirely) {
  const auto m = make();
  m->setFavorites({rowKey("a", "normal"), rowKey("b", "normal"), rowKey("a", "normal")});
  // Removes both copies of the row, not just the first. The same id with another kind, toggled
  // next, is a different favourite and goes to the end.
  m->toggleFavorite(rowKey("a", "normal"));
  EXPECT_EQ(m->favorites(), QList<core::RowKey>{rowKey("b", "normal")});
  m->toggleFavorite(rowKey("a", "stealth"));
  EXPECT_EQ(m->favorites(), (QList<core::RowKey>{rowKey("b", "normal"), rowKey("a", "stealth")}));
  EXPECT_EQ(bench.defaults->codable<QList<core::RowKey>>(core::keys::favorites), m->favorites());
}

// Unlocked recommendations form the first pool: the lowest latency wins, or the first in the list
// when none is known. Without them, available rows come before unavailable ones and the lowest
// load wins. Ties go to the earlier row, and a locked row is not chosen.
TEST(Fastest, ChoosesByPoolThenLatencyThenLoad) {
  using testing::Place;
  struct Case {
    const char* name;
    QList<core::Location> list;
    QMap<core::RowKey, int> latency;
    std::optional<const char*> chosen;
  };
  // After id and kind, a place's values are load, available, recommended, locked. So {"c",
  // "normal", 0.0, false, false, true} is an unavailable, locked row whose load of 0.0 must not
  // win.
  const Case cases[] = {
      {"equal latencies: the earlier",
       locations({{"a", "normal", 0.9, true, true}, {"b", "normal", 0.1, true, true}}),
       {{rowKey("a", "normal"), 40}, {rowKey("b", "normal"), 40}},
       "a"},
      {"the lowest latency over a lower load",
       locations({{"a", "normal", 0.1, true, true}, {"b", "normal", 0.9, true, true}}),
       {{rowKey("a", "normal"), 80}, {rowKey("b", "normal"), 40}},
       "b"},
      {"recommended without latency: the first, even unavailable",
       locations({{"l", "normal", 0.0},
                  {"a", "normal", 0.9, false, true},
                  {"b", "normal", 0.1, true, true}}),
       {},
       "a"},
      {"a latency of the other kind does not count",
       locations({{"a", "normal", 0.5, true, true}, {"b", "normal", 0.5, true, true}}),
       {{rowKey("b", "stealth"), 1}},
       "a"},
      {"a locked recommendation is no recommendation",
       locations({{"a", "normal", 0.5, true, true, true}, {"b", "normal", 0.5}}),
       {{rowKey("a", "normal"), 1}},
       "b"},
      {"no recommendation: 0.3 beats 0.5",
       locations({{"a", "normal", 0.5}, {"b", "normal", 0.3}}),
       {},
       "b"},
      {"equal loads: the earlier",
       locations({{"a", "normal", 0.3}, {"b", "normal", 0.3}}),
       {},
       "a"},
      {"available before a lower load",
       locations({{"a", "normal", 0.1, false}, {"b", "normal", 0.8}}),
       {},
       "b"},
      {"none available: the lowest unlocked load",
       locations({{"a", "normal", 0.6, false},
                  {"b", "normal", 0.2, false},
                  {"c", "normal", 0.0, false, false, true}}),
       {},
       "b"},
      {"all locked: none",
       locations({{"a", "normal", 0.1, true, true, true}, {"b", "normal", 0.1, true, false, true}}),
       {},
       std::nullopt},
      {"only the other kind: none", locations({{"a", "stealth"}}), {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto chosen = AppModel::fastest(c.list, QStringLiteral("normal"), c.latency);
    if (c.chosen) {
      // Stops the test before an empty choice is dereferenced, so the cases after it do not run.
      ASSERT_TRUE(chosen) << c.name;
      EXPECT_EQ(chosen->locationId, QString::fromUtf8(*c.chosen)) << c.name;
    } else {
      EXPECT_FALSE(chosen) << c.name;
    }
  }
}

}  // namespace
}  // namespace model
