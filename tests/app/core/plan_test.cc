// Plan records: strict members, the display name by interface language, the plan in
// force, equality and hashing.
#include "core/plan.h"

#include <QSet>

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

Json plans() { return records::fixture("app/records/plans.json"); }

TEST(PlanList, MembersOfThePlanList) {
  // The first plan is the one to list because it has a Persian name; the second has none, and an
  // optional member must be present for its check to run.
  const std::string plan = "/results/0";
  records::checkMembers<PlanList>(
      plans(), {.required = {"/results", plan + "/id", plan + "/name", plan + "/name/en",
                             plan + "/status", plan + "/deviceLimit", plan + "/fairUseBytes",
                             plan + "/throttleMbps", plan + "/stealthAllowanceBytes",
                             plan + "/deviceChangeLimit", plan + "/deviceChangeWindowDays"},
                .optional = {plan + "/name/fa"}});

  // One bad plan fails the whole list, wherever it stands.
  Json doc = plans();
  // checkMembers only damages the first plan, so the second is damaged here to show that the error
  // carries the right index.
  doc["results"][1].erase("deviceChangeWindowDays");
  EXPECT_EQ(records::decode<PlanList>(doc).error().text(),
            u"results[1].deviceChangeWindowDays: missing");
}

TEST(PlanList, ActiveIsTheFirstPlanWhoseStatusIsExactlyActive) {
  struct Case {
    std::vector<const char*> statuses;
    // An index rather than a flag, since several plans may be active and the first must win. Near
    // misses such as "Active" or "active " with a trailing blank do not count, and then there is
    // no plan in force.
    std::optional<qsizetype> active;  // index into the statuses
  } cases[] = {
      {{}, std::nullopt},
      {{"expired", "active", "active"}, 1},
      {{"active"}, 0},
      {{"Active", "ACTIVE", "active ", " active", "inactive"}, std::nullopt},
      {{"on_hold", "expired", "active"}, 2},
  };
  const Json prototype = plans()["results"][0];
  for (const auto& c : cases) {
    // The empty array is put in up front, so the case without statuses still has the required
    // "results" member.
    Json doc{{"results", Json::array()}};
    for (size_t i = 0; i < c.statuses.size(); ++i) {
      Json plan = prototype;
      // Numbered ids tell otherwise equal plans apart. For "expired", "active", "active" the
      // expected index is 1, so the plan found must be "plan-1" and not "plan-2".
      plan["id"] = "plan-" + std::to_string(i);
      plan["status"] = c.statuses[i];
      doc["results"].push_back(plan);
    }
    const auto list = records::decode<PlanList>(doc);
    ASSERT_TRUE(list) << list.error().text().toStdString();
    const auto active = list->active();
    if (c.active) {
      ASSERT_TRUE(active) << doc.dump();
      EXPECT_EQ(active->id, u"plan-%1"_s.arg(*c.active)) << doc.dump();
    } else {
      EXPECT_EQ(active, std::nullopt) << doc.dump();
    }
  }
}

TEST(LocalizedName, DisplayNameIsPersianOnlyUnderPersian) {
  // Only the exact code "fa" selects the Persian name; "FA" and "de" get the English one. A
  // missing or null Persian name falls back to English, but an empty one is shown as it is, unlike
  // in LocalizedText, where an empty text falls back too.
  struct Case {
    const char* name;  // JSON text
    const char* language;
    QString expected;
  } cases[] = {
      {R"({"en": "Pro", "fa": "حرفه‌ای"})", "fa", u"حرفه‌ای"_s},
      {R"({"en": "Pro", "fa": "حرفه‌ای"})", "en", u"Pro"_s},
      {R"({"en": "Pro", "fa": "حرفه‌ای"})", "de", u"Pro"_s},
      {R"({"en": "Pro", "fa": "حرفه‌ای"})", "FA", u"Pro"_s},
      {R"({"en": "Pro", "fa": ""})", "fa", QString()},
      {R"({"en": "Pro"})", "fa", u"Pro"_s},
      {R"({"en": "Pro", "fa": null})", "fa", u"Pro"_s},
      {R"({"en": "Pro"})", "en", u"Pro"_s},
  };
  for (const auto& c : cases) {
    const auto name = JSONDecoder::api().decode<LocalizedName>(QByteArray(c.name));
    ASSERT_TRUE(name) << c.name;
    EXPECT_EQ(name->displayName(QString::fromUtf8(c.language)), c.expected)
        << c.name << " under " << c.language;
  }
  const auto list = records::decode<PlanList>(plans());
  ASSERT_TRUE(list);
  // A plan answers with the display name of its own name record: the first has a Persian text, the
  // second falls back to "Pro".
  EXPECT_EQ(list->results[0].displayName(u"fa"_s), u"پایه"_s);
  EXPECT_EQ(list->results[1].displayName(u"fa"_s), u"Pro"_s);
}

TEST(Plan, EqualPlansHashAlikeAndEveryFieldCounts) {
  const auto list = records::decode<PlanList>(plans());
  ASSERT_TRUE(list);
  const Plan& pro = list->results[1];
  // The round trip below depends on this plan having no Persian name, so the test stops if the
  // fixture changes.
  ASSERT_EQ(pro.name.fa, std::nullopt);
  // Written without "fa" and read back, the plan is equal and hashes alike.
  const Json encoded = records::encode(pro);
  EXPECT_FALSE(encoded["name"].contains("fa"));
  const auto back = records::decode<Plan>(encoded);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, pro);
  EXPECT_EQ(qHash(*back, 11), qHash(pro, 11));

  // One change per field, each giving a plan unlike the original. Going from no Persian name to an
  // empty one counts as a change, because the two display differently under Persian.
  const std::vector<std::pair<const char*, void (*)(Plan&)>> changes = {
      {"id", [](Plan& p) { p.id = u"pro-monthly"_s; }},
      {"en", [](Plan& p) { p.name.en = u"Pro+"_s; }},
      {"fa none to empty", [](Plan& p) { p.name.fa = QString(); }},
      {"status", [](Plan& p) { p.status = u"expired"_s; }},
      {"deviceLimit", [](Plan& p) { p.deviceLimit += 1; }},
      {"fairUseBytes", [](Plan& p) { p.fairUseBytes += 1; }},
      {"throttleMbps", [](Plan& p) { p.throttleMbps += 1; }},
      {"stealthAllowanceBytes", [](Plan& p) { p.stealthAllowanceBytes += 1; }},
      {"deviceChangeLimit", [](Plan& p) { p.deviceChangeLimit += 1; }},
      {"deviceChangeWindowDays", [](Plan& p) { p.deviceChangeWindowDays += 1; }},
  };
  // The set uses hash and equality together. It starts with the unchanged plan and takes in each
  // variant.
  QSet<Plan> distinct{pro};
  for (const auto& [field, change] : changes) {
    Plan other = pro;
    change(other);
    EXPECT_NE(other, pro) << field;
    distinct.insert(other);
  }
  // Ten variants and the original make eleven; a smaller set would mean that two of them compared
  // equal.
  EXPECT_EQ(distinct.size(), qsizetype(changes.size() + 1));
  // The copy that went through JSON is found in the set, which needs both its hash and its
  // equality to match the original's.
  EXPECT_TRUE(distinct.contains(*back));
}

}  // namespace
}  // namespace core
