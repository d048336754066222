// The registry of shared-defaults keys: typed reads and writes, fallbacks, and the
// names of the families built at run time.
#include "core/keys.h"

#include <functional>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace plan {

// A small record kept as JSON under a registry key.
struct Plan {
  // The defaulted equality compares this flag, which lets the record test compare what it reads
  // back with what it stored.
  bool automatic = false;
  bool operator==(const Plan&) const = default;
};

// Reader and writer must name the same field: the record test checks the exact text {"auto":true}
// and then reads the record back from it.
void readJSON(core::json::Object& o, Plan& p) { o.field("auto", p.automatic); }
void writeJSON(core::json::ObjectWriter& o, const Plan& p) { o.field("auto", p.automatic); }

}  // namespace plan

namespace core {
namespace {

// GoogleTest builds a new fixture for each test, so no stored value passes from one test to the
// next; within a test, writes accumulate.
class KeysTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a usable directory.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Must stay declared before store_, whose initialiser reads its path. Destruction runs in
  // reverse, so the store goes before the directory is deleted.
  QTemporaryDir dir_;
  Defaults store_{dir_.path()};
};

// A value of another type than the key's, written by an older or foreign writer under
// the key's name, reads as absent through the typed accessor, and as the fallback
// where the key has one.
TEST_F(KeysTest, AValueOfAnotherTypeReadsAsAbsent) {
  // Declared ahead of the table because the lambdas capture it by reference and run only in the
  // loop below.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
  // The keys have different value types, so each row hides its typed calls behind two plain
  // closures.
  struct Case {
    const char* name;
    std::function<void()> storeWrongType;
    std::function<bool()> readsAbsent;
  };
  // get returns an optional, so "!" tests for absence, not for a stored false. Where value is
  // checked too, the wrong value is one that a lenient conversion would turn into something other
  // than the fallback: the text "false" and the integer 0 stand against a fallback of true.
  const Case cases[] = {
      {"a text where a Boolean belongs",
       [&] { store_.setText(keys::directSites.name, QStringLiteral("false")); },
       [&] { return !store_.get(keys::directSites) && store_.value(keys::directSites); }},
      {"an integer where a Boolean belongs",
       [&] { store_.setInteger(keys::serverTypeNotify.name, 0); },
       [&] { return !store_.get(keys::serverTypeNotify) && store_.value(keys::serverTypeNotify); }},
      {"a Boolean where an integer belongs",
       [&] { store_.setBoolean(keys::appUpdateSeen.name, true); },
       [&] { return !store_.get(keys::appUpdateSeen) && store_.value(keys::appUpdateSeen) == 0; }},
      {"an integer where a text belongs", [&] { store_.setInteger(keys::clientCountry.name, 49); },
       [&] {
         // A reader that turned the integer 49 into the text "49" would fail both halves.
         return !store_.get(keys::clientCountry) &&
                store_.value(keys::clientCountry) == QStringLiteral("ZZ");
       }},
      {"a text where a date belongs",
       [&] { store_.setText(keys::lastGoodHostAt.name, when.toString(Qt::ISODate)); },
       [&] { return !store_.get(keys::lastGoodHostAt); }},
      {"a date where a text belongs", [&] { store_.setDate(keys::tunnelRow.name, when); },
       [&] { return !store_.get(keys::tunnelRow); }},
      {"a text where a record belongs",
       [&] { store_.setText(keys::startPlan.name, QStringLiteral("{\"auto\":true}")); },
       [&] {
         // The stored text is valid JSON for the record, yet reads as absent: the stored type
         // decides, not the content.
         return !store_.get(keys::startPlan) && !store_.codable<plan::Plan>(keys::startPlan);
       }},
      {"JSON data where a dictionary belongs",
       [&] { store_.setData(keys::serverTypeTargets.name, QByteArrayLiteral("{}")); },
       [&] { return !store_.get(keys::serverTypeTargets); }},
      {"a text under a family's key where a date belongs",
       [&] {
         // The write goes by the built name and the read by a key built anew, so both calls must
         // pass the same arguments.
         store_.setText(keys::configAt(QStringLiteral("de-fra"), QStringLiteral("normal")).name,
                        QStringLiteral("now"));
       },
       [&] {
         return !store_.get(keys::configAt(QStringLiteral("de-fra"), QStringLiteral("normal")));
       }},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, since the expectation itself prints only its expression.
    SCOPED_TRACE(c.name);
    c.storeWrongType();
    EXPECT_TRUE(c.readsAbsent());
  }
}

TEST_F(KeysTest, TypedWritesReadBackAndRemove) {
  // The odd 123 milliseconds make the date comparison fail if the store keeps whole seconds only.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
  const QMap<QString, QString> targets{{QStringLiteral("normal"), QStringLiteral("de-fra")}};

  store_.set(keys::killSwitch, true);
  store_.set(keys::onDemandFailures, 3);
  // Differs from the fallback "en", so reading "fa" through value shows that the stored text was
  // used.
  store_.set(keys::lang, QStringLiteral("fa"));
  store_.set(keys::bridgeSession, when);
  store_.set(keys::serverTypeTargets, targets);
  store_.set(keys::protocolMemory, QByteArrayLiteral("[]"));

  EXPECT_EQ(store_.get(keys::killSwitch), true);
  EXPECT_TRUE(store_.value(keys::killSwitch));
  EXPECT_EQ(store_.get(keys::onDemandFailures), 3);
  EXPECT_EQ(store_.value(keys::lang), QStringLiteral("fa"));
  EXPECT_EQ(store_.get(keys::bridgeSession), when);
  EXPECT_EQ(store_.get(keys::serverTypeTargets), targets);
  EXPECT_EQ(store_.get(keys::protocolMemory), QByteArrayLiteral("[]"));
  // The typed write is the untyped one under the key's name: other readers agree.
  EXPECT_EQ(store_.boolean(QStringLiteral("killSwitch")), true);
  EXPECT_EQ(store_.text(QStringLiteral("lang")), QStringLiteral("fa"));

  store_.remove(keys::killSwitch);
  // value alone could not tell a removed switch from a stored false, as both read as false.
  EXPECT_FALSE(store_.contains(keys::killSwitch));
  EXPECT_FALSE(store_.value(keys::killSwitch));
  store_.remove(keys::lang);
  EXPECT_EQ(store_.value(keys::lang), QStringLiteral("en"));
}

TEST_F(KeysTest, RecordsTravelAsTheirJSONText) {
  // True is not the member's default, so a reader that missed the field would be caught.
  const plan::Plan plan{true};
  store_.setCodable(keys::startPlan, plan);
  EXPECT_EQ(store_.get(keys::startPlan), QByteArrayLiteral("{\"auto\":true}"));
  EXPECT_EQ(store_.codable<plan::Plan>(keys::startPlan), plan);
  // Storing an empty optional removes the key instead of leaving a null record behind.
  store_.setCodable(keys::startPlan, std::optional<plan::Plan>());
  EXPECT_FALSE(store_.contains(keys::startPlan));
}

// Values are stored under these names, so a changed prefix, separator or order of parts would
// leave earlier entries unread.
TEST(Keys, FamiliesBuildTheirNames) {
  const struct {
    // Held by value, because each row takes the name from a temporary key.
    QString built;
    const char* expected;
  } cases[] = {
      {keys::clientNetwork(QStringLiteral("wifi")).name, "clientNetwork.wifi"},
      {keys::clientNetworkAt(QStringLiteral("cellular")).name, "clientNetworkAt.cellular"},
      {keys::lastConfig(QStringLiteral("stealth")).name, "lastConfig.stealth"},
      {keys::configAt(QStringLiteral("us-nyc-2"), QStringLiteral("normal")).name,
       "configAt.us-nyc-2.normal"},
      {keys::tunnelNoticeBody(QStringLiteral("STEALTH_SWITCH")).name,
       "tunnel.notice.STEALTH_SWITCH"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, QString::fromLatin1(c.expected));
}

TEST(Keys, TheConfigTimeFamilyIsRecognisedByItsPrefix) {
  const struct {
    const char* name;
    // Tells a name outside the family (nullopt) from a bare prefix with nothing after it, which
    // gives an empty suffix.
    std::optional<QString> suffix;
  } cases[] = {
      {"configAt.de-fra.normal", QStringLiteral("de-fra.normal")},
      {"configAt.", QString()},
      {"configAtde-fra.normal", std::nullopt},
      {"lastConfig.normal", std::nullopt},
      {"xconfigAt.de-fra.normal", std::nullopt},
  };
  for (const auto& c : cases) {
    // The match starts at the first character and includes the dot, so "xconfigAt." and
    // "configAtde-fra" are both refused.
    EXPECT_EQ(keys::configAtSuffix(QString::fromLatin1(c.name)), c.suffix) << c.name;
  }
  const auto built = keys::configAt(QStringLiteral("a"), QStringLiteral("stealth")).name;
  // Ties the builder to the recogniser: the suffix comes back whole, with its inner dot, not split
  // into its two parts.
  EXPECT_EQ(keys::configAtSuffix(built), QStringLiteral("a.stealth"));
}

}  // namespace
}  // namespace core
