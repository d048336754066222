// The texts left for the tunnel side, the stop texts, and the memory that tells each stop once.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "model/stop_notices.h"

namespace model {
namespace {

using testing::ModelBench;

// The invisible mark the model puts before a right-to-left text. Body and title differ in it: the
// published body carries it, the title must not.
const QString kRightToLeftMark = QStringLiteral("\u200F");

// Asks for the English entry by name, so it gives the same text while the app runs in another
// language. The key has to exist, since the result is unwrapped without a check.
QString en(const char* key) {
  return core::L10n::shared().entry(QString::fromLatin1(key), u"en"_qs).value();
}

// The language is shared by the whole process, and one test switches it to Persian. It is put back
// even when that test fails half way, so later tests do not see it.
class NoticesTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_qs); }
  void TearDown() override { core::L10n::shared().setLang(u"en"_qs); }
  ModelBench bench;
};

TEST_F(NoticesTest, PublishingWritesElevenTextsInOrder) {
  const auto m = bench.make();
  QStringList written;
  // The store reports each key it changes, so the list shows the order of writing as well as the
  // keys.
  QObject::connect(bench.defaults.store.get(), &core::Defaults::changed,
                   [&](const QString& key) { written.append(key); });
  m->publishNotices();
  const QStringList expected{u"tunnel.notice.PLAN_EXPIRED"_qs,
                             u"tunnel.notice.SERVER_UNREACHABLE"_qs,
                             u"tunnel.notice.ACCOUNT_BLOCKED"_qs,
                             u"tunnel.notice.TOKEN_INVALID"_qs,
                             u"tunnel.notice.STEALTH_ALLOWANCE_USED"_qs,
                             u"tunnel.notice.MACHINE_FULL"_qs,
                             u"tunnel.notice.LOCATION_UNAVAILABLE"_qs,
                             u"tunnel.notice.STEALTH_SWITCH"_qs,
                             u"tunnel.notice.onDemand"_qs,
                             u"tunnel.notice.toNormal.title"_qs,
                             u"tunnel.notice.toNormal.body"_qs};
  EXPECT_EQ(written, expected);

  // Mostly the keys whose text is not the one their name suggests: LOCATION_UNAVAILABLE borrows
  // the text of MACHINE_FULL, and STEALTH_SWITCH the title of an error.
  const struct {
    const char* key;
    const char* textKey;
  } rows[] = {
      {"tunnel.notice.PLAN_EXPIRED", "notification.stopped.PLAN_EXPIRED"},
      {"tunnel.notice.STEALTH_ALLOWANCE_USED", "notification.stopped.STEALTH_ALLOWANCE_USED"},
      {"tunnel.notice.LOCATION_UNAVAILABLE", "notification.stopped.MACHINE_FULL"},
      {"tunnel.notice.STEALTH_SWITCH", "error.STEALTH_ALLOWANCE_USED.title"},
      {"tunnel.notice.onDemand", "notification.stopped.onDemand"},
      {"tunnel.notice.toNormal.title", "serverType.toNormal.title"},
      {"tunnel.notice.toNormal.body", "serverType.toNormal.body"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(bench.defaults->text(QString::fromLatin1(row.key)), en(row.textKey)) << row.key;
  EXPECT_TRUE(bench.defaults->text(u"tunnel.notice.toNormal.title"_qs)->contains(u"{city}"));

  // Over texts already there, in another language.
  written.clear();
  core::L10n::shared().setLang(u"fa"_qs);
  m->publishNotices();
  // All eleven are written again: a text that is already there must not keep its place, or the old
  // language would remain.
  EXPECT_EQ(written.size(), 11);
  const auto body = bench.defaults->text(u"tunnel.notice.toNormal.body"_qs).value();
  EXPECT_TRUE(body.startsWith(kRightToLeftMark)) << body.toStdString();
  // Rules out an English text that merely had the mark put in front, which the check above would
  // let through.
  EXPECT_NE(body, kRightToLeftMark + en("serverType.toNormal.body"));
  // The raw title: no direction mark, the placeholder kept for the tunnel side.
  const auto title = bench.defaults->text(u"tunnel.notice.toNormal.title"_qs).value();
  EXPECT_FALSE(title.startsWith(kRightToLeftMark)) << title.toStdString();
  EXPECT_TRUE(title.contains(u"{city}")) << title.toStdString();
  EXPECT_NE(title, en("serverType.toNormal.title"));
}

// Seven of the eleven texts go, those for the stop reasons; the other four stay.
TEST_F(NoticesTest, SilencingLeavesOnlyTheTextsTheTunnelSideStillShows) {
  const auto m = bench.make();
  m->publishNotices();
  m->silenceExtension();
  QStringList left;
  for (const QString& key : bench.defaults->keys())
    if (key.startsWith(u"tunnel.notice.")) left.append(key);
  // Sorted, so the test does not depend on the order of keys(). Capitals come first, which puts
  // STEALTH_SWITCH before onDemand.
  left.sort();
  EXPECT_EQ(left,
            (QStringList{u"tunnel.notice.STEALTH_SWITCH"_qs, u"tunnel.notice.onDemand"_qs,
                         u"tunnel.notice.toNormal.body"_qs, u"tunnel.notice.toNormal.title"_qs}));
}

TEST(StopTextTest, EachCodeHasItsText) {
  core::L10n::shared().setLang(u"en"_qs);
  // These are the app's own texts, not those published for the tunnel side. STEALTH_ALLOWANCE_USED
  // uses the error title here but its own stop text there, and TOKEN_INVALID has none here though
  // one is published.
  const struct {
    const char* code;
    std::optional<const char*> textKey;
    bool reconnect;
  } rows[] = {
      {"PLAN_EXPIRED", "notification.stopped.PLAN_EXPIRED", false},
      {"SERVER_UNREACHABLE", "notification.stopped.SERVER_UNREACHABLE", true},
      {"ACCOUNT_BLOCKED", "notification.stopped.ACCOUNT_BLOCKED", false},
      {"TOKEN_INVALID", std::nullopt, false},
      {"STEALTH_ALLOWANCE_USED", "error.STEALTH_ALLOWANCE_USED.title", false},
      {"MACHINE_FULL", "notification.stopped.MACHINE_FULL", true},
      {"LOCATION_UNAVAILABLE", "notification.stopped.MACHINE_FULL", true},
      {"onDemand", "notification.stopped.onDemand", false},
  };
  for (const auto& row : rows) {
    const QString code = QString::fromLatin1(row.code);
    EXPECT_EQ(reconnectable(code), row.reconnect) << row.code;
    if (row.textKey)
      EXPECT_EQ(stopText(code), en(*row.textKey)) << row.code;
    else
      EXPECT_EQ(stopText(code), std::nullopt) << row.code;
  }
  // A code without a text of its own: whatever the lookup gives for a missing key.
  EXPECT_EQ(stopText(u"SOMETHING_NEW"_qs), u"notification.stopped.SOMETHING_NEW"_qs);
}

// `armed` matters only while connecting: there it decides whether the reason is told. From
// disconnected it is not told even when armed.
TEST(StopNoticesTest, OneRecordedReasonIsToldOnceOnLeavingARunningTunnel) {
  const std::optional<QString> unreachable = u"SERVER_UNREACHABLE"_qs;
  const struct {
    Conn old;
    bool armed;
    bool told;
  } rows[] = {
      {Conn::connected(), false, true},     {Conn::reasserting(), false, true},
      {Conn::connecting(), true, true},     {Conn::connecting(), false, false},
      {Conn::disconnected(), true, false},  {Conn::disconnecting(), false, false},
      {Conn::error(u"X"_qs), false, false},
  };
  for (const auto& row : rows) {
    // A fresh memory for each row; all rows use the same reason, so a shared one would stay silent
    // after the first.
    StopNotices notices;
    EXPECT_EQ(notices.next(unreachable, row.old, row.armed).has_value(), row.told)
        << static_cast<int>(row.old.kind()) << " armed " << row.armed;
  }

  StopNotices notices;
  // Not up: nothing, and nothing remembered either.
  EXPECT_EQ(notices.next(unreachable, Conn::disconnected(), false), std::nullopt);
  // Told although the same reason was passed just before, because a call that tells nothing must
  // not record it.
  EXPECT_EQ(notices.next(unreachable, Conn::connected(), false), unreachable);
  // The same reason on the following changes: once only.
  EXPECT_EQ(notices.next(unreachable, Conn::error(u"SERVER_UNREACHABLE"_qs), false), std::nullopt);
  // Coming from a running tunnel does not help here: the reason was told and has not been cleared
  // since.
  EXPECT_EQ(notices.next(unreachable, Conn::connected(), false), std::nullopt);
  // Another reason tells again.
  EXPECT_EQ(notices.next(u"PLAN_EXPIRED"_qs, Conn::connected(), false), u"PLAN_EXPIRED"_qs);
  // Cleared in between, the same reason tells again.
  EXPECT_EQ(notices.next(std::nullopt, Conn::connecting(), false), std::nullopt);
  // PLAN_EXPIRED was the last reason told. The call without a reason in between emptied the
  // memory, even though it came from connecting and told nothing itself.
  EXPECT_EQ(notices.next(u"PLAN_EXPIRED"_qs, Conn::connected(), false), u"PLAN_EXPIRED"_qs);
}

}  // namespace
}  // namespace model
