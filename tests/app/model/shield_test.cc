// The shield: loading the account's categories, switching them, acknowledging new
// defaults, the home card's text and reports of sites blocked wrongly.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using testing::bodyOf;
using testing::ModelBench;
using testing::okAnswer;
using testing::refused;

const QString kShieldPath = u"/v1/me/shield"_s;
const QString kReportPath = u"/v1/me/shield/reports"_s;

core::ShieldSettings::Category category(const char* id, bool on, bool withAck = false,
                                        std::optional<QString> lock = std::nullopt) {
  return {QString::fromUtf8(id), on, on, withAck, std::move(lock)};
}

// Malware on, adult off and turning on with the next acknowledgement, gambling locked by
// support; defaults version 3 acknowledged up to 2.
core::ShieldSettings settings() {
  core::ShieldSettings s;
  s.categories = {category("malware", true), category("adult", false, true),
                  category("gambling", false, true, u"support"_s), category("torrent", false)};
  s.defaultsVersion = 3;
  s.defaultsAck = 2;
  return s;
}

QString en(const char* key, const core::L10nArgs& args = {}) {
  return core::L(QString::fromUtf8(key), args);
}

class ShieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    // The service answers shield reads with `served`, changes with `changed` (or `refusal`
    // when set) and reports with `reported`.
    bench.service.answer = [this](const Call& call) -> shared::Result {
      if (call.path == kShieldPath && call.method == "GET") {
        return served ? okAnswer(*served) : api::fake::noAnswer();
      }
      if (call.path == kShieldPath && call.method == "PATCH") {
        return refusal ? *refusal : okAnswer(changed);
      }
      if (call.path == kReportPath) return reported;
      return api::fake::noAnswer();
    };
    model = bench.make();
    model->setAcceptedPrivacy(kCurrentPrivacyVersion);
    model->setUser(testing::someUser());
  }

  [[nodiscard]] int reads() const {
    int n = 0;
    for (const Call& c : bench.service.calls) n += c.path == kShieldPath && c.method == "GET";
    return n;
  }
  [[nodiscard]] int changes() const {
    int n = 0;
    for (const Call& c : bench.service.calls) n += c.path == kShieldPath && c.method == "PATCH";
    return n;
  }

  ModelBench bench;
  std::optional<core::ShieldSettings> served = settings();
  core::ShieldSettings changed = settings();
  std::optional<shared::Result> refusal;
  shared::Result reported = api::fake::answer(201);
  std::unique_ptr<AppModel> model;
};

TEST_F(ShieldTest, ALoadIsSkippedForAMinuteAfterTheSettingsLastArrived) {
  const QDateTime start = bench.now;
  QCoro::waitFor(model->loadShield(false));  // nothing stored: asks
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(model->shield(), settings());
  EXPECT_EQ(bench.defaults->get(core::keys::shieldAt), start);

  bench.now = start.addSecs(59);
  QCoro::waitFor(model->loadShield(false));
  EXPECT_EQ(reads(), 1);
  QCoro::waitFor(model->loadShield(true));
  EXPECT_EQ(reads(), 2);

  // A switch and an acknowledgement stamp the settings as well.
  bench.now = start.addSecs(120);
  QCoro::waitFor(model->setShield(u"adult"_s, true));
  bench.now = start.addSecs(150);
  QCoro::waitFor(model->loadShield(false));
  EXPECT_EQ(reads(), 2);
  bench.now = start.addSecs(240);
  QCoro::waitFor(model->ackShieldDefaults(false));
  bench.now = start.addSecs(299);
  QCoro::waitFor(model->loadShield(false));
  EXPECT_EQ(reads(), 2);
  bench.now = start.addSecs(300);
  QCoro::waitFor(model->loadShield(false));
  EXPECT_EQ(reads(), 3);

  // A stamp ahead of the clock counts as fresh.
  bench.defaults->set(core::keys::shieldAt, bench.now.addSecs(3600));
  QCoro::waitFor(model->loadShield(false));
  EXPECT_EQ(reads(), 3);
}

