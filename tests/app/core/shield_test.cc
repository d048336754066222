// Shield settings: strict members, and the rows, home-card categories and always-blocked
// entries the screens show.
#include "core/shield.h"

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

// Decodes shield settings from a shared JSON fixture, changed per test, and checks what the
// screens derive from them. Decoding is strict and keeps what came, while the derived lists
// filter: they drop unknown ids, collapse duplicates and impose a fixed order. Each call reads the
// fixture again, so a test may alter its copy freely.
Json settings() { return records::fixture("app/records/shield.json"); }

TEST(ShieldSettings, MembersOfTheShieldAnswer) {
  // The first category of the fixture is the one used because it carries a lock, so the optional
  // member is present there.
  const std::string category = "/categories/0";
  records::checkMembers<ShieldSettings>(
      settings(), {.required = {"/categories", category + "/id", category + "/on",
                                category + "/default", category + "/turnsOnWithAck",
                                "/alwaysBlocked", "/defaultsVersion", "/defaultsAck"},
                   .optional = {category + "/lock"}});
  records::checkIntegers<ShieldSettings>(settings(), {"/defaultsVersion", "/defaultsAck"});

  Json doc = settings();
  // One null entry fails the whole decode, and the error names its index; the entry is not
  // skipped.
  doc["alwaysBlocked"][1] = nullptr;
  EXPECT_EQ(records::decode<ShieldSettings>(doc).error().text(),
            u"alwaysBlocked[1]: want a text, found null");
}

// Categories from compact rows: id, turnsOnWithAck, lock ("" for none).
Json categories(std::initializer_list<std::tuple<const char*, bool, const char*>> rows) {
  Json out = Json::array();
  for (const auto& [id, ack, lock] : rows) {
    // Only the id, the acknowledgement flag and the lock vary between rows; the other two members
    // are there because decoding requires them.
    Json c{{"id", id}, {"on", false}, {"default", true}, {"turnsOnWithAck", ack}};
    // An empty lock leaves the key out altogether, so the decoder sees a category without a lock
    // rather than one with an empty text.
    if (*lock != '\0') c["lock"] = lock;
    out.push_back(c);
  }
  return out;
}

// Rows come out as malware, adult, gambling, whatever the input order, and the first of two equal
// ids wins. A card entry needs turnsOnWithAck and no recognised lock: adult with "parental" stays
// on the card because that text is no lock, while adult with "off" leaves it.
TEST(ShieldSettings, RowsAndCardCategories) {
  struct Case {
    const char* name;
    Json categories;
    std::vector<std::pair<QString, std::optional<QString>>> rows;  // id, lock
    QStringList card;
  } cases[] = {
      {"none", Json::array(), {}, {}},
      {"the fixed order wins and other ids are dropped",
       categories({{"adult", true, ""}, {"malware", true, ""}, {"crypto", true, ""}}),
       {{u"malware"_s, std::nullopt}, {u"adult"_s, std::nullopt}},
       {u"malware"_s, u"adult"_s}},
      {"the first of two with one id",
       categories({{"malware", false, ""}, {"malware", true, ""}}),
       {{u"malware"_s, std::nullopt}},
       {}},
      {"recognised locks stay and keep it off the card",
       categories(
           {{"gambling", true, "support"}, {"adult", true, "off"}, {"malware", true, "forced"}}),
       {{u"malware"_s, u"forced"_s}, {u"adult"_s, u"off"_s}, {u"gambling"_s, u"support"_s}},
       {}},
      {"other lock texts are no lock",
       categories({{"adult", true, "parental"}, {"gambling", false, "Forced"}}),
       {{u"adult"_s, std::nullopt}, {u"gambling"_s, std::nullopt}},
       {u"adult"_s}},
      {"ids are exact", categories({{"Malware", true, ""}, {"adult ", true, ""}}), {}, {}},
  };
  for (const auto& c : cases) {
    // Starting from the fixture keeps the other required members in place, so only the categories
    // decide the outcome.
    Json doc = settings();
    doc["categories"] = c.categories;
    const auto s = records::decode<ShieldSettings>(doc);
    // The streamed text is evaluated only on failure, which matters because error() must not be
    // called on a result that holds a value.
    ASSERT_TRUE(s) << c.name << ": " << s.error().text().toStdString();
    std::vector<std::pair<QString, std::optional<QString>>> rows;
    for (const auto& row : s->rows()) rows.emplace_back(row.id, row.lock);
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(s->cardCategories(), c.card) << c.name;
  }

  // The fixture: adult with lock "support", malware, an unknown id, gambling with an
  // unrecognised lock; the rows are copies, the settings keep what came.
  const auto s = records::decode<ShieldSettings>(settings());
  ASSERT_TRUE(s);
  const auto rows = s->rows();
  // Four categories came in and the unknown id is dropped, leaving three rows.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], s->categories[1]);
  EXPECT_EQ(rows[1], s->categories[0]);
  EXPECT_EQ(rows[2].lock, std::nullopt);
  // The row above lost this lock, yet the decoded settings still hold it, so clearing it for
  // display does not change what was received.
  EXPECT_EQ(s->categories[3].lock, u"parental"_s);
  EXPECT_EQ(s->cardCategories(), QStringList{u"malware"_s});
}

// Torrent comes first even if port25 was listed first, a repeated entry shows once, and names
// match exactly: "Torrent" and "port 25" are dropped.
TEST(ShieldSettings, BlockedShowsTorrentThenPort25) {
  struct Case {
    QStringList alwaysBlocked;
    QStringList blocked;
  } cases[] = {
      {{}, {}},
      {{u"port25"_s, u"torrent"_s, u"smtp-relay"_s}, {u"torrent"_s, u"port25"_s}},
      {{u"port25"_s}, {u"port25"_s}},
      {{u"torrent"_s, u"torrent"_s}, {u"torrent"_s}},
      {{u"Torrent"_s, u"port 25"_s}, {}},
  };
  for (const auto& c : cases) {
    ShieldSettings s;
    s.alwaysBlocked = c.alwaysBlocked;
    EXPECT_EQ(s.blocked(), c.blocked) << c.alwaysBlocked.join(u',').toStdString();
  }
}

}  // namespace
}  // namespace core
