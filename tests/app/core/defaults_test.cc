// The shared defaults store: typed values, persistence across restarts, the file's
// safety, and change announcements.
#include "core/defaults.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace notice {

// A small record kept as JSON in the store.
struct Move {
  QString move;
  QString locationId;
  double weight = 0;
  bool operator==(const Move&) const = default;
};

void readJSON(core::json::Object& o, Move& m) {
  o.field("move", m.move).field("locationId", m.locationId).field("weight", m.weight);
}
void writeJSON(core::json::ObjectWriter& o, const Move& m) {
  o.field("move", m.move).field("locationId", m.locationId).field("weight", m.weight);
}

}  // namespace notice

namespace core {
namespace {

class DefaultsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString folder() const { return dir_.filePath(QStringLiteral("config")); }

  QTemporaryDir dir_;
};

// Which getters see the key.
std::vector<std::string> readableAs(const Defaults& d, const QString& key) {
  std::vector<std::string> out;
  if (d.boolean(key)) out.emplace_back("boolean");
  if (d.integer(key)) out.emplace_back("integer");
  if (d.number(key)) out.emplace_back("number");
  if (d.text(key)) out.emplace_back("text");
  if (d.date(key)) out.emplace_back("date");
  if (d.data(key)) out.emplace_back("data");
  if (d.textMap(key)) out.emplace_back("map");
  if (d.textList(key)) out.emplace_back("list");
  return out;
}

TEST_F(DefaultsTest, AValueReadsOnlyAsItsOwnType) {
  struct Case {
    const char* key;
    void (*store)(Defaults&, const QString&);
    const char* type;
  } cases[] = {
      {"b", [](Defaults& d, const QString& k) { d.setBoolean(k, false); }, "boolean"},
      {"i", [](Defaults& d, const QString& k) { d.setInteger(k, 1); }, "integer"},
      {"n", [](Defaults& d, const QString& k) { d.setNumber(k, 1.0); }, "number"},
      {"t", [](Defaults& d, const QString& k) { d.setText(k, QStringLiteral("true")); }, "text"},
      {"d",
       [](Defaults& d, const QString& k) {
         d.setDate(k, QDateTime::fromMSecsSinceEpoch(1, Qt::UTC));
       },
       "date"},
      {"x", [](Defaults& d, const QString& k) { d.setData(k, QByteArrayLiteral("1")); }, "data"},
      {"m",
       [](Defaults& d, const QString& k) {
         d.setTextMap(k, {{QStringLiteral("normal"), QStringLiteral("de-fra")}});
       },
       "map"},
      {"l", [](Defaults& d, const QString& k) { d.setTextList(k, {QStringLiteral("b-1")}); },
       "list"},
  };
  {
    Defaults store(folder());
    for (const auto& c : cases) c.store(store, QString::fromLatin1(c.key));
    for (const auto& c : cases) {
      EXPECT_THAT(readableAs(store, QString::fromLatin1(c.key)), testing::ElementsAre(c.type))
          << c.key;
    }
  }
  // The type survives the file.
  const Defaults again(folder());
  for (const auto& c : cases) {
    EXPECT_THAT(readableAs(again, QString::fromLatin1(c.key)), testing::ElementsAre(c.type))
        << c.key;
  }
  EXPECT_THAT(readableAs(again, QStringLiteral("absent")), testing::IsEmpty());
}

TEST_F(DefaultsTest, TheUntypedReadKeepsEachType) {
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
  {
    Defaults store(folder());
    store.setBoolean(QStringLiteral("b"), true);
    store.setInteger(QStringLiteral("i"), 1);
    store.setNumber(QStringLiteral("n"), 2.5);
    store.setText(QStringLiteral("t"), QStringLiteral("x"));
    store.setDate(QStringLiteral("d"), when);
    store.setData(QStringLiteral("x"), QByteArrayLiteral("y"));
    store.setTextMap(QStringLiteral("m"), {{QStringLiteral("k"), QStringLiteral("v")}});
    store.setTextMap(QStringLiteral("e"), {});
    store.setTextList(QStringLiteral("l"), {QStringLiteral("z"), QStringLiteral("a")});
    store.setTextList(QStringLiteral("el"), {});
  }
  const Defaults again(folder());
  const auto type = [&](const char* key) {
    return again.object(QString::fromLatin1(key)).value_or(QVariant()).metaType().id();
  };
  EXPECT_EQ(type("b"), QMetaType::Bool);  // a boolean is no integer 1
  EXPECT_EQ(type("i"), QMetaType::LongLong);
  EXPECT_EQ(type("n"), QMetaType::Double);
  EXPECT_EQ(type("t"), QMetaType::QString);
  EXPECT_EQ(type("d"), QMetaType::QDateTime);
  EXPECT_EQ(type("x"), QMetaType::QByteArray);
  EXPECT_EQ(type("m"), QMetaType::QVariantMap);
  EXPECT_EQ(again.object(QStringLiteral("d"))->toDateTime(), when);
  EXPECT_EQ(again.object(QStringLiteral("m"))->toMap(),
            (QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
  EXPECT_EQ(again.textMap(QStringLiteral("e")), (QMap<QString, QString>{}));
  EXPECT_EQ(type("l"), QMetaType::QStringList);
  // The order written is the order read; an empty list is still a list.
  EXPECT_EQ(again.textList(QStringLiteral("l")),
            (QStringList{QStringLiteral("z"), QStringLiteral("a")}));
  EXPECT_EQ(again.textList(QStringLiteral("el")), QStringList());
  EXPECT_FALSE(again.object(QStringLiteral("absent")));
}

TEST_F(DefaultsTest, ValuesSurviveARestartExactly) {
  QByteArray everyByte;
  for (int i = 0; i < 256; ++i) everyByte.append(static_cast<char>(i));
  const QDateTime withMillis(QDate(2026, 3, 1), QTime(10, 20, 30, 123), Qt::OffsetFromUTC, 12600);
  const QDateTime beforeEpoch = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
  const QDateTime pinned(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
  const notice::Move move{QStringLiteral("toNormal"), QStringLiteral("de-fra"), 0.1};
  {
    Defaults store(folder());
    store.setBoolean(QStringLiteral("onDemand.on"), false);
    store.setInteger(QStringLiteral("max"), std::numeric_limits<qint64>::max());
    store.setInteger(QStringLiteral("min"), std::numeric_limits<qint64>::min());
    store.setNumber(QStringLiteral("tenth"), 0.1);
    store.setNumber(QStringLiteral("huge"), 1.7976931348623157e308);
    store.setText(QStringLiteral("city"), QStringLiteral("Zürich\n\"東京\""));
    store.setText(QStringLiteral("empty"), QString());
    store.setDate(QStringLiteral("at"), withMillis);
    store.setDate(QStringLiteral("old"), beforeEpoch);
    store.setDate(QStringLiteral("pinned"), pinned);
    store.setData(QStringLiteral("bytes"), everyByte);
    store.setData(QStringLiteral("none"), QByteArray());
    store.setCodable(QStringLiteral("serverType.notice"), move);
    store.setText(QStringLiteral("gone"), QStringLiteral("x"));
    store.remove(QStringLiteral("gone"));
    EXPECT_TRUE(store.persisted());
  }
  const Defaults store(folder());
  EXPECT_EQ(store.boolean(QStringLiteral("onDemand.on")), false);
  EXPECT_EQ(store.integer(QStringLiteral("max")), std::numeric_limits<qint64>::max());
  EXPECT_EQ(store.integer(QStringLiteral("min")), std::numeric_limits<qint64>::min());
  EXPECT_EQ(store.number(QStringLiteral("tenth")), 0.1);
  EXPECT_EQ(store.number(QStringLiteral("huge")), 1.7976931348623157e308);
  EXPECT_EQ(store.text(QStringLiteral("city")), QStringLiteral("Zürich\n\"東京\""));
  EXPECT_EQ(store.text(QStringLiteral("empty")), QString());
  EXPECT_EQ(store.date(QStringLiteral("at")), withMillis);
  EXPECT_EQ(store.date(QStringLiteral("at"))->time().msec(), 123);
  EXPECT_EQ(store.date(QStringLiteral("old")), beforeEpoch);
  EXPECT_EQ(store.date(QStringLiteral("pinned")), pinned);
  EXPECT_EQ(store.data(QStringLiteral("bytes")), everyByte);
  EXPECT_EQ(store.data(QStringLiteral("none")), QByteArray());
  EXPECT_EQ(store.codable<notice::Move>(QStringLiteral("serverType.notice")), move);
  EXPECT_FALSE(store.contains(QStringLiteral("gone")));
  EXPECT_EQ(store.keys().size(), 13);
}

TEST_F(DefaultsTest, TheFileIsPrivateAndReplacedWhole) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  // A ".new" left behind by a crash, readable by everyone.
  QFile stale(folder() + QStringLiteral("/defaults.json.new"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("leftover");
  stale.close();
  ASSERT_EQ(::chmod(QFile::encodeName(stale.fileName()).constData(), 0644), 0);

  Defaults store(folder());
  store.setText(QStringLiteral("k"), QStringLiteral("v"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(QFile::exists(stale.fileName()));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
}

TEST_F(DefaultsTest, AnnouncesEveryChangeAndNothingElse) {
  Defaults store(folder());
  QSignalSpy spy(&store, &Defaults::changed);
  const QString key = QStringLiteral("tunnel.protocol");
  const auto announced = [&spy] {
    QStringList keys;
    for (const auto& args : spy) keys.push_back(args.at(0).toString());
    spy.clear();
    return keys;
  };

  store.setText(key, QStringLiteral("wireguard"));
  EXPECT_EQ(announced(), QStringList{key});
  store.setText(key, QStringLiteral("wireguard"));
  EXPECT_EQ(announced(), QStringList{});
  store.setText(key, QStringLiteral("vless"));
  EXPECT_EQ(announced(), QStringList{key});
  // The same instant in another zone is the same date.
  const QDateTime at(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
  store.setDate(QStringLiteral("at"), at);
  store.setDate(QStringLiteral("at"), at.toOffsetFromUtc(3600));
  EXPECT_EQ(announced(), QStringList{QStringLiteral("at")});
  // A value of another type is a change even when it looks alike.
  store.setInteger(QStringLiteral("flag"), 1);
  store.setBoolean(QStringLiteral("flag"), true);
  EXPECT_EQ(announced(), (QStringList{QStringLiteral("flag"), QStringLiteral("flag")}));
  store.remove(key);
  store.remove(key);
  EXPECT_EQ(announced(), QStringList{key});
  // Values without a JSON form, or that fail to encode, remove the key.
  store.setNumber(QStringLiteral("n"), 2.5);
  store.setNumber(QStringLiteral("n"), std::nan(""));
  EXPECT_EQ(announced(), (QStringList{QStringLiteral("n"), QStringLiteral("n")}));
  EXPECT_FALSE(store.contains(QStringLiteral("n")));
  store.setCodable(QStringLiteral("m"), notice::Move{QStringLiteral("toStealth"), {}, 1});
  store.setCodable(QStringLiteral("m"), notice::Move{{}, {}, std::nan("")});
  EXPECT_FALSE(store.contains(QStringLiteral("m")));
  store.setDate(QStringLiteral("at"), QDateTime());
  EXPECT_FALSE(store.contains(QStringLiteral("at")));
  EXPECT_EQ(announced(),
            (QStringList{QStringLiteral("m"), QStringLiteral("m"), QStringLiteral("at")}));
}

TEST_F(DefaultsTest, CodableReadsOnlyADecodableRecord) {
  Defaults store(folder());
  const notice::Move move{QStringLiteral("toStealth"), QStringLiteral("nl-ams"), 2};
  store.setCodable(QStringLiteral("ok"), std::optional(move));
  store.setText(QStringLiteral("text"),
                QStringLiteral(R"({"move":"a","locationId":"b","weight":1})"));
  store.setData(QStringLiteral("partial"), QByteArrayLiteral(R"({"move":"a","weight":1})"));
  store.setData(QStringLiteral("garbage"), QByteArrayLiteral("{"));

  EXPECT_EQ(store.codable<notice::Move>(QStringLiteral("ok")), move);
  EXPECT_EQ(store.codable<notice::Move>(QStringLiteral("text")), std::nullopt);
  EXPECT_EQ(store.codable<notice::Move>(QStringLiteral("partial")), std::nullopt);
  EXPECT_EQ(store.codable<notice::Move>(QStringLiteral("garbage")), std::nullopt);
  EXPECT_EQ(store.codable<notice::Move>(QStringLiteral("absent")), std::nullopt);

  store.setCodable(QStringLiteral("ok"), std::optional<notice::Move>());
  EXPECT_FALSE(store.contains(QStringLiteral("ok")));
}

TEST_F(DefaultsTest, UnreadableEntriesReadAsAbsent) {
  struct Case {
    const char* file;
    QStringList keys;
  } cases[] = {
      {"not json", {}},
      {R"(["a list"])", {}},
      {R"({"a": {"bool": true}, "b": {"bool": 1}, "c": {"int": 1.5}, "d": {"date": "2026"},)"
       R"( "e": {"data": "AA"}, "f": {"colour": "red"}, "g": {"text": "x", "int": 1},)"
       R"( "h": "bare", "i": {"int": 9223372036854775808}, "j": {"number": 2},)"
       R"( "k": {"map": {"normal": "x", "stealth": 1}}, "l": {"map": ["x"]}, "m": {"map": {}}})",
       {QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("m")}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile file(folder() + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.file);
    file.close();

    Defaults store(folder());
    EXPECT_EQ(store.keys(), c.keys) << c.file;
    // The store stays usable and writes a whole new file.
    store.setText(QStringLiteral("z"), QStringLiteral("new"));
    EXPECT_EQ(Defaults(folder()).text(QStringLiteral("z")), QStringLiteral("new")) << c.file;
  }
}

TEST_F(DefaultsTest, AFailedWriteKeepsTheValueAndSaysSo) {
  // A folder that cannot exist: its parent is a file.
  QFile blocker(dir_.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Defaults store(blocker.fileName() + QStringLiteral("/config"));
  QSignalSpy spy(&store, &Defaults::changed);
  store.setInteger(QStringLiteral("k"), 7);
  EXPECT_FALSE(store.persisted());
  EXPECT_EQ(store.integer(QStringLiteral("k")), 7);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(DefaultsTest, WritersOnManyThreads) {
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  {
    Defaults store(folder());
    std::atomic<int> announced = 0;
    QObject::connect(
        &store, &Defaults::changed, &store, [&announced] { ++announced; }, Qt::DirectConnection);
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&store, t] {
        for (int i = 0; i < kEach; ++i) {
          store.setInteger(QStringLiteral("t%1.%2").arg(t).arg(i), t * 1000 + i);
        }
      });
    }
    writers.clear();
    EXPECT_EQ(announced, kThreads * kEach);
  }
  const Defaults store(folder());
  ASSERT_EQ(store.keys().size(), kThreads * kEach);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      EXPECT_EQ(store.integer(QStringLiteral("t%1.%2").arg(t).arg(i)), t * 1000 + i);
    }
  }
}

}  // namespace
}  // namespace core