TEST_F(ShieldTest, OnlyAFailureToReachTheServiceMarksTheShieldUnreachable) {
  model->setShield(settings());
  const struct {
    const char* what;
    std::optional<shared::Result> answer;
    bool unreachable;
  } cases[] = {
      {"no answer", std::nullopt, true},
      {"refused", refused(500, "INTERNAL"), true},  // stays as it was
      {"answered", okAnswer(settings()), false},
      {"a wait asked for", refused(429, "RATE_LIMITED", 30), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bench.service.answer = [&](const Call&) {
      return c.answer ? *c.answer : api::fake::noAnswer();
    };
    QCoro::waitFor(model->loadShield(true));
    EXPECT_EQ(model->shieldUnreachable(), c.unreachable);
    EXPECT_EQ(model->shield(), settings());
    EXPECT_FALSE(model->toast());
  }
}

TEST_F(ShieldTest, SwitchesOfUnlistedOrLockedCategoriesSendNothing) {
  QCoro::waitFor(model->setShield(u"adult"_s, true));  // nothing loaded yet
  model->setShield(settings());
  for (const QString& id : {u"torrent"_s, u"gambling"_s, u"Adult"_s, u"unknown"_s}) {
    QCoro::waitFor(model->setShield(id, true));
  }
  EXPECT_EQ(changes(), 0);
  EXPECT_TRUE(model->shieldPending().isEmpty());
}

TEST_F(ShieldTest, WhileUnreachableOnlyARunningTunnelLetsASwitchThrough) {
  model->setShield(settings());
  model->setShieldUnreachable(true);
  for (const Conn& conn : {Conn::disconnected(), Conn::connecting(), Conn::error(u"generic"_s)}) {
    model->setConn(conn);
    QCoro::waitFor(model->setShield(u"adult"_s, true));
  }
  EXPECT_EQ(changes(), 0);

  changed.categories[1].on = true;
  for (const Conn& conn : {Conn::connected(), Conn::reasserting()}) {
    model->setConn(conn);
    QCoro::waitFor(model->setShield(u"adult"_s, true));
  }
  ASSERT_EQ(changes(), 2);
  EXPECT_EQ(bodyOf(bench.service.calls.back()),
            QJsonObject({{u"categories"_s, QJsonObject{{u"adult"_s, true}}}}));
  EXPECT_EQ(model->shield(), changed);
  // A switch does not clear the mark: only a load does.
  EXPECT_TRUE(model->shieldUnreachable());
}

TEST_F(ShieldTest, ASecondSwitchWhileTheFirstRunsSendsNothing) {
  bench.instantService = false;
  const auto slow = bench.make();
  slow->setShield(settings());
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    bench.service.calls.clear();
    refusal = succeeds ? std::nullopt : std::optional(refused(500, "INTERNAL"));
    auto first = slow->setShield(u"adult"_s, true);
    EXPECT_EQ(slow->shieldPending(), QSet<QString>{u"adult"_s});
    // Another category may change meanwhile.
    auto other = slow->setShield(u"malware"_s, false);
    EXPECT_EQ(slow->shieldPending(), (QSet<QString>{u"adult"_s, u"malware"_s}));
    QCoro::waitFor(slow->setShield(u"adult"_s, false));
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(other));
    EXPECT_EQ(changes(), 2);
    EXPECT_TRUE(slow->shieldPending().isEmpty());
  }
}

TEST_F(ShieldTest, EachRefusedSwitchIsToldByItsCode) {
  model->setShield(settings());
  const struct {
    const char* what;
    shared::Result answer;
    std::optional<QString> toast;
    int reloads;
    bool unreachable;
  } cases[] = {
      {"locked", refused(409, "SHIELD_SETTING_LOCKED"), std::nullopt, 1, false},
      {"rate limited", refused(429, "RATE_LIMITED", 90),
       en("error.RATE_LIMITED.title", {{u"time"_s, AppModel::waitText(90)}}), 0, false},
      {"no answer", api::fake::noAnswer(), en("shield.offline"), 0, true},
      {"anything else", refused(400, "BAD_CATEGORY"), en("error.generic"), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    model->setToast(std::nullopt);
    model->setShieldUnreachable(false);
    bench.service.calls.clear();
    refusal = c.answer;
    QCoro::waitFor(model->setShield(u"adult"_s, true));
    EXPECT_EQ(model->toast(), c.toast);
    EXPECT_EQ(reads(), c.reloads);
    EXPECT_EQ(model->shieldUnreachable(), c.unreachable);
    EXPECT_EQ(model->shield(), settings());  // nothing rolled forward or back
    EXPECT_TRUE(model->shieldPending().isEmpty());
  }
  EXPECT_EQ(model->blockedUntil(), bench.now.addSecs(90));
}

TEST_F(ShieldTest, TheLockedReloadEndsBeforeTheCategoryLeavesPending) {
  bench.instantService = false;
  const auto slow = bench.make();
  slow->setShield(settings());
  refusal = refused(409, "SHIELD_SETTING_LOCKED");
  served->categories[1].lock = u"forced"_s;
  bool pendingWhenReloaded = false;
  QObject::connect(slow.get(), &AppModel::shieldChanged,
                   [&] { pendingWhenReloaded = slow->shieldPending().contains(u"adult"_s); });
  QCoro::waitFor(slow->setShield(u"adult"_s, true));
  EXPECT_TRUE(pendingWhenReloaded);
  EXPECT_EQ(slow->shield(), served);
  EXPECT_TRUE(slow->shieldPending().isEmpty());
}

TEST_F(ShieldTest, AcknowledgingSendsTheVersionAndOpensTheScreenWhenAsked) {
  QCoro::waitFor(model->ackShieldDefaults(true));  // nothing loaded: nothing sent
  EXPECT_EQ(changes(), 0);

  model->setShield(settings());
  changed.defaultsAck = 3;
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open);
    model->setPath({Route::settings});
    QCoro::waitFor(model->ackShieldDefaults(open));
    EXPECT_EQ(bodyOf(bench.service.calls.back()), QJsonObject({{u"defaultsAck"_s, 3}}));
    EXPECT_EQ(model->shield(), changed);
    const QList<Route> expected =
        open ? QList<Route>{Route::settings, Route::shield} : QList<Route>{Route::settings};
    EXPECT_EQ(model->path(), expected);
  }

  model->setShield(settings());
  model->setPath({Route::settings});
  refusal = refused(503, "UNAVAILABLE");
  QCoro::waitFor(model->ackShieldDefaults(true));
  EXPECT_EQ(model->toast(), en("error.generic"));
  EXPECT_EQ(model->path(), QList<Route>{Route::settings});
  EXPECT_EQ(model->shield(), settings());
}

TEST_F(ShieldTest, TheCardShowsWhileNewDefaultsAwaitAcknowledgement) {
  const auto with = [](auto change) {
    core::ShieldSettings s = settings();
    change(s);
    return std::optional(s);
  };
  const struct {
    const char* what;
    std::optional<QString> privacy;
    std::optional<core::ShieldSettings> shield;
    std::optional<QString> text;
  } cases[] = {
      // Gambling turns on too but is locked: the card leaves it out.
      {"adult turns on", kCurrentPrivacyVersion, settings(), u"Shield now blocks: Adult content."_s},
      {"two turn on", kCurrentPrivacyVersion,
       with([](auto& s) { s.categories[0].turnsOnWithAck = true; }),
       u"Shield now blocks: Malware and Adult content."_s},
      {"none turns on", kCurrentPrivacyVersion,
       with([](auto& s) { s.categories[1].turnsOnWithAck = false; }),
       u"Shield settings have changed."_s},
      {"acknowledged", kCurrentPrivacyVersion, with([](auto& s) { s.defaultsAck = 3; }),
       std::nullopt},
      {"ahead of the defaults", kCurrentPrivacyVersion, with([](auto& s) { s.defaultsAck = 4; }),
       std::nullopt},
      {"older terms", u"2025-01-01"_s, settings(), std::nullopt},
      {"no terms", std::nullopt, settings(), std::nullopt},
      {"no settings", kCurrentPrivacyVersion, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    model->setAcceptedPrivacy(c.privacy);
    model->setShield(c.shield);
    EXPECT_EQ(model->shieldCardText(), c.text);
  }
}

TEST_F(ShieldTest, AReportSendsTheHostNameAndTheNoteUpTo500Characters) {
  const QString combining = u"e\u0301"_s;  // one character as the user sees it
  const struct {
    const char* what;
    QString site;
    QString note;
    std::optional<QString> domain;  // none: not sent
    std::optional<QString> sentNote;
  } cases[] = {
      {"bare host", u"  https://u@Sub.Example.COM:8443/p?q#f "_s, u"  why?  "_s,
       u"sub.example.com"_s, u"  why?  "_s},
      {"non-ASCII label", u"b\u00fccher.de"_s, QString(), u"xn--bcher-kva.de"_s, std::nullopt},
      {"long note", u"example.com"_s, QString(501, u'x'), u"example.com"_s, QString(500, u'x')},
      {"long note of combined letters", u"example.com"_s, combining.repeated(501), u"example.com"_s,
       combining.repeated(500)},
      {"single label", u"localhost"_s, u"n"_s, std::nullopt, std::nullopt},
      {"empty label", u"a..b"_s, u"n"_s, std::nullopt, std::nullopt},
      {"underscore", u"ex_ample.com"_s, u"n"_s, std::nullopt, std::nullopt},
      {"64-character label", QString(64, u'a') + u".com"_s, u"n"_s, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bench.service.calls.clear();
    model->setToast(std::nullopt);
    const auto outcome = QCoro::waitFor(model->reportBlock(c.site, c.note));
    if (!c.domain) {
      EXPECT_FALSE(outcome.sent);
      EXPECT_EQ(outcome.inlineError, u"shield.report.siteInvalid"_s);
      EXPECT_TRUE(bench.service.calls.isEmpty());
      EXPECT_FALSE(model->toast());
      continue;
    }
    EXPECT_TRUE(outcome.sent);
    EXPECT_FALSE(outcome.inlineError);
    EXPECT_EQ(model->toast(), en("shield.report.thanks"));
    ASSERT_EQ(bench.service.calls.size(), 1);
    const QJsonObject body = bodyOf(bench.service.calls[0]);
    EXPECT_EQ(bench.service.calls[0].method, "POST");
    EXPECT_EQ(body.value(u"domain"_s).toString(), *c.domain);
    EXPECT_EQ(body.contains(u"note"_s), c.sentNote.has_value());
    EXPECT_EQ(body.value(u"note"_s).toString(), c.sentNote.value_or(QString()));
  }
}

TEST_F(ShieldTest, AFailedReportIsToldThroughTheToast) {
  const struct {
    const char* what;
    shared::Result answer;
    QString toast;
  } cases[] = {
      {"rate limited", refused(429, "RATE_LIMITED", 30),
       en("error.RATE_LIMITED.title", {{u"time"_s, AppModel::waitText(30)}})},
      {"no answer", api::fake::noAnswer(), en("error.local.API_UNREACHABLE.title")},
      {"refused", refused(400, "VALIDATION_ERROR"), en("error.generic")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reported = c.answer;
    const auto outcome = QCoro::waitFor(model->reportBlock(u"example.com"_s, u"note"_s));
    EXPECT_FALSE(outcome.sent);
    EXPECT_FALSE(outcome.inlineError);
    EXPECT_EQ(model->toast(), c.toast);
  }
}

}  // namespace
}  // namespace model
